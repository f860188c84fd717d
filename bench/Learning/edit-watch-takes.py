#!/usr/bin/env python3
# Takes of the edit watch as a user meets it, counted per way of leaving the
# field: `velmora --watch-paste` pastes into a GTK 3 entry of another process
# (tests/support/atspi-field.py), the edit is typed through XTest at a
# person's pace (Ctrl+Left twice, Ctrl+Shift+Right, "Acme"), the user looks
# at it for 2 s and leaves. A take counts as good when the report holds
# exactly akme -> Acme and came within 3 s of the leaving.
#
# Run inside the test services, with the GTK bindings of the system Python:
#   scripts/with-test-services /usr/bin/python3 bench/Learning/edit-watch-takes.py \
#       --velmora build/release/velmora --takes 20 [--ways other-app,same-app,...] \
#       [--busy]   (stress-ng --cpu "$(nproc)" beside the takes)
import argparse
import base64
import ctypes
import json
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FIELD = os.path.join(HERE, "..", "..", "tests", "support", "atspi-field.py")
PASTED = "Spotkanie z firmą akme jutro"
SETTLED = "Spotkanie z firmą Acme jutro"
WAYS = ["other-app", "same-app", "alt-tab", "close", "other-field"]
KEY_PAUSE = 0.14
REPORT_BOUND = 3.0


class Keyboard:
    """XTest keys and clicks on a connection of its own."""

    def __init__(self):
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.t = ctypes.cdll.LoadLibrary("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.display = ctypes.c_void_p(self.x.XOpenDisplay(None))
        if not self.display:
            sys.exit("no display")

    def code(self, name):
        return self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(name.encode()))

    def key(self, name, down):
        self.t.XTestFakeKeyEvent(self.display, self.code(name), int(down), 0)
        self.x.XSync(self.display, 0)

    def chord(self, *names):
        for name in names:
            self.key(name, True)
            time.sleep(0.04)
        for name in reversed(names):
            self.key(name, False)
            time.sleep(0.04)
        time.sleep(KEY_PAUSE)

    def type(self, text):
        for letter in text:
            if letter.isupper():
                self.chord("Shift_L", letter.lower())
            else:
                self.chord(letter)

    def click(self, x, y):
        self.t.XTestFakeMotionEvent(self.display, -1, int(x), int(y), 0)
        self.x.XSync(self.display, 0)
        time.sleep(0.05)
        self.t.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.x.XSync(self.display, 0)
        time.sleep(0.05)
        self.t.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x.XSync(self.display, 0)


class Lines:
    """A child's output lines with the time each came."""

    def __init__(self, stream):
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for raw in iter(stream.readline, b""):
            self.lines.put((time.monotonic(), raw.decode(errors="replace").rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def drain(self):
        while True:
            try:
                self.seen.append(self.lines.get_nowait())
            except queue.Empty:
                return

    def wait(self, test, bound):
        """The first line (time, text) that passes `test`, within `bound` seconds."""
        end = time.monotonic() + bound
        index = 0
        while True:
            self.drain()
            for at, line in self.seen[index:]:
                if line is not None and test(line):
                    return at, line
            index = len(self.seen)
            if time.monotonic() > end or (self.seen and self.seen[-1][1] is None):
                return None
            time.sleep(0.02)

    def text(self):
        self.drain()
        return "\n".join(line for _, line in self.seen if line is not None)


class Field:
    """A field window of atspi-field.py, driven by its line protocol."""

    def __init__(self, initial=""):
        self.process = subprocess.Popen(
            ["/usr/bin/python3", FIELD, "text", base64.b64encode(initial.encode()).decode()],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.out = Lines(self.process.stdout)
        found = self.out.wait(lambda line: line.startswith("WINDOW "), 30)
        self.window = int(found[1].split()[1]) if found else None
        self.out.wait(lambda line: line.startswith("READY "), 30)

    def send(self, command):
        self.process.stdin.write((command + "\n").encode())
        self.process.stdin.flush()

    def text(self):
        self.out.drain()
        last = [line for _, line in self.out.seen if line and line.split(" ")[0] == "TEXT"]
        if not last:
            return None
        parts = last[-1].split(" ", 1)
        return base64.b64decode(parts[1]).decode() if len(parts) > 1 else ""

    def close(self):
        try:
            self.process.stdin.close()
        except OSError:
            pass
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def geometry(window):
    info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True).stdout
    number = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
    return (number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
            number("Height"))


def active_window():
    out = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], capture_output=True,
                         text=True).stdout
    found = re.search(r"# (0x[0-9a-f]+)", out)
    return int(found.group(1), 16) if found else 0


def wait_until(test, bound):
    end = time.monotonic() + bound
    while time.monotonic() < end:
        if test():
            return True
        time.sleep(0.05)
    return test()


def pairs(report):
    return [entry["misheard"] + " -> " + entry["correct"]
            for entry in report.get("candidates", []) + report.get("learned", [])]


