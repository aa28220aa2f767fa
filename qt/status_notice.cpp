#include "qt/status_notice.h"

#include "qt/notice_style.h"

#include <QAccessible>
#include <QEvent>
#include <QPlainTextEdit>

namespace moriso {

StatusNotice::StatusNotice(QPlainTextEdit* edit, int showMs)
    : QLabel(edit), viewport_(*edit->viewport()), showMs_(showMs) {
    setObjectName(QStringLiteral("statusNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    StyleAsNotice(*this);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { Dismiss(); });
    viewport_.installEventFilter(this);
    // It covers the first lines of the note: it goes as the user types on.
    edit->installEventFilter(this);
}

void StatusNotice::Show(const QString& message, int showMs) {
    // Shown again, so that a screen reader hears a refusal repeated as often as
    // it happens.
    hide();
    setText(message);
    Place();
    show();
    raise();
    if (QAccessible::isActive()) {
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
    const int ms = showMs < 0 ? showMs_ : showMs;
    if (ms > 0)
        timer_.start(ms);
    else
        timer_.stop();
}

void StatusNotice::Dismiss() {
    timer_.stop();
    hide();
}

void StatusNotice::Place() {
    const QRect area = viewport_.geometry();
    const int width = area.width();
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry(area.left(), area.top(), width, height);
}

bool StatusNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &viewport_ && event->type() == QEvent::Resize && isVisible())
        Place();
    if (watched == parent() && event->type() == QEvent::KeyPress && isVisible() &&
        timer_.isActive())
        Dismiss();
    return QLabel::eventFilter(watched, event);
}

} // namespace moriso
