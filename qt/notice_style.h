#pragma once
// The look the notices over the note share: a pale yellow box with black text,
// wrapped, that never takes the focus and that a screen reader announces as a
// notification as it appears. Hidden until shown.

#include "qt/accessibility.h"

#include <QAccessible>
#include <QLabel>

namespace moriso {

inline void StyleAsNotice(QLabel& label) {
    label.setFocusPolicy(Qt::NoFocus);
    label.setWordWrap(true);
    label.setMargin(3);
    label.setAutoFillBackground(true);
    QPalette pal = label.palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 225));
    pal.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(pal);
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    InstallAccessibleFactory();
    SetAccessibleRole(label, QAccessible::Notification);
    label.hide();
}

} // namespace moriso
