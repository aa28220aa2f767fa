// The window on a scaled desktop. The layout is in logical pixels: at any scale
// factor the window measures what it measures at 1, and the factor multiplies
// all of it alike, pictures drawn for the factor. The default run checks factor
// 1; tests/CMakeLists.txt runs these cases again at 1.5 and 2, the factor given
// the ways a desktop gives it, and names the factor in MORISO_TEST_SCALE.

#include "app/layout.h"
#include "gui_support.h"
#include "qt/application.h"
#include "qt/main_window.h"
#include "qt/outline_view.h"
#include "qt/panel.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace moriso {
namespace {

qreal expectedScale() {
    const char* scale = std::getenv("MORISO_TEST_SCALE");
    return scale && *scale ? std::atof(scale) : 1.0;
}

// The sixteen VGA colours the pictures are painted in.
bool isVgaColour(QRgb c) {
    static const std::set<QRgb> vga = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
        qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return vga.count(c | 0xFF000000u) > 0;
}

// Sharp: every pixel is fully transparent or one of the picture's colours, none
// blended by scaling.
::testing::AssertionResult isSharp(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qAlpha(c) == 0)
                continue;
            if (qAlpha(c) != 255 || !isVgaColour(c))
                return ::testing::AssertionFailure()
                       << "blended pixel " << std::hex << c << " at " << std::dec << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

TEST(ScaledWindow, MeasuresItsLayoutInLogicalPixelsAndDrawsAtTheDesktopsFactor) {
    const qreal scale = expectedScale();
    MainWindow window(Application::Instance()->Failures(), SystemFileSystem());
    window.ShowFirst();
    ASSERT_TRUE(gui::Activate(window));
    ASSERT_DOUBLE_EQ(window.devicePixelRatioF(), scale) << "the desktop's factor is honoured";

    EXPECT_EQ(window.frameGeometry().size(), QSize(layout::WindowWidth, layout::WindowHeight));
    const BevelPanel& speed = window.SpeedPanel();
    EXPECT_EQ(speed.height(), layout::SpeedHeight);
    EXPECT_EQ(window.OutlinePanel().width(), layout::OutlineWidth);
    EXPECT_EQ(window.Tree().width(), layout::OutlineWidth - 2 * layout::PanelFrame);
    EXPECT_EQ(window.NoteEdit().width(), window.MemoPanel().width() - 2 * layout::PanelFrame);
    EXPECT_EQ(window.PathEdit().geometry(),
              QRect(layout::PathField.left, layout::PathField.top, layout::PathField.width,
                    layout::PathField.height));
    for (const layout::ToolButton& entry : layout::ToolBar) {
        const QToolButton* button = window.ToolButton(QString::fromUtf8(entry.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(),
                  QRect(entry.left, layout::ToolButtonTop, entry.width, layout::ToolButtonHeight))
            << entry.name;
    }
    EXPECT_EQ(window.Tree().font().pixelSize(), layout::TreeFontPixels);
    EXPECT_EQ(window.NoteEdit().font().pixelSize(), layout::NoteFontPixels);
    EXPECT_EQ(window.NoteEdit().fontMetrics().height(),
              QFontMetrics(window.NoteEdit().font()).height());

    // What reaches the screen is the logical layout times the factor.
    const QPixmap shot = window.grab();
    EXPECT_DOUBLE_EQ(shot.devicePixelRatio(), scale);
    EXPECT_EQ(shot.width(), qRound(window.width() * scale));

    // The pictures are drawn at the factor, not blown up with a blur.
    const QToolButton* button = window.ToolButton(QStringLiteral("spNew"));
    const QPixmap glyph = button->icon().pixmap(QSize(16, 16), scale);
    EXPECT_DOUBLE_EQ(glyph.devicePixelRatio(), scale);
    EXPECT_EQ(glyph.width(), qRound(16 * scale));
    EXPECT_TRUE(isSharp(glyph.toImage()));
    window.Tree().Sync();
    const QImage rows = window.Tree().viewport()->grab().toImage();
    // The heading picture of row 0 stands at x 12..23, y 1..12.
    const QRect picture(qRound(12 * scale), qRound(1 * scale), qRound(12 * scale),
                        qRound(12 * scale));
    EXPECT_TRUE(isSharp(rows.copy(picture)));
}

} // namespace
} // namespace moriso
