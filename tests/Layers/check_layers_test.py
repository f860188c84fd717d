"""scripts/check-layers on a scratch copy of src/ with one change each."""

import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(sys.argv.pop(1)).resolve()


def add_line(path, line):
    text = path.read_text(encoding="utf-8")
    path.write_text(text + line + "\n", encoding="utf-8")
    return len(text.splitlines()) + 1


class Added:
    """One line added to a file for the length of a `with` block."""

    def __init__(self, path, line):
        self.path, self.line = path, line

    def __enter__(self):
        self.original = self.path.read_text(encoding="utf-8")
        return add_line(self.path, self.line)

    def __exit__(self, *_):
        self.path.write_text(self.original, encoding="utf-8")


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp())
        shutil.copytree(ROOT / "src", self.scratch / "src",
                        ignore=shutil.ignore_patterns("*.txt", "*.cmake", "*.ts"),
                        copy_function=shutil.copy)
        shutil.copy(ROOT / "src" / "Layers.txt", self.scratch / "src" / "Layers.txt")
        self.src = self.scratch / "src"

    def tearDown(self):
        shutil.rmtree(self.scratch)

    def check(self):
        return subprocess.run([sys.executable, str(ROOT / "scripts" / "check-layers"),
                               "--root", str(self.scratch)], capture_output=True, text=True)

    def test_the_program_as_it_stands_passes(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_an_upward_include_fails_naming_its_line(self):
        # (file that gains the include, the include, its layer)
        cases = [
            ("Data/Database.cpp", "UI/Recorder/RecorderModel.h", "ui"),
            ("Dictation/DictationController.h", "Platform/Input/XTestKeyPoster.h", "platform"),
            ("Support/SerialExecutor.cpp", "Data/Database.h", "domain"),
            ("App/Base/Log.cpp", "App/AppState.h", "app"),
            ("Support/Clock/Uptime.cpp", "Audio/AudioCapture.h", "domain"),
            ("UI/Recorder/RecorderModel.cpp", "App/AppState.h", "app"),
        ]
        for file, include, layer in cases:
            with self.subTest(file=file, include=include), \
                    Added(self.src / file, f'#include "{include}"') as line:
                result = self.check()
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"src/{file}:{line}: includes {include} ({layer})", result.stderr)

    def test_a_downward_or_sideways_include_passes(self):
        cases = [
            ("UI/Recorder/RecorderModel.cpp", "Data/Database.h"),
            ("Platform/Audio/PulseAudioServer.cpp", "Audio/AudioCapture.h"),
            ("Data/Database.cpp", "Transcription/WhisperEngine.h"),
            ("Audio/AudioCapture.cpp", "Audio/AudioServer.h"),
        ]
        for file, include in cases:
            with self.subTest(file=file, include=include), \
                    Added(self.src / file, f'#include "{include}"'):
                result = self.check()
                self.assertEqual(result.returncode, 0, result.stderr)

    def test_a_new_file_takes_its_folders_layer(self):
        (self.src / "Platform" / "Audio" / "NewBackend.h").write_text(
            '#pragma once\n#include "Platform/Audio/PulseAudioServer.h"\n')
        self.assertEqual(self.check().returncode, 0)
        add_line(self.src / "Audio" / "AudioCapture.cpp", '#include "Platform/Audio/NewBackend.h"')
        self.assertIn("(platform) from the domain layer", self.check().stderr)

    def test_a_table_line_naming_a_file_fails(self):
        # A whole file, the start of a file's name, a folder without its slash.
        for prefix in ("Audio/AudioCapture.h", "Audio/AudioCapture.", "Audio"):
            with self.subTest(prefix=prefix), \
                    Added(self.src / "Layers.txt", f"domain    {prefix}") as line:
                result = self.check()
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(f"Layers.txt:{line}: '{prefix}' is not a folder", result.stderr)

    def test_a_file_outside_every_listed_folder_fails(self):
        (self.src / "Elsewhere").mkdir()
        (self.src / "Elsewhere" / "Stray.cpp").write_text("\n")
        result = self.check()
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/Elsewhere/Stray.cpp: in no layer", result.stderr)


class BuildTest(unittest.TestCase):
    """The build itself refuses a wrong-way include and a forbidden library."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = Path(tempfile.mkdtemp())
        for part in ("CMakeLists.txt", "cmake", "src", "scripts", "resources"):
            source = ROOT / part
            if source.is_dir():
                shutil.copytree(source, cls.scratch / part, copy_function=shutil.copy)
            else:
                shutil.copy(source, cls.scratch / part)
        (cls.scratch / "tools").mkdir()
        (cls.scratch / "tools" / "CMakeLists.txt").write_text("")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def configure(self):
        return subprocess.run(["cmake", "-S", str(self.scratch), "-B", str(self.scratch / "build"),
                               "-G", "Ninja", "-DVELMORA_BUILD_TESTS=OFF",
                               "-DVELMORA_BUILD_BENCH=OFF"],
                              capture_output=True, text=True)

    def test_a_wrong_way_include_fails_the_build_of_the_library(self):
        file = self.scratch / "src" / "Text" / "TextProcessor.cpp"
        with Added(file, '#include "UI/Recorder/RecorderModel.h"') as line:
            configured = self.configure()
            self.assertEqual(configured.returncode, 0, configured.stderr)
            built = subprocess.run(["cmake", "--build", str(self.scratch / "build"),
                                    "--target", "velmora_layers"], capture_output=True, text=True)
        self.assertNotEqual(built.returncode, 0)
        self.assertIn(f"src/Text/TextProcessor.cpp:{line}: includes UI/Recorder/RecorderModel.h",
                      built.stdout + built.stderr)

    def test_a_desktop_library_in_the_domain_fails_the_configuration(self):
        # (library the domain gains, the name the check reports)
        cases = [("PkgConfig::PULSE", "libpulse"), ("Qt6::Widgets", "Qt6::Widgets"),
                 ("PkgConfig::X11INPUT", "X11")]
        fragment = self.scratch / "src" / "Data" / "Area.cmake"
        for library, reported in cases:
            with self.subTest(library=library), \
                    Added(fragment, f"target_link_libraries(velmora_domain PUBLIC {library})"):
                configured = self.configure()
                self.assertNotEqual(configured.returncode, 0)
                message = " ".join(configured.stderr.split())
                self.assertRegex(message, f"velmora_domain must not link \\S*{reported}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
