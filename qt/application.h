#pragma once
// The application object: title, fonts, hint settings and the backstop that
// keeps a failure from leaving the event loop.

#include "qt/qt_platform.h"

#include <QApplication>

#include <thread>

namespace moriso {

// Before the QApplication exists. The window is laid out in logical pixels and
// never follows the font size; the desktop's scale factor (QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS, Xft.dpi) multiplies all of it alike.
void PrepareEnvironment();

// Reads the system's font configuration on a thread of its own, so that the
// reading overlaps the connection to the display instead of delaying the main
// window's first layout, where Qt would read it. The caller joins the thread
// before it builds the first window; Qt's own reading then finds it done.
std::thread ReadFontConfiguration();

// Whether a display can be reached at all: DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM names one.
bool DisplayNamed();
// The one line that tells how to start the program when no display is named.
const char* NoDisplayMessage();

class Application : public QApplication {
public:
    // Maps the layout's font names to installed Japanese fonts ("ＭＳ 明朝" to
    // IPAMincho, "System" to IPAGothic) and makes hints show after 500 ms on a
    // cyan window.
    Application(int& argc, char** argv);
    ~Application() override;

    static Application* Instance();
    // "【Moriso倶楽部】アプリケーション ver2.0", the failure display's caption. It is
    // not given to Qt as the display name: on X11 Qt appends that to every
    // window's caption, and the main window, the save question and the dialogs
    // must show their captions as they are.
    static QString Title();
    QtFailureDisplay& Failures() { return failures_; }

    // A failure that a handler let out reaches the failure display here, so that
    // it never crosses the event loop.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QtFailureDisplay failures_;
    // Connects to the session bus while the first window is built (see the
    // constructor); joined when the application ends.
    std::thread sessionBus_;
};

} // namespace moriso
