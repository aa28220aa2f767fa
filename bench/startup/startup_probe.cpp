// Measures how long a program takes from exec to its first window mapped and
// painted, on the X display named by DISPLAY: the probe forks and execs the
// program, watches for windows created on the screen, and stops the clock at the
// first damage (drawing) reported on one of the program's own windows after it
// was mapped. A window is the program's when its _NET_WM_PID (which Qt sets on
// every top-level window) is the child's: a window manager's frame is drawn as
// soon as the window is mapped, long before the program paints. The programs
// are run in turns, so that all see the same machine state; the median of each
// is printed, the ratio of the first program's median to each other's, and each
// further yardstick's ratio to the first yardstick (what showing text costs a
// bare window, say).
//
//   startup_probe ROUNDS PROGRAM YARDSTICK...

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Whether window `w` belongs to process `pid` by its _NET_WM_PID.
bool OwnedBy(Display* dpy, Window w, pid_t pid) {
    const Atom property = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool owned = false;
    if (XGetWindowProperty(dpy, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1)
        owned = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    if (data)
        XFree(data);
    return owned;
}

// Milliseconds from exec to first paint of a mapped window, or a negative value
// when none came within the time limit.
double TimeToFirstPaint(Display* dpy, int damageEvent, const char* program) {
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, True);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The programs' own chatter would only clutter the figures.
        if (!freopen("/dev/null", "w", stderr))
            _exit(127);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::set<Window> mapped;
    double result = -1;
    const Clock::time_point limit = start + std::chrono::seconds(20);
    while (result < 0 && Clock::now() < limit) {
        if (!XPending(dpy)) {
            usleep(200);
            continue;
        }
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type == CreateNotify) {
            const Window w = event.xcreatewindow.window;
            // Watch the window itself: a window manager reparents it, and then its
            // map is no longer reported on the root.
            // An input-only window has nothing to paint (and no damage to watch).
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(dpy, w, &attributes) || attributes.c_class == InputOnly)
                continue;
            XSelectInput(dpy, w, StructureNotifyMask);
            XDamageCreate(dpy, w, XDamageReportNonEmpty);
            if (attributes.map_state != IsUnmapped)
                mapped.insert(w);
        } else if (event.type == MapNotify) {
            mapped.insert(event.xmap.window);
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
            // The time the damage arrived; the question whose window it is comes
            // after it and is not counted.
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            // The map itself may have come before the probe watched the window,
            // once a window manager had reparented it: then it is asked.
            if (!mapped.count(damage->drawable)) {
                XWindowAttributes attributes;
                if (!XGetWindowAttributes(dpy, damage->drawable, &attributes) ||
                    attributes.map_state == IsUnmapped)
                    continue;
                mapped.insert(damage->drawable);
            }
            // Each window's damage is reported once (it is never subtracted), so
            // this is asked once per window.
            if (OwnedBy(dpy, damage->drawable, pid))
                result = ms;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XSelectInput(dpy, root, NoEventMask);
    XSync(dpy, True);
    return result;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

// A window may go between its creation and the probe's requests about it: that
// error says nothing about the program measured.
int IgnoreGoneWindows(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadMatch ||
        error->error_code == BadDrawable)
        return 0;
    std::fprintf(stderr, "startup_probe: X error %d\n", error->error_code);
    std::exit(1);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ROUNDS PROGRAM YARDSTICK...\n", argv[0]);
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    XSetErrorHandler(IgnoreGoneWindows);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "startup_probe: cannot open the display named by DISPLAY\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        std::fprintf(stderr, "startup_probe: the X server has no DAMAGE extension\n");
        return 2;
    }
    const std::vector<const char*> programs(argv + 2, argv + argc);
    std::vector<std::vector<double>> times(programs.size());
    // One unmeasured turn each fills the file caches.
    for (const char* program : programs)
        TimeToFirstPaint(dpy, damageEvent, program);
    for (int i = 0; i < rounds; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const double ms = TimeToFirstPaint(dpy, damageEvent, programs[p]);
            if (ms < 0) {
                std::fprintf(stderr, "startup_probe: %s showed no painted window\n", programs[p]);
                return 1;
            }
            times[p].push_back(ms);
        }
    }
    const auto name = [&](std::size_t p) {
        return programs[p] + std::string(programs[p]).rfind('/') + 1;
    };
    std::vector<double> medians;
    for (std::size_t p = 0; p < programs.size(); ++p) {
        medians.push_back(Median(times[p]));
        std::printf("%-12s median %6.1f ms over %d runs\n", name(p), medians[p], rounds);
    }
    for (std::size_t p = 1; p < programs.size(); ++p)
        std::printf("ratio to %s: %.2f\n", name(p), medians[0] / medians[p]);
    for (std::size_t p = 2; p < programs.size(); ++p)
        std::printf("%s to %s: %.2f\n", name(p), name(1), medians[p] / medians[1]);
    XCloseDisplay(dpy);
    return 0;
}
