// A stand-in call application for the detection tests: copied under the
// name of a call application or browser, it opens a record stream on the
// test sound server and, with --title, shows a window with that title.
// Commands on standard input, one per line: "open", "close". It prints
// "ready" after each command has taken effect.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

pa_simple *openStream(const char *source)
{
    const pa_sample_spec format{PA_SAMPLE_S16LE, 16000, 1};
    int error = 0;
    pa_simple *stream = pa_simple_new(nullptr, "call", PA_STREAM_RECORD, source, "call input",
                                      &format, nullptr, nullptr, &error);
    if (!stream)
        std::cerr << "record stream failed: " << pa_strerror(error) << std::endl;
    return stream;
}

void showWindow(Display *display, const std::string &title)
{
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    const long pid = long(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(title.data()), int(title.size()));
    XMapWindow(display, window);
    XSync(display, False);
}

} // namespace

int main(int argc, char **argv)
{
    const char *source = nullptr;
    std::string title;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--source") == 0)
            source = argv[i + 1];
        else if (std::strcmp(argv[i], "--title") == 0)
            title = argv[i + 1];
    }
    Display *display = nullptr;
    if (!title.empty()) {
        display = XOpenDisplay(nullptr);
        if (!display)
            return 2;
        showWindow(display, title);
    }
    pa_simple *stream = openStream(source);
    if (!stream)
        return 1;
    std::cout << "ready" << std::endl;
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "close" && stream) {
            pa_simple_free(stream);
            stream = nullptr;
        } else if (command == "open" && !stream) {
            stream = openStream(source);
        }
        std::cout << "ready" << std::endl;
    }
    if (stream)
        pa_simple_free(stream);
    if (display)
        XCloseDisplay(display);
    return 0;
}
