#include "qt/first_geometry.h"

#include <algorithm>

namespace moriso {

QRect FirstGeometry(const QRect& screen, const QSize& outer) {
    return QRect(QPoint(screen.left() + std::max(0, (screen.width() - outer.width()) / 2),
                        screen.top() + std::max(0, (screen.height() - outer.height()) / 2)),
                 outer.boundedTo(screen.size()));
}

} // namespace moriso
