// The splitter, the help window and the About box in the real window, driven
// through the window system's mouse and key events as a user would.

#include "qt/main_window.h"

#include "gui_support.h"
#include "qt/application.h"
#include "qt/outline_view.h"
#include "qt/panel.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>

namespace moriso {
namespace {

using gui::Activate;

// The source tree's copy of the help text. The macro is a string literal that the compiler joins
// to the path. The build test compares this file with the one beside the program, and the help
// window test copies it into a temporary folder.
const QString HelpSource = QStringLiteral(MORISO_SOURCE_DIR "/data/Moriso_AP.hlp");

// Gives each test a fresh main window, already shown and active. Mouse events go to the native
// window in window coordinates, so Qt picks the widget that hears them from the position and from
// any mouse capture, which is what the splitter tests depend on. The accessors dereference
// window_, so they may be used only between SetUp and TearDown.
class ShellWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<MainWindow>(Application::Instance()->Failures(), SystemFileSystem());
        window_->ShowFirst();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against an
        // inactive window.
        ASSERT_TRUE(Activate(*window_));
    }
    void TearDown() override { window_.reset(); }

    MainWindow& window() { return *window_; }
    TMain& main() { return window_->Main(); }
    BevelPanel& panel() { return window_->OutlinePanel(); }
    // Qt gives a widget no window handle until its native window exists, so ShowFirst must have
    // run before this is used.
    QWindow* handle() { return window_->windowHandle(); }

    // A point `x` pixels right of pnOutline's left edge, on its top frame rows (its
    // own area whenever x is inside it), in the window's coordinates.
    QPoint OnPanel(int x, int y = 2) { return panel().mapTo(window_.get(), QPoint(x, y)); }
    // Sent to the window rather than to a widget: QTest's widget overloads deliver straight to the
    // named widget, which would bypass the hit testing and the capture under test.
    void Move(QPoint at) { QTest::mouseMove(handle(), at); }
    void Press(Qt::MouseButton button, QPoint at) { QTest::mousePress(handle(), button, {}, at); }
    void Release(Qt::MouseButton button, QPoint at) {
        QTest::mouseRelease(handle(), button, {}, at);
    }
    // Reads the cursor set on the panel, not the pointer on the screen, so it can be asked while
    // the mouse is elsewhere.
    Qt::CursorShape PanelPointer() { return panel().cursor().shape(); }

private:
    std::unique_ptr<MainWindow> window_;
};

// The outline panel starts 201 pixels wide with a 4 pixel frame. The tree covers columns 4 to 196,
// which leaves columns 197 to 200 to the panel as the edge to grab.
TEST_F(ShellWindowTest, DraggingThePanesEdgeWithTheLeftButtonResizesThePanesAtOnce) {
    const int y = panel().height() / 2;
    Move(OnPanel(100));
    EXPECT_EQ(PanelPointer(), Qt::ArrowCursor);
    Move(OnPanel(199, y));
    EXPECT_EQ(PanelPointer(), Qt::SplitHCursor);
    EXPECT_EQ(window().Tree().cursor().shape(), Qt::ArrowCursor) << "the outline keeps its own";

    Press(Qt::LeftButton, OnPanel(199, y));
    EXPECT_EQ(main().Dragging(), 1);
    Move(OnPanel(400, y)); // far over the note pane: the panel holds the capture
    // The width becomes the pointer's x in the panel, not the old width plus the distance moved:
    // grabbed at 199 and moved to 400 it is 400, where adding the distance would give 201 + 201 =
    // 402.
    EXPECT_EQ(window().OutlineWidth(), 400);
    EXPECT_EQ(window().MemoPanel().x(), 400);
    // The 8 is the 4 pixel frame on both sides. The memo panel takes what is left of the central
    // widget, less its own frame.
    EXPECT_EQ(window().Tree().width(), 400 - 8);
    EXPECT_EQ(window().NoteEdit().width(), window().centralWidget()->width() - 400 - 8);
    // A position outside the limits is ignored, not clamped to the nearest limit, and the drag
    // goes on: the next move, to 250, is followed again.
    Move(OnPanel(5, y));
    EXPECT_EQ(window().OutlineWidth(), 400) << "outside the limits the width stays";
    Move(OnPanel(250, y));
    EXPECT_EQ(window().OutlineWidth(), 250);
    // The panel now covers columns 0 to 249, so this point is just outside it. The release still
    // arrives because the left button's capture lasts until then.
    Release(Qt::LeftButton, OnPanel(250, y)); // over the note pane
    EXPECT_EQ(main().Dragging(), 0);

    // No drag is under way and the pointer is over the note pane, so the panel hears nothing:
    // neither its width nor its cursor can change.
    Move(OnPanel(300, y));
    EXPECT_EQ(window().OutlineWidth(), 250);
    EXPECT_EQ(PanelPointer(), Qt::SplitHCursor) << "kept until the next idle move over the panel";
    Move(OnPanel(20));
    EXPECT_EQ(PanelPointer(), Qt::ArrowCursor);
}

