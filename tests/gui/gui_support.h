#pragma once
// Helpers for driving real widgets in the tests.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace moriso::gui {

// Shows `window` and makes it the active window, as a desktop would on a click.
inline bool activate(QWidget& window) {
    if (!window.isVisible())
        window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window, 2000);
}

// Runs `answer` on the next modal widget of type T that comes up (a message box
// or a file dialog), after making it active as a user's desktop would. Returns a
// flag that turns true once it was answered.
template <class T>
std::shared_ptr<bool> answerNextModal(std::function<void(T&)> answer, int timeoutMs = 5000) {
    auto answered = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, answered, waited, timeoutMs] {
        *waited += 10;
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal) {
            if (*waited > timeoutMs)
                timer->deleteLater(), timer->stop();
            return;
        }
        timer->stop();
        timer->deleteLater();
        activate(*modal);
        answer(*modal);
        *answered = true;
    });
    timer->start();
    return answered;
}

} // namespace moriso::gui
