#include "qt/splitter_panel.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace moriso {

namespace {

// X as the old platform gave it, a 16-bit number.
int ToX(const QMouseEvent& event) {
    return std::clamp<int>(event.position().toPoint().x(), std::numeric_limits<std::int16_t>::min(),
                           std::numeric_limits<std::int16_t>::max());
}

bindings::PointerButton ToButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return bindings::PointerButton::Right;
    case Qt::MiddleButton:
        return bindings::PointerButton::Middle;
    default:
        return bindings::PointerButton::Left;
    }
}

} // namespace

QtOutlinePanel::QtOutlinePanel(QWidget& panel, std::function<int()> width,
                               std::function<void(int)> setWidth)
    : panel_(panel), width_(std::move(width)), setWidth_(std::move(setWidth)) {
    // Idle moves set the pointer shape, so they must arrive without a button held.
    panel_.setMouseTracking(true);
    panel_.installEventFilter(this);
    // A child without a cursor of its own would show the panel's split pointer.
    for (QWidget* child : panel_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setCursor(Qt::ArrowCursor);
}

std::int16_t QtOutlinePanel::Width() const {
    return static_cast<std::int16_t>(width_());
}

void QtOutlinePanel::SetWidth(std::int16_t width) {
    setWidth_(width);
}

void QtOutlinePanel::SetCursor(TCursor cursor) {
    if (cursor == cursor_)
        return;
    cursor_ = cursor;
    panel_.setCursor(cursor == crHSplit ? Qt::SplitHCursor : Qt::ArrowCursor);
}

bool QtOutlinePanel::OverOwnArea(QPoint pos) const {
    if (!panel_.rect().contains(pos))
        return false;
    QWidget* child = panel_.childAt(pos);
    return child == nullptr;
}

bool QtOutlinePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &panel_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            Pointer(event->type(), *static_cast<QMouseEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void QtOutlinePanel::Pointer(QEvent::Type type, const QMouseEvent& event) {
    const bool own = OverOwnArea(event.position().toPoint());
    const int x = ToX(event);
    const bindings::PointerButton button = ToButton(event.button());
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: // the second press of a double click
        if (capture_.Press(button, own) && onPress)
            onPress(button, x);
        break;
    case QEvent::MouseMove:
        if (capture_.Captured() && !(event.buttons() & Qt::LeftButton))
            capture_.Cancel();
        if (capture_.MoveReaches(own) && onMove)
            onMove(x);
        break;
    default:
        if (capture_.Release(button, own) && onRelease)
            onRelease(button, x);
        break;
    }
}

} // namespace moriso
