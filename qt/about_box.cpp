#include "qt/about_box.h"

#include "qt/child.h"
#include "qt/first_geometry.h"
#include "qt/panel.h"
#include "qt/pictures.h"
#include "qt/pixel_font.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace moriso {

namespace {

// A push button whose picture sits a fixed distance from its left edge, with the
// caption centred in the space to the picture's right.
class GlyphButton : public QPushButton {
public:
    GlyphButton(QWidget* parent, const QString& caption, const QPixmap& glyph, int glyphLeft)
        : QPushButton(caption, parent), glyph_(glyph), glyphLeft_(glyphLeft) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
        const int top = (height() - glyph_.height()) / 2;
        p.drawPixmap(glyphLeft_, top, glyph_);
        const QRect space(glyphLeft_ + glyph_.width(), 0, width() - glyphLeft_ - glyph_.width(),
                          height());
        style()->drawItemText(&p, space, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), text(), QPalette::ButtonText);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }

private:
    QPixmap glyph_;
    int glyphLeft_;
};

} // namespace

AboutBoxDialog::AboutBoxDialog(std::function<void()> ok)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QString::fromUtf8(about::Caption));
    setModal(false);
    setAttribute(Qt::WA_QuitOnClose, false);
    const QFont font = PixelFont(about::FontFamily, about::FontPixels);
    setFont(font);
    textHeight_ = QFontMetrics(font).height();
    const auto scaled = [this](int pixels) { return about::Scaled(pixels, textHeight_); };
    const auto place = [&](QWidget& widget, const about::Rect& r) {
        widget.setGeometry(scaled(r.left), scaled(r.top), scaled(r.width), scaled(r.height));
    };
    setFixedSize(scaled(about::ClientWidth), scaled(about::ClientHeight));

    using Bevel = BevelPanel::Bevel;
    auto* panel = MakeChild<BevelPanel>(this, Bevel::Lowered, Bevel::Raised, about::Panel1Bevel);
    panel->setObjectName(QStringLiteral("Panel1"));
    place(*panel, about::Panel1);

    auto* icon = MakeChild<QLabel>(panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(pictures::WindowIcon().pixmap(32, 32));
    icon->setScaledContents(true);
    place(*icon, about::ProgramIcon);

    QList<QLabel*> labels;
    for (const about::Label& entry : about::Labels) {
        auto* label = MakeChild<QLabel>(panel);
        label->setText(QString::fromUtf8(entry.text));
        label->setObjectName(QString::fromUtf8(entry.name));
        label->setFont(PixelFont(about::FontFamily, entry.fontPixels));
        if (entry.red) {
            QPalette red = label->palette();
            red.setColor(QPalette::WindowText, QColor(255, 0, 0));
            label->setPalette(red);
        }
        label->adjustSize();
        const int left =
            entry.alignRight ? scaled(entry.left) - label->width() : scaled(entry.left);
        label->move(left, scaled(entry.top));
        labels.append(label);
    }
    // A screen reader reads the labels in the order of the panel's children: the
    // order they are shown in, row by row, left to right.
    std::stable_sort(labels.begin(), labels.end(), [](const QLabel* a, const QLabel* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    for (QLabel* label : labels)
        label->raise();

    ok_ = MakeChild<GlyphButton>(this, QString::fromUtf8(about::OKCaption), pictures::CheckMark(),
                                 about::OKGlyphLeft);
    ok_->setObjectName(QStringLiteral("OKButton"));
    place(*ok_, about::OKButton);
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    connect(ok_, &QPushButton::clicked, this, [ok = std::move(ok)] {
        if (ok)
            ok();
    });
    // The only control that takes the focus, so it has it whenever the box is active.
    ok_->setFocus(Qt::OtherFocusReason);
}

void AboutBoxDialog::keyPressEvent(QKeyEvent* event) {
    // Escape does nothing in the box (QDialog would hide it); Enter clicks OK.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QtAboutForm::QtAboutForm(std::function<QMargins()> frame) : frame_(std::move(frame)) {}

QtAboutForm::~QtAboutForm() = default;

void QtAboutForm::Show() {
    if (!box_) {
        box_ = std::make_unique<AboutBoxDialog>([this] {
            if (onOk)
                onOk();
        });
        const QMargins frame = frame_ ? frame_() : QMargins();
        const QSize outer = box_->size().grownBy(frame);
        QScreen* screen = QGuiApplication::primaryScreen();
        box_->move(
            FirstGeometry(screen ? screen->geometry() : QRect(QPoint(), outer), outer).topLeft());
    }
    box_->show();
    box_->raise();
    box_->activateWindow();
}

void QtAboutForm::Close() {
    if (box_)
        box_->close();
}

bool QtAboutForm::Visible() const {
    return box_ && box_->isVisible();
}

} // namespace moriso