def take(velmora, way, keyboard, log_dir, index):
    """One take: its outcome and, for a report, the seconds from leaving to it."""
    other = Field("inne okno")
    field = Field()
    home = tempfile.mkdtemp(prefix="velmora-take.")
    try:
        if not other.window or not field.window:
            return "no window", None
        second = None
        if way == "same-app":
            field.send("second")
            found = field.out.wait(lambda line: line.startswith("SECOND "), 30)
            second = int(found[1].split()[1]) if found else None
        # The user clicks into the field: its window active, the caret at the end.
        x, y, width, height = geometry(field.window)
        keyboard.click(x + width // 2, y + 12)
        if not wait_until(lambda: active_window() == field.window, 30):
            return "field not active", None
        field.send("focus")
        environment = dict(os.environ)
        environment.pop("QT_QPA_PLATFORM", None)
        environment.update({
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "VELMORA_DATA_DIR": os.path.join(home, "velmora"),
            "VELMORA_LOG_STDERR": "1",
            "QT_LOGGING_RULES": "com.velmora.app.learning.debug=true",
        })
        watch = subprocess.Popen([velmora, "--watch-paste", PASTED], env=environment,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        out, err = Lines(watch.stdout), Lines(watch.stderr)

        def outcome(name, seconds=None):
            if watch.poll() is None:
                watch.kill()
            watch.wait()
            with open(os.path.join(log_dir, "take-%s-%02d.log" % (way, index)), "w") as log:
                log.write("outcome: %s %s\n%s\n--\n%s\n" % (name, seconds, out.text(), err.text()))
            return name, seconds

        if not wait_until(lambda: field.text() == PASTED, 30):
            return outcome("not pasted")
        started = err.wait(lambda line: "Watching a paste" in line or "not started" in line, 60)
        if not started or "not started" in started[1]:
            return outcome("not started")
        keyboard.chord("Control_L", "Left")
        keyboard.chord("Control_L", "Left")
        keyboard.chord("Control_L", "Shift_L", "Right")
        keyboard.type("Acme")
        if not wait_until(lambda: field.text() == SETTLED, 30):
            return outcome("edit not typed")
        time.sleep(2.0)  # the user looks at the edit
        left = time.monotonic()
        if way == "other-app":
            x, y, width, height = geometry(other.window)
            keyboard.click(x + width // 2, y + height // 2)
        elif way == "same-app":
            x, y, width, height = geometry(second)
            keyboard.click(x + width // 2, y + height // 2)
        elif way == "alt-tab":
            keyboard.chord("Alt_L", "Tab")
        elif way == "close":
            keyboard.chord("Alt_L", "F4")
        elif way == "other-field":
            x, y, width, height = geometry(field.window)
            keyboard.click(x + width // 2, y + height - 8)
        # The report: a JSON object over several lines after the first one.
        report = out.wait(lambda line: line == "{", 60)
        if not report:
            return outcome("never ended")
        seconds = round(report[0] - left, 2)
        try:
            watch.wait(30)
        except subprocess.TimeoutExpired:
            return outcome("report never finished", seconds)
        out.wait(lambda line: False, 5)
        text = out.text()
        learned = pairs(json.loads(text[text.index("\n{") + 1:]))
        if learned != ["akme -> Acme"]:
            return outcome("learned %s" % (learned or "nothing"), seconds)
        return outcome("good" if seconds <= REPORT_BOUND else "late", seconds)
    finally:
        field.close()
        other.close()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velmora", required=True)
    parser.add_argument("--takes", type=int, default=20)
    parser.add_argument("--ways", default=",".join(WAYS))
    parser.add_argument("--busy", action="store_true", help="stress-ng --cpu $(nproc) beside")
    parser.add_argument("--logs", default=tempfile.mkdtemp(prefix="edit-watch-takes."))
    arguments = parser.parse_args()
    os.makedirs(arguments.logs, exist_ok=True)
    stress = None
    if arguments.busy:
        if not shutil.which("stress-ng"):
            sys.exit("--busy needs stress-ng (scripts/install-deps)")
        stress = subprocess.Popen(["stress-ng", "--cpu", str(os.cpu_count()), "--quiet"])
    keyboard = Keyboard()
    counts = {}
    try:
        for way in arguments.ways.split(","):
            for index in range(arguments.takes):
                name, seconds = take(os.path.abspath(arguments.velmora), way, keyboard,
                                     arguments.logs, index)
                counts.setdefault(way, {}).setdefault(name, []).append(seconds)
                print("%s %2d: %s%s (load %.1f)" % (
                    way, index + 1, name, "" if seconds is None else " after %.2f s" % seconds,
                    os.getloadavg()[0]), flush=True)
    finally:
        if stress:
            stress.terminate()
            stress.wait()
    print("\nlogs in", arguments.logs)
    for way, outcomes in counts.items():
        total = sum(len(times) for times in outcomes.values())
        summary = ", ".join("%s %d" % (name, len(times)) for name, times in sorted(outcomes.items()))
        reported = sorted(t for times in outcomes.values() for t in times if t is not None)
        latest = " (slowest report %.2f s)" % reported[-1] if reported else ""
        print("%-11s %d takes: %s%s" % (way, total, summary, latest))


if __name__ == "__main__":
    main()
