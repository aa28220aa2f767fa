#include "qt/application.h"

#include "app/guard.h"
#include "app/layout.h"
#include "app/main.h"
#include "qt/child.h"
#include "qt/pictures.h"
#include "qt/pixel_font.h"

#include <QDBusConnection>
#include <QDialogButtonBox>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>
#include <QTranslator>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>

namespace moriso {

namespace {

// The classic scroll bars, with the groove in one flat colour: a dithered groove
// is filled by threads for a bar of any length, which costs more than the rows
// drawn beside it.
class ClassicScrollBars : public QProxyStyle {
public:
    ClassicScrollBars() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_ScrollBarAddPage || element == CE_ScrollBarSubPage) {
            painter->fillRect(option->rect, (option->state & State_Sunken)
                                                ? option->palette.color(QPalette::Dark)
                                                : option->palette.color(QPalette::Midlight));
            return;
        }
        if (element == CE_ScrollBarSlider) {
            // A raised button, its face filled in one flat rectangle: the slider of
            // a bar that cannot scroll fills the whole groove.
            const QRect r = option->rect;
            const QPalette& pal = option->palette;
            painter->fillRect(r, pal.color(QPalette::Button));
            const auto line = [&](QPalette::ColorRole role, int x0, int y0, int x1, int y1) {
                painter->fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), pal.color(role));
            };
            line(QPalette::Light, r.left(), r.top(), r.right(), r.top());
            line(QPalette::Light, r.left(), r.top(), r.left(), r.bottom());
            line(QPalette::Shadow, r.left(), r.bottom(), r.right(), r.bottom());
            line(QPalette::Shadow, r.right(), r.top(), r.right(), r.bottom());
            if (r.width() > 2 && r.height() > 2) {
                line(QPalette::Dark, r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
                line(QPalette::Dark, r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
            }
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// Fusion everywhere, so the window looks the same on every desktop, with the
// program's hint delay and message-box buttons in the order its users know
// (はい, いいえ, ｷｬﾝｾﾙ from the left). Scroll bars are the classic ones of the
// program's own era: Fusion fills their whole length with gradients, which cost
// more than the rest of a large document's first paint together.
class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))),
          classic_(std::make_unique<ClassicScrollBars>()) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        if (control == CC_ScrollBar && classic_)
            classic_->drawComplexControl(control, option, painter, widget);
        else
            QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    // Where the parts of a scroll bar lie must match how they are drawn.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        if (control == CC_ScrollBar && classic_)
            return classic_->subControlRect(control, option, part, widget);
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& pos, const QWidget* widget) const override {
        if (control == CC_ScrollBar && classic_)
            return classic_->hitTestComplexControl(control, option, pos, widget);
        return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
    }

    // The bars' extension buttons get the program's own chevrons: Qt's are
    // image files, and reading the first image file loads every image-format
    // plug-in installed, a cost every start-up would pay for a button that
    // shows only when the window is too narrow for its menus.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (icon == SP_ToolBarHorizontalExtensionButton)
            return pictures::ExtensionGlyph(Qt::Horizontal);
        if (icon == SP_ToolBarVerticalExtensionButton)
            return pictures::ExtensionGlyph(Qt::Vertical);
        return QProxyStyle::standardIcon(icon, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return layout::HintPauseMs;
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    std::unique_ptr<QStyle> classic_;
};

QColor FromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

} // namespace

void PrepareEnvironment() {
    // The desktop's scale factor is taken as it is, 1.5 too, so that every size
    // of the layout grows by the same factor.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

std::thread ReadFontConfiguration() {
    // A failure here is no failure of the program: Qt reads the configuration
    // again itself and handles what it finds.
    return std::thread([] { FcInit(); });
}

bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

const char* NoDisplayMessage() {
    return "moriso: no display found (DISPLAY and WAYLAND_DISPLAY are not set); start it "
           "on a desktop, under a virtual one with `xvfb-run moriso`, or set DISPLAY to a "
           "running X server.";
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv), failures_(Title()) {
    // On X11 and Wayland the first widget that asks whether a screen reader
    // listens (the first accessible name, the first text set) has Qt's
    // accessibility bridge connect to the session bus, and wait for it: a
    // round of messages with the bus, and where no bus is named, dbus-launch
    // started to find one. The connection is made here, on a thread of its
    // own, while the fonts are read and the window is built; the bridge then
    // finds it made (or failed) and asks the bus only what it must.
    const QString platform = platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
        sessionBus_ = std::thread([] { QDBusConnection::sessionBus(); });
    // The window class and the desktop entry moriso.desktop: task bars group the
    // window under the program's icon by them.
    setApplicationName(QStringLiteral("moriso"));
    setDesktopFileName(QStringLiteral("moriso"));
    setApplicationVersion(QStringLiteral("2.0"));
    setWindowIcon(pictures::WindowIcon());

    QFont::insertSubstitution(QString::fromUtf8(layout::NoteFontFamily),
                              QStringLiteral("IPAMincho"));
    QFont::insertSubstitution(QString::fromUtf8(layout::WindowFontFamily),
                              QStringLiteral("IPAGothic"));
    setFont(PixelFont(layout::WindowFontFamily, layout::WindowFontPixels));

    // The application takes the style and deletes it with itself.
    setStyle(new ProgramStyle); // NOLINT(cppcoreguidelines-owning-memory)
    setEffectEnabled(Qt::UI_AnimateTooltip, false);
    setEffectEnabled(Qt::UI_FadeTooltip, false);
    QPalette hints = QToolTip::palette();
    hints.setColor(QPalette::ToolTipBase, FromBgr(layout::HintColorBgr));
    hints.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(hints);

    // The standard dialogs speak Japanese where Qt's translations are installed,
    // and name file types, dates and sizes the Japanese way.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* translator = MakeChild<QTranslator>(this);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

Application::~Application() {
    if (sessionBus_.joinable())
        sessionBus_.join();
}

QString Application::Title() {
    return QString::fromUtf8(TMain::ApplicationTitle);
}

Application* Application::Instance() {
    return dynamic_cast<Application*>(QCoreApplication::instance());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        RunGuarded(failures_, [] { throw; });
        return false;
    }
}

} // namespace moriso