// The right button starts a drag as well, but without a capture, so the panel follows the pointer
// only at points where nothing covers the panel itself.
TEST_F(ShellWindowTest, ARightButtonDragHearsOnlyTheFrameAndSurvivesAReleaseElsewhere) {
    const int y = panel().height() / 2;
    Press(Qt::RightButton, OnPanel(200, y));
    EXPECT_EQ(main().Dragging(), 1);
    Move(OnPanel(450, y)); // over the note pane: no capture
    // 201 is the starting width, untouched by the move.
    EXPECT_EQ(window().OutlineWidth(), 201);
    Move(OnPanel(100, y)); // over the outline inside the frame
    EXPECT_EQ(window().OutlineWidth(), 201);
    Release(Qt::RightButton, OnPanel(450, y));
    EXPECT_EQ(main().Dragging(), 1) << "the release did not reach the panel";

    Move(OnPanel(150)); // over the frame's top rows
    // No button is down any more, yet the drag state is still 1, so a plain move over the frame
    // resizes the panel.
    EXPECT_EQ(window().OutlineWidth(), 150);
    // Every accepted move puts the edge under the pointer, so the pointer is over
    // the panel again only where the width stays: its left frame column.
    Move(OnPanel(2, y));
    EXPECT_EQ(window().OutlineWidth(), 150);
    // A whole left click on the panel's own area ends the drag left over: this release reaches the
    // panel, unlike the one at 450.
    Press(Qt::LeftButton, OnPanel(2, y));
    Release(Qt::LeftButton, OnPanel(2, y));
    EXPECT_EQ(main().Dragging(), 0);
}

TEST_F(ShellWindowTest, HelpOpensBesideTheWindowAndExitClosesIt) {
    EXPECT_EQ(window().Help().Window(), nullptr) << "built only when first asked for";
    QTest::mouseClick(window().ToolButton(QStringLiteral("spHelp")), Qt::LeftButton);
    HelpWindow* help = window().Help().Window();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isWindow());
    EXPECT_EQ(help->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(help->Browser().toPlainText().contains(QStringLiteral("Moriso_AP.hlp")));
    EXPECT_EQ(window().Help().HelpFile(), "Moriso_AP.hlp");
    // Beside the main window, not over its menus and tool bar, and on the screen.
    const QRect mainFrame = window().frameGeometry();
    const QRect helpFrame = help->frameGeometry();
    const QRect screen = window().screen()->availableGeometry();
    // For a window, pos() is the corner of its frame while size() leaves the frame out, so the
    // rectangle tested is slightly smaller than the framed window.
    EXPECT_TRUE(screen.contains(QRect(help->pos(), help->size())))
        << helpFrame.x() << "," << helpFrame.y();
    // Only the top 80 pixels of the main window must stay clear. The help window may overlap the
    // rest when the screen is narrow.
    EXPECT_FALSE(helpFrame.intersects(QRect(mainFrame.topLeft(), QSize(mainFrame.width(), 80))))
        << "over the main window's menus";

    // Escape closes it, as the close box does.
    ASSERT_TRUE(gui::Activate(*help));
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    window().MenuAction(QStringLiteral("KH1"))->trigger();
    ASSERT_TRUE(help->isVisible());

    // Closing must hide the help window and not delete it: the pointer taken at the first opening
    // is used again after this close and after Exit.
    help->close(); // the user closes it; Exit still tells the viewer
    window().MenuAction(QStringLiteral("KH1"))->trigger();
    EXPECT_EQ(window().Help().Window(), help) << "the same window again";
    EXPECT_TRUE(help->isVisible());
    QTest::mouseClick(window().ToolButton(QStringLiteral("spExit")), Qt::LeftButton);
    EXPECT_FALSE(help->isVisible());
    EXPECT_FALSE(window().isVisible());
}

