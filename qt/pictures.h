#pragma once
// The program's own pictures, painted in code in the sixteen VGA colours: the
// tool-bar glyphs, the outline's heading pictures, the window icon and the
// About box's check mark.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace moriso::pictures {

// The pictures are drawn for every screen's device pixel ratio, each logical
// pixel a block of device pixels, so they stay sharp when the desktop scales.

// The glyph of the tool-bar button `name` ("spNew" ... "spExit"). spCut, spCopy
// and spLevelDown carry a second, embossed grey image for the disabled state.
QIcon ToolGlyph(const QString& name);
// Whether `name` has a glyph of its own.
bool HasToolGlyph(const QString& name);

enum class Heading { Open, Closed, Leaf };
// 12 x 12 logical pixels for the outline rows, for device pixel ratio `ratio`.
QPixmap HeadingPicture(Heading kind, qreal ratio = 1.0);

// 32 x 32 (and 16 x 16) window icon.
QIcon WindowIcon();

// 16 x 16 check mark of the About box's OK button.
QPixmap CheckMark();

// The double chevron of the button that shows a bar's items that do not fit:
// pointing right for a horizontal bar, down for a vertical one.
QIcon ExtensionGlyph(Qt::Orientation orientation);

} // namespace moriso::pictures
