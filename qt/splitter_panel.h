#pragma once
// pnOutline's pointer events and its IPanel over the Qt panel: the panel's own
// area is its bevel frame, the part that the outline inside does not cover.

#include "app/pointer_capture.h"
#include "platform/interfaces.h"

#include <QEvent>
#include <QObject>
#include <QPoint>

#include <cstdint>
#include <functional>

class QMouseEvent;
class QWidget;

namespace moriso {

class QtOutlinePanel : public QObject, public IPanel {
public:
    // `width` and `setWidth` read and write the pane's width in the window's
    // layout; `setWidth` lays the panes out again.
    QtOutlinePanel(QWidget& panel, std::function<int()> width, std::function<void(int)> setWidth);

    std::int16_t Width() const override;
    void SetWidth(std::int16_t width) override;
    TCursor Cursor() const override { return cursor_; }
    void SetCursor(TCursor cursor) override;
    // Left and Right move the edge EdgeStep pixels, with Ctrl one pixel; Enter,
    // any other key or a press ends it, Escape puts the edge back first. Keys and
    // pointer moves over the panel go nowhere else meanwhile.
    void StartEdgeKeys() override;
    static constexpr int EdgeStep = 8;
    // Told when the arrow keys start moving the edge, after each of their moves,
    // and when they stop.
    std::function<void(bool active)> onEdgeKeys;

    // The handlers the panel's presses, moves and releases reach, by the capture
    // rule of platform/pointer_capture.h; X relative to the panel's left edge.
    std::function<void(bindings::PointerButton button, int x)> onPress;
    std::function<void(int x)> onMove;
    std::function<void(bindings::PointerButton button, int x)> onRelease;

    // Whether `pos` (panel coordinates) lies on the panel's own area.
    bool OverOwnArea(QPoint pos) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Pointer(QEvent::Type type, const QMouseEvent& event);
    // Ends the keys' drag: back to `widthBefore_` first when `restore`.
    void EndEdgeKeys(bool restore);
    class EdgeKeys : public QObject {
    public:
        explicit EdgeKeys(QtOutlinePanel& panel) : panel_(panel) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        QtOutlinePanel& panel_;
    };

    QWidget& panel_;
    std::function<int()> width_;
    std::function<void(int)> setWidth_;
    TCursor cursor_ = crDefault;
    PointerCapture capture_;
    bool edgeKeys_ = false;
    int widthBefore_ = 0;
    EdgeKeys keys_{*this};
};

} // namespace moriso