// Both files are opened without text mode, so the comparison is byte for byte and a changed line
// ending would fail it.
TEST_F(ShellWindowTest, TheBuildPutsTheHelpFileBesideTheProgram) {
    QFile built(QFileInfo(QStringLiteral(MORISO_APP_PATH)).dir().filePath("Moriso_AP.hlp"));
    QFile source(HelpSource);
    ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << built.fileName().toStdString();
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(built.readAll(), source.readAll());
}

TEST_F(ShellWindowTest, TheAboutBoxShowsCentredMovesAndHidesOnEnterButNotOnEscape) {
    QtAboutForm& about = window().About();
    EXPECT_EQ(about.Box(), nullptr) << "its widgets are built at the first showing";
    EXPECT_FALSE(about.Visible());
    window().MenuAction(QStringLiteral("K1"))->trigger();
    AboutBoxDialog* box = about.Box();
    ASSERT_NE(box, nullptr);
    // The window system activates windows asynchronously, so the test waits up to two seconds
    // instead of checking at once.
    ASSERT_TRUE(QTest::qWaitForWindowActive(box, 2000));
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("バージョン情報"));
    // The whole primary screen is the base, not the area left free by task bars, and the box is
    // placed by its size including the frame.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(box->frameGeometry().topLeft(),
              FirstGeometry(screen, box->frameGeometry().size()).topLeft());
    EXPECT_EQ(QApplication::focusWidget(), &box->OKButton());

    // The main window stays usable, and Version brings the box to the front again.
    ASSERT_TRUE(Activate(window()));
    window().MenuAction(QStringLiteral("K1"))->trigger();
    EXPECT_TRUE(QTest::qWaitForWindowActive(box, 2000));

    // Unlike the help window, which Escape closes.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(box->isVisible()) << "Escape does nothing in the box";
    QTest::keyClick(&box->OKButton(), Qt::Key_Return);
    EXPECT_FALSE(box->isVisible()) << "Enter clicks OK";

    window().MenuAction(QStringLiteral("K1"))->trigger();
    ASSERT_TRUE(box->isVisible());
    box->move(40, 30);
    // Read back rather than assumed to be 40,30, since a window manager may adjust a requested
    // position. Here "left" means where the box was left, not a side.
    const QPoint left = box->pos();
    QTest::mouseClick(&box->OKButton(), Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    window().MenuAction(QStringLiteral("K1"))->trigger();
    EXPECT_EQ(about.Box(), box) << "never built again";
    EXPECT_EQ(box->pos(), left) << "shown where the user left it";
    box->close(); // the close box hides it too
    EXPECT_FALSE(about.Visible());
}

