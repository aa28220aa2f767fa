#include "qt/replacement_notice.h"

#include "qt/notice_style.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace moriso {

namespace {

// Each character of `text` once: a surrogate pair is one character.
template <class Each> void ForEachCharacter(const QString& text, Each each) {
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        const QString one = text.mid(i, pair ? 2 : 1);
        i += one.size();
        each(one);
    }
}

} // namespace

ReplacementNotice::ReplacementNotice(QPlainTextEdit* edit)
    : QLabel(edit), viewport_(*edit->viewport()) {
    setObjectName(QStringLiteral("replacementNotice"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QString::fromUtf8("クリックすると閉じます"));
    StyleAsNotice(*this);
    // The text area is laid out inside the editor after the editor's own resize,
    // so the notice follows the text area's resize.
    viewport_.installEventFilter(this);
}

QString ReplacementNotice::Message(const QString& characters) {
    QStringList names;
    ForEachCharacter(characters, [&](const QString& one) {
        const char32_t code = one.size() == 2 ? QChar::surrogateToUcs4(one[0], one[1])
                                              : char32_t(one[0].unicode());
        const QString name =
            QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QChar(u'0')).toUpper();
        if (one.size() == 1 && (one[0].category() == QChar::Other_Control ||
                                one[0].category() == QChar::Other_Surrogate))
            names << name;
        else
            names << one + QStringLiteral(" (") + name + u')';
    });
    return QString::fromUtf8("次の文字は文書に保存できないため「?」になります: ") +
           names.join(QStringLiteral(", "));
}

void ReplacementNotice::Report(const QString& characters) {
    if (characters.isEmpty())
        return;
    ForEachCharacter(characters, [&](const QString& one) {
        if (!characters_.contains(one))
            characters_ += one;
    });
    Refresh();
}

void ReplacementNotice::Say(const QString& message, bool untilClicked) {
    if (message.isEmpty())
        return;
    if (!messages_.contains(message))
        messages_ << message;
    if (untilClicked && !lasting_.contains(message))
        lasting_ << message;
    Refresh();
}

void ReplacementNotice::TypedOn() {
    if (lasting_.isEmpty() || !isVisible()) {
        Dismiss();
        return;
    }
    characters_.clear();
    messages_ = lasting_;
    Refresh();
}

void ReplacementNotice::Dismiss() {
    hide();
    characters_.clear();
    messages_.clear();
    lasting_.clear();
}

void ReplacementNotice::Refresh() {
    QStringList lines = messages_;
    if (!characters_.isEmpty())
        lines << Message(characters_);
    setText(lines.join(u'\n'));
    Place();
    show();
    raise();
}

void ReplacementNotice::Place() {
    // Along the top of the text area, clear of the scroll bar.
    const QRect area = viewport_.geometry();
    const int width = area.width();
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry(area.left(), area.top(), width, std::min(height, area.height()));
}

void ReplacementNotice::mousePressEvent(QMouseEvent* event) {
    event->accept();
    Dismiss();
}

bool ReplacementNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &viewport_ && event->type() == QEvent::Resize && isVisible())
        Place();
    return QLabel::eventFilter(watched, event);
}

} // namespace moriso
