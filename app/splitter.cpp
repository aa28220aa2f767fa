// The pane splitter: the three rightmost pixel columns of pnOutline's frame are a
// handle that drags the pane's right edge. Which button is pressed or released is
// not looked at; the capture rule of the platform decides which events arrive.

#include "app/bindings.h"
#include "app/main.h"

namespace moriso {

namespace {

// The zone is three columns, not four: the innermost column of the 4-pixel frame
// is outside.
bool InSplitterZone(int x, int width) {
    return x > width - 4;
}

} // namespace

void TMain::pnOutlineMouseDown(bindings::PointerButton, int X) {
    if (InSplitterZone(X, pnOutline.Width()))
        dragging_ = 1;
}

void TMain::pnOutlineMouseMove(int X) {
    if (dragging_ == 0) {
        pnOutline.SetCursor(InSplitterZone(X, pnOutline.Width()) ? crHSplit : crDefault);
        return;
    }
    // Outside the limits the width is not clamped: it stays at the last accepted
    // value, however far inside the limits that is after a fast move.
    if (10 < X && X < window.Width() - 20)
        pnOutline.SetWidth(static_cast<std::int16_t>(X));
}

void TMain::pnOutlineMouseUp(bindings::PointerButton, int) {
    dragging_ = 0;
}

void TMain::mnPaneEdgeClick() {
    // The panel turns the keys into a drag by the handle, through the handlers above.
    pnOutline.StartEdgeKeys();
}

} // namespace moriso