TEST_F(ShellWindowTest, TheAboutBoxIsScaledToItsTextHeightAndClipsNoText) {
    window().MenuAction(QStringLiteral("K1"))->trigger();
    AboutBoxDialog* box = window().About().Box();
    ASSERT_NE(box, nullptr);
    const int h = box->TextHeight();
    EXPECT_EQ(h, QFontMetrics(box->font()).height());
    // The numbers in this test are unscaled design sizes. They go through the same scaling as the
    // box, so the expectations hold whatever font the machine supplies.
    const auto scaled = [h](int pixels) { return about::Scaled(pixels, h); };
    EXPECT_EQ(box->size(), QSize(scaled(307), scaled(190)));
    EXPECT_EQ(box->minimumSize(), box->maximumSize()) << "fixed size";
    EXPECT_FALSE(box->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    auto* panel = box->findChild<BevelPanel*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(scaled(11), scaled(11), scaled(286), scaled(142)));
    EXPECT_EQ(panel->FrameWidth(), 2);
    // In design sizes the button is centred: (307 - 95) / 2 = 106. It starts at 158, below the
    // panel, which ends at 11 + 142 = 153.
    EXPECT_EQ(box->OKButton().geometry(), QRect(scaled(106), scaled(158), scaled(95), scaled(27)));
    EXPECT_TRUE(box->OKButton().isDefault());
    EXPECT_EQ(box->OKButton().text(), QStringLiteral("OK"));
    auto* icon = panel->findChild<QLabel*>(QStringLiteral("ProgramIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());

    // The panel's area without its 2 pixel frame, in the panel's own coordinates like the label
    // geometries compared with it.
    const QRect inside = panel->rect().adjusted(2, 2, -2, -2);
    const QRect credits(scaled(11), scaled(63), scaled(260), scaled(45));
    std::vector<QRect> creditRects;
    for (const about::Label& entry : about::Labels) {
        SCOPED_TRACE(entry.name);
        auto* label = panel->findChild<QLabel*>(QString::fromUtf8(entry.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(entry.text));
        EXPECT_GE(label->width(), label->sizeHint().width()) << "sized to its text";
        EXPECT_TRUE(inside.contains(label->geometry()));
        const QColor text = label->palette().color(QPalette::WindowText);
        // Checks both ways: an entry marked red must be pure red, and one not marked must not be.
        EXPECT_EQ(text == QColor(255, 0, 0), entry.red);
        if (!entry.red) {
            EXPECT_TRUE(credits.contains(label->geometry()));
            // Comparing with the labels already passed covers each pair of credits once. Red
            // labels are left out of this check.
            for (const QRect& other : creditRects)
                EXPECT_FALSE(other.intersects(label->geometry()));
            creditRects.push_back(label->geometry());
        }
    }
    box->close();
}

TEST(HelpWindow, ShowsTheFilesContentsTopicAndEveryLinkLeadsToATopic) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(HelpSource, dir.filePath("Moriso_AP.hlp")));
    // The first folder does not exist, so finding the file shows that the search goes on to the
    // next one.
    QtHelp help(QStringList{dir.filePath("nowhere"), dir.path()});
    EXPECT_FALSE(help.HelpCommand(IHelp::HELP_CONTENTS, 0)) << "no file named yet";
    EXPECT_EQ(help.Window(), nullptr);
    help.SetHelpFile("Moriso_AP.hlp");
    EXPECT_TRUE(help.HelpCommand(IHelp::HELP_CONTENTS, 0));
    ASSERT_NE(help.Window(), nullptr);
    QTextBrowser& browser = help.Window()->Browser();
    EXPECT_EQ(help.Window()->windowTitle(), QString::fromUtf8("【Moriso倶楽部】ヘルプ"));
    EXPECT_TRUE(browser.toPlainText().startsWith(QString::fromUtf8("Moriso倶楽部 ヘルプ 目次")));

    // Every link is to a topic of the file, and every topic is linked from somewhere.
    std::set<QString> anchors, links;
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            for (const QString& name : format.anchorNames())
                anchors.insert(name);
            // A named topic counts as an anchor too but has no target, so the href is checked as
            // well to keep empty links out of the set.
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                links.insert(format.anchorHref());
        }
    }
    // Guards the two loops below, which would pass without checking anything if the sets were
    // empty.
    EXPECT_GE(anchors.size(), 20u);
    for (const QString& link : links) {
        SCOPED_TRACE(link.toStdString());
        ASSERT_TRUE(link.startsWith(QLatin1Char('#')));
        // The mark is dropped before the lookup: "#limits" must be found as "limits".
        EXPECT_TRUE(anchors.count(link.mid(1)));
    }
    for (const QString& anchor : anchors) {
        // The contents topic is exempt because the window opens there, so no link need lead to it.
        if (anchor != QLatin1String(HelpWindow::ContentsAnchor)) {
            EXPECT_TRUE(links.count(QLatin1Char('#') + anchor)) << anchor.toStdString();
        }
    }

    // Every menu command is explained with its shortcut.
    const QString text = browser.toPlainText();
    for (const layout::MenuItem& item : layout::MenuItems) {
        QString caption = QString::fromUtf8(item.caption);
        if (caption == QStringLiteral("-"))
            continue;
        // Strips the mnemonic and a trailing ellipsis, which the help text need not repeat: a
        // caption such as "Open(&O)..." is looked for as "Open".
        caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)|\\.\\.\\.$")));
        EXPECT_TRUE(text.contains(caption)) << caption.toStdString();
        // A command without a shortcut has an empty string here, not a null pointer, as the first
        // character is read directly.
        if (*item.shortcut) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(item.shortcut))) << item.shortcut;
        }
    }
    for (const layout::ToolButton& button : layout::ToolBar)
        EXPECT_TRUE(text.contains(QString::fromUtf8(button.hint))) << button.hint;

    // A second request shows the contents topic again; quitting closes the window.
    browser.scrollToAnchor(QStringLiteral("limits"));
    // The view must really have left the top, or finding it at 0 after the second request would
    // prove nothing.
    ASSERT_GT(browser.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(help.HelpCommand(IHelp::HELP_CONTENTS, 0));
    EXPECT_EQ(browser.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(help.HelpCommand(IHelp::HELP_QUIT, 0));
    // Quitting hides the window but keeps the object, so it can still be asked.
    EXPECT_FALSE(help.Window()->isVisible());
}

// The cases share one folder and build on each other, so their order matters: first it is empty,
// then it holds an unreadable file, then that file is replaced by a folder of the same name.
TEST(HelpWindow, AFileThatCannotBeFoundOrReadIsReportedInTheWindowInJapanese) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* says;
    };
    const QString file = dir.filePath("Moriso_AP.hlp");
    for (const Case& c : std::vector<Case>{
             {"missing", [] {}, "見つかりませんでした"},
             {"not UTF-8",
              [&] {
                  QFile f(file);
                  // A fatal assertion inside a lambda leaves the lambda only, so the loop still
                  // goes on to the checks below.
                  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                  // 0x83 is a continuation byte in UTF-8 and cannot start a character, so decoding
                  // must fail. The file is flushed and closed when f goes out of scope, before the
                  // help window reads it.
                  f.write("<p>\x83\x5c\x82\xa0</p>");
              },
              "UTF-8"},
             {"a folder of that name",
              [&] {
                  ASSERT_TRUE(QFile::remove(file));
                  ASSERT_TRUE(QDir(dir.path()).mkdir("Moriso_AP.hlp"));
              },
              "開けませんでした"},
         }) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // A new object for each case, so no window or text is carried over from the case before.
        QtHelp help(QStringList{dir.filePath("a"), dir.path()});
        help.SetHelpFile("Moriso_AP.hlp");
        // The command succeeds even though the file cannot be shown, because the window itself
        // carries the report.
        EXPECT_TRUE(help.HelpCommand(IHelp::HELP_CONTENTS, 0));
        ASSERT_NE(help.Window(), nullptr);
        EXPECT_TRUE(help.Window()->isVisible());
        const QString text = help.Window()->Browser().toPlainText();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("「Moriso_AP.hlp」")));
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(dir.path())));
        if (std::string(c.name) == "missing") {
            EXPECT_TRUE(text.contains(QDir(dir.filePath("a")).filePath("Moriso_AP.hlp")))
                << "every place looked in";
        }
    }
}

