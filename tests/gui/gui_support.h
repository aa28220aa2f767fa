#pragma once
// Helpers for driving real widgets in the tests.

#include <QApplication>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <ostream>

// Readable values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << '(' << p.x() << ", " << p.y() << ')';
}
inline void PrintTo(const QSize& s, std::ostream* os) {
    *os << s.width() << 'x' << s.height();
}
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.width() << 'x' << r.height() << '+' << r.x() << '+' << r.y();
}
inline void PrintTo(const QColor& c, std::ostream* os) {
    *os << c.name().toStdString();
}

namespace moriso::gui {

// Shows `window` and makes it the active window, as a desktop would on a click.
inline bool Activate(QWidget& window) {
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
std::shared_ptr<bool> AnswerNextModal(std::function<void(T&)> answer, int timeoutMs = 5000) {
    auto answered = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    // The time that has passed, not the ticks counted: on a loaded machine the
    // ticks come late, and a helper that outlived its time would answer the
    // question meant for the helper after it.
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, answered, waited, timeoutMs] {
        if (waited->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        Activate(*modal);
        answer(*modal);
        *answered = true;
    });
    timer->start();
    return answered;
}

// What a user types, arriving at `target`: Tab and Enter as their keys, ASCII as
// key presses, every other character through the input method, as Japanese is typed.
inline void TypeInto(QWidget* target, const QString& text) {
    QString pending;
    const auto commit = [&] {
        if (pending.isEmpty())
            return;
        QInputMethodEvent event;
        event.setCommitString(pending);
        QApplication::sendEvent(target, &event);
        pending.clear();
    };
    for (const QChar c : text) {
        if (c == u'\t' || c == u'\n') {
            commit();
            QTest::keyClick(target, c == u'\t' ? Qt::Key_Tab : Qt::Key_Return);
        } else if (c.unicode() < 0x80) {
            commit();
            QTest::keyClicks(target, QString(c));
        } else {
            pending += c;
        }
    }
    commit();
}

// Types `path` into a file dialog's name field and confirms it, as a user would
// (QFileDialog::selectFile leaves the field alone while it has the focus).
inline void ChooseFile(QFileDialog& dialog, const QString& path) {
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    static_cast<QDialog&>(dialog).accept();
}

} // namespace moriso::gui
