#pragma once
// Where a top-level window first opens: the main window and the About box both
// open centred on their screen.

#include <QRect>
#include <QSize>

namespace moriso {

// The frame rectangle in which a window of `outer` size opens on `screen` (the
// part of the screen that windows may cover): centred, halves rounded toward
// zero, each coordinate raised to the screen's edge if it would lie beyond it.
// On a screen smaller than the window the window is made as small as the screen
// in that direction: window managers pull a window larger than the screen to
// the screen's edge by its client area, which puts the title bar off the screen.
QRect FirstGeometry(const QRect& screen, const QSize& outer);

} // namespace moriso