TEST(HelpWindow, ABareNameIsLookedForBesideTheProgramThenInItsDataFolderThenHere) {
    const QStringList folders = HelpFolders();
    const QString exe = QCoreApplication::applicationDirPath();
    ASSERT_EQ(folders.size(), 3);
    EXPECT_EQ(folders[0], exe);
    // cleanPath resolves the ".." in the text of the path: a program in /opt/app/bin gives
    // /opt/app/share/moriso.
    EXPECT_EQ(folders[1], QDir::cleanPath(exe + "/../share/moriso"));
    EXPECT_EQ(folders[2], QDir::currentPath());

    QTemporaryDir first, second;
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(second.filePath("x.hlp")).open(QIODevice::WriteOnly);
    QStringList looked;
    EXPECT_EQ(FindHelpFile("x.hlp", {first.path(), second.path()}, looked),
              second.filePath("x.hlp"));
    // The list holds the paths tried, in order, including the one that was found.
    EXPECT_EQ(looked, (QStringList{first.filePath("x.hlp"), second.filePath("x.hlp")}));
    EXPECT_EQ(FindHelpFile(second.filePath("x.hlp"), {first.path()}, looked),
              second.filePath("x.hlp"))
        << "a name with a folder is taken as it is";
    // The list is started afresh by each call: it held two paths before, and appending would have
    // made it three.
    EXPECT_EQ(looked.size(), 1);
}

} // namespace
} // namespace moriso
