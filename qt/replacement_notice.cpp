#include "qt/replacement_notice.h"

#include "qt/accessibility.h"

#include <QEvent>
#include <QPlainTextEdit>

namespace moriso {

ReplacementNotice::ReplacementNotice(QPlainTextEdit* edit, int showMs)
    : QLabel(edit), viewport_(*edit->viewport()) {
    setObjectName(QStringLiteral("replacementNotice"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWordWrap(true);
    setMargin(3);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 225));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // Announced by a screen reader as it appears.
    InstallAccessibleFactory();
    SetAccessibleRole(*this, QAccessible::Notification);
    hide();
    timer_.setSingleShot(true);
    timer_.setInterval(showMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        hide();
        characters_.clear();
    });
    // The text area is laid out inside the editor after the editor's own resize,
    // so the notice follows the text area's resize.
    viewport_.installEventFilter(this);
}

QString ReplacementNotice::Message(const QString& characters) {
    QStringList names;
    for (qsizetype i = 0; i < characters.size();) {
        const bool pair = characters[i].isHighSurrogate() && i + 1 < characters.size();
        const QString one = characters.mid(i, pair ? 2 : 1);
        i += one.size();
        if (one.size() == 1 && (one[0].category() == QChar::Other_Control ||
                                one[0].category() == QChar::Other_Surrogate))
            names << QStringLiteral("U+%1").arg(one[0].unicode(), 4, 16, QChar(u'0')).toUpper();
        else
            names << one;
    }
    return QString::fromUtf8("次の文字は文書に保存できないため「?」になります: ") +
           names.join(u' ');
}

void ReplacementNotice::Report(const QString& characters) {
    if (characters.isEmpty())
        return;
    for (qsizetype i = 0; i < characters.size();) {
        const bool pair = characters[i].isHighSurrogate() && i + 1 < characters.size();
        const QString one = characters.mid(i, pair ? 2 : 1);
        i += one.size();
        if (!characters_.contains(one))
            characters_ += one;
    }
    setText(Message(characters_));
    Place();
    show();
    raise();
    timer_.start();
}

void ReplacementNotice::Place() {
    // Along the bottom of the text area, clear of the scroll bar.
    const QRect area = viewport_.geometry();
    const int width = area.width();
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry(area.left(), area.bottom() + 1 - height, width, height);
}

bool ReplacementNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &viewport_ && event->type() == QEvent::Resize && isVisible())
        Place();
    return QLabel::eventFilter(watched, event);
}

} // namespace moriso
