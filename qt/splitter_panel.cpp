/*
 * Turns mouse events on a panel into press, move and release callbacks, and lets the arrow keys
 * play the same drag through those callbacks. Mouse events come in through the panel's event
 * filter and pass to Pointer, where capture_ decides which of them are reported. StartEdgeKeys
 * reports a press and puts a second filter on the whole application, which turns keys into moves
 * until EndEdgeKeys reports the release.
 */
#include "qt/splitter_panel.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace moriso {

namespace {

// X as the old platform gave it, a 16-bit number.
int ToX(const QMouseEvent& event) {
    // Clamped rather than cast: an x of 40000 becomes 32767, where a cast would wrap it to -25536.
    return std::clamp<int>(event.position().toPoint().x(), std::numeric_limits<std::int16_t>::min(),
                           std::numeric_limits<std::int16_t>::max());
}

// A move event carries no button and so maps to Left here; Pointer does not pass the button on for
// moves.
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
    // childAt also gives null for a point outside the panel, so without this test a drag that
    // leaves the panel would count as over its own area.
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

void QtOutlinePanel::StartEdgeKeys() {
    if (edgeKeys_)
        return;
    edgeKeys_ = true;
    widthBefore_ = width_();
    qApp->installEventFilter(&keys_);
    // A press on the handle's innermost column, as the mouse would make it.
    if (onPress)
        onPress(bindings::PointerButton::Left, widthBefore_ - 1);
    if (onEdgeKeys)
        onEdgeKeys(true);
}

// The flag and the filter go first, so a callback that ends the mode again returns at once. The
// restoring move comes before the release because it belongs to the drag, and the release then
// reads the width that resulted.
void QtOutlinePanel::EndEdgeKeys(bool restore) {
    if (!edgeKeys_)
        return;
    edgeKeys_ = false;
    qApp->removeEventFilter(&keys_);
    if (restore && onMove)
        onMove(widthBefore_);
    if (onRelease)
        onRelease(bindings::PointerButton::Left, width_());
    if (onEdgeKeys)
        onEdgeKeys(false);
}

bool QtOutlinePanel::EdgeKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Qt sends ShortcutOverride ahead of KeyPress for one stroke. Accepting it keeps the key
        // from firing a shortcut; acting only on KeyPress keeps one stroke from moving the edge
        // twice.
        const bool press = event->type() == QEvent::KeyPress;
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (press && panel_.onMove) {
                const int step = key->modifiers().testFlag(Qt::ControlModifier) ? 1 : EdgeStep;
                // Counted from the width now in force: at 200, Right asks for 208 and Ctrl+Left
                // for 199. If the handler holds the width at a limit, the next step starts from
                // there.
                panel_.onMove(panel_.width_() + (key->key() == Qt::Key_Left ? -step : step));
                if (panel_.onEdgeKeys)
                    panel_.onEdgeKeys(true);
            }
            event->accept();
            return true;
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (press)
                panel_.EndEdgeKeys(key->key() == Qt::Key_Escape);
            event->accept();
            return true;
        default:
            // Any other key but a lone modifier ends the move and does what it does.
            if (press && key->key() != Qt::Key_Shift && key->key() != Qt::Key_Control &&
                key->key() != Qt::Key_Alt && key->key() != Qt::Key_Meta)
                panel_.EndEdgeKeys(false);
            return false;
        }
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Application filters run before the panel's own, so the keys' release is reported before
        // Pointer sees this press.
        panel_.EndEdgeKeys(false);
        return false;
    case QEvent::MouseMove:
        // The edge follows the keys, not the pointer passing over the panel.
        return watched == &panel_.panel_;
    case QEvent::ApplicationDeactivate:
        panel_.EndEdgeKeys(false);
        return false;
    default:
        return false;
    }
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
        // Without the left button held the capture is dropped first, so MoveReaches judges this
        // move as an idle one.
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
