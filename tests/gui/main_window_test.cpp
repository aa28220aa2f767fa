// The real main window, driven with keys and the mouse as a user would: start-up,
// layout, focus, shortcuts over the editor, clicks and keys on headings, hints,
// the system clipboard, Split's hidden editor and the Exit command.

#include "qt/main_window.h"

#include "app/bindings.h"
#include "gui_support.h"
#include "platform/errors.h"
#include "qt/application.h"
#include "qt/outline_view.h"
#include "qt/panel.h"
#include "qt/qt_memo.h"
#include "qt/replacement_notice.h"
#include "qt/sjis_text.h"
#include "window_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSessionManager>
#include <QTextCursor>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace moriso {
namespace {

using gui::Activate;
using gui::AnswerNextModal;

class MainWindowTest : public gui::WindowTest {
protected:
    std::int32_t headings() { return main().Doc().olTree.ItemCount(); }
    std::string caption(std::int32_t item) { return main().Doc().olTree.Items(item).Text(); }
    std::int32_t selected() { return main().Doc().olTree.SelectedItem(); }
    int storeLines() { return main().Doc().NoteStore ? main().Doc().NoteStore->Count() : -1; }

    // What the user types arrives at the focused control.
    void type(const QString& text) {
        QWidget* target = focused();
        ASSERT_NE(target, nullptr);
        gui::TypeInto(target, text);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(focused(), k, mods);
    }

    QPoint rowPoint(int row) {
        tree().Sync();
        return tree().RowRect(row).center();
    }
    void pressRow(int row) {
        QTest::mousePress(tree().viewport(), Qt::LeftButton, {}, rowPoint(row));
    }
    void releaseRow(int row) {
        QTest::mouseRelease(tree().viewport(), Qt::LeftButton, {}, rowPoint(row));
    }
    void clickRow(int row) {
        pressRow(row);
        releaseRow(row);
    }
    // A double-click as the window system delivers it: press, release,
    // double-click, release.
    void doubleClickRow(int row) {
        clickRow(row);
        QTest::mouseDClick(tree().viewport(), Qt::LeftButton, {}, rowPoint(row));
        releaseRow(row);
    }

    // Two headings, "one" and "two", the second selected and shown.
    void twoHeadings() {
        type(QStringLiteral("one"));
        click("spAddNode");
        type(QStringLiteral("two"));
        ASSERT_EQ(headings(), 2);
        ASSERT_EQ(selected(), 2);
    }
};

TEST_F(MainWindowTest, StartsWithTheCaptionANewDocumentAndTheFocusInTheNote) {
    EXPECT_EQ(window().windowTitle(), QString::fromUtf8("Moriso倶楽部アプリケーション Ver2.0"));
    // What the task list and the minimised icon show, and what groups the window
    // under moriso.desktop.
    EXPECT_EQ(window().windowIconText(),
              QString::fromUtf8("【Moriso倶楽部】アプリケーション ver2.0"));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("moriso"));
    EXPECT_EQ(QGuiApplication::applicationName(), QStringLiteral("moriso"));
    EXPECT_EQ(window().frameGeometry().size(), QSize(762, 340));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window().frameGeometry(), FirstGeometry(screen, QSize(762, 340)));
    EXPECT_EQ(path().toPlainText(), QStringLiteral("NewFile"));
    EXPECT_EQ(headings(), 1);
    EXPECT_EQ(caption(1), " ");
    EXPECT_EQ(focused(), &note());

    type(QString::fromUtf8("abc日本"));
    EXPECT_EQ(window().Note().Text(), "abc" + ToSjis(QString::fromUtf8("日本")));
}

TEST(FirstGeometry, CentresAndKeepsTheWholeFrameOnTheScreen) {
    struct Case {
        QRect screen;
        QRect expected;
    };
    const QSize outer(762, 340);
    for (const Case& c : std::vector<Case>{
             {QRect(0, 0, 1024, 768), QRect(131, 214, 762, 340)},
             {QRect(0, 0, 1025, 769), QRect(131, 214, 762, 340)}, // halves toward zero
             {QRect(0, 0, 640, 480), QRect(0, 70, 640, 340)},
             {QRect(0, 0, 800, 300), QRect(19, 0, 762, 300)},
             {QRect(0, 0, 640, 275), QRect(0, 0, 640, 275)},
             {QRect(1920, 0, 1024, 768), QRect(2051, 214, 762, 340)},
             {QRect(0, 32, 1024, 736), QRect(131, 230, 762, 340)}, // below a top panel
         }) {
        SCOPED_TRACE(c.screen.width());
        EXPECT_EQ(FirstGeometry(c.screen, outer), c.expected);
    }
}

TEST_F(MainWindowTest, PanesAlignAndTheOutlinePaneKeepsItsWidthWhenTheWindowShrinks) {
    const auto check = [&] {
        const int width = window().centralWidget()->width();
        const int height = window().centralWidget()->height();
        EXPECT_EQ(window().SpeedPanel().geometry(), QRect(0, 0, width, 31));
        EXPECT_EQ(window().OutlinePanel().geometry(), QRect(0, 31, 201, height - 31));
        EXPECT_EQ(window().MemoPanel().geometry(),
                  QRect(201, 31, std::max(0, width - 201), height - 31));
        EXPECT_EQ(tree().geometry(), QRect(4, 4, 193, height - 31 - 8));
        EXPECT_EQ(note().geometry(), QRect(4, 4, width - 201 - 8, height - 31 - 8));
    };
    check();
    EXPECT_FALSE(window().ToolButton(QStringLiteral("spExit"))->visibleRegion().isEmpty());

    window().resize(500, 300);
    QCoreApplication::processEvents();
    check();
    for (const char* cut : {"spHelp", "spExit"})
        EXPECT_TRUE(window().ToolButton(QString::fromUtf8(cut))->visibleRegion().isEmpty()) << cut;
    EXPECT_FALSE(window().ToolButton(QStringLiteral("spLevelDown"))->visibleRegion().isEmpty());
}

TEST_F(MainWindowTest, AWindowTooNarrowForItsMenusShowsAChevronThatListsTheRest) {
    QMenuBar* bar = window().menuBar();
    auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(more->isVisible());

    window().resize(170, 250);
    QCoreApplication::processEvents();
    ASSERT_TRUE(more->isVisible());
    // The program's own double chevron: two black strokes, with white space
    // between and around them.
    const QImage glyph = more->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(glyph.size(), QSize(16, 16));
    for (const QPoint p : {QPoint(4, 4), QPoint(7, 7), QPoint(4, 10), QPoint(8, 4), QPoint(11, 7)})
        EXPECT_EQ(glyph.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(0, 0), QPoint(7, 4), QPoint(13, 7), QPoint(4, 7)})
        EXPECT_EQ(qAlpha(glyph.pixel(p)), 0) << p.x() << "," << p.y();
    // What the bar has no room for is on the chevron's menu.
    ASSERT_NE(more->menu(), nullptr);
    QStringList hidden;
    for (QAction* action : more->menu()->actions())
        hidden << action->text();
    EXPECT_TRUE(hidden.contains(QString::fromUtf8("ヘルプ(&H)"))) << hidden.join(u',').toStdString();
}

TEST_F(MainWindowTest, ToolBarButtonsShowTheirPicturesAndNeverTakeTheFocus) {
    for (const layout::ToolButton& entry : layout::ToolBar) {
        SCOPED_TRACE(entry.name);
        QToolButton* button = window().ToolButton(QString::fromUtf8(entry.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(), QRect(entry.left, 3, entry.width, 25));
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    // The three buttons with a picture of their own for the disabled state.
    for (const char* name : {"spCut", "spCopy", "spLevelDown"}) {
        const QIcon icon = window().ToolButton(QString::fromUtf8(name))->icon();
        EXPECT_NE(icon.pixmap(16, QIcon::Normal).toImage(),
                  icon.pixmap(16, QIcon::Disabled).toImage())
            << name;
    }

    // Clicking one while typing leaves the caret where it was.
    type(QStringLiteral("abcd"));
    window().Note().SetSelStart(2);
    click("spCopy");
    EXPECT_EQ(focused(), &note());
    EXPECT_EQ(window().Note().SelStart(), 2);
    type(QStringLiteral("X"));
    EXPECT_EQ(window().Note().Text(), "abXcd");
}

TEST_F(MainWindowTest, TabOrderRunsFromTheNoteToThePathFieldToTheOutline) {
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), &note()) << "Tab is typed into the note";
    EXPECT_EQ(window().Note().Text(), "\t");

    path().setFocus(Qt::OtherFocusReason);
    type(QStringLiteral("x"));
    EXPECT_EQ(path().toPlainText(), QStringLiteral("NewFile")) << "the path field is read-only";
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), &tree());
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), &note());
}

// Each case runs with the focus in one control; the key must run the menu
// command, not the control's own use of it.
TEST_F(MainWindowTest, MenuShortcutsWinOverTheFocusedControl) {
    // The note is set up after the focus has moved: entering the outline commits
    // the note, and the commit starts the editor afresh.
    const std::vector<QWidget*> foci = {&note(), &path(), &tree()};
    for (QWidget* control : foci) {
        SCOPED_TRACE(control->objectName().toStdString());
        control->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(focused(), control);

        // Ctrl+C is mnCopyClick: it copies the note's selection and then drops the
        // selection, which a control's own copy would keep.
        window().Note().SetText("hello");
        window().Note().SetSelStart(1);
        window().Note().SetSelLength(3);
        key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ell"));
        EXPECT_EQ(window().Note().SelLength(), 0);
        EXPECT_EQ(window().Note().SelStart(), 1);

        // Ctrl+X is mnCutClick on the note: a character code page 932 cannot hold
        // reaches the clipboard as the "?" the note holds.
        note().setPlainText(QString::fromUtf8("a\xc3\xa9z"));
        window().Note().SetSelStart(1);
        window().Note().SetSelLength(1);
        key(Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("?"));
        EXPECT_EQ(window().Note().Text(), "az");

        // Ctrl+V is mnPasteClick into the note, through the same conversion.
        QGuiApplication::clipboard()->setText(QString::fromUtf8("\xc3\xa9\n2"));
        key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(note().toPlainText(), QStringLiteral("a?\n2z"));
        EXPECT_TRUE(window().Note().Modified());
        EXPECT_EQ(focused(), control);
    }
}

TEST_F(MainWindowTest, CtrlDelDeletesTheHeadingInsteadOfAWord) {
    twoHeadings();
    window().Note().SetSelStart(0);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(headings(), 1);
    EXPECT_EQ(window().Note().Text(), "one\r\n") << "heading 1's note is shown";
    EXPECT_EQ(focused(), &note());
}

TEST_F(MainWindowTest, CtrlAAddsATextFileInsteadOfSelectingAll) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QString::fromUtf8("追加.txt"));
    std::ofstream(file.toStdString(), std::ios::binary) << "l1\r\nl2\n";
    type(QStringLiteral("abc"));

    const auto answered =
        AnswerNextModal<QFileDialog>([&](QFileDialog& dialog) { gui::ChooseFile(dialog, file); });
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(*answered);
    EXPECT_EQ(window().Note().Text(), "abc\r\nl1\r\nl2");
    EXPECT_EQ(caption(1), "abc");
    EXPECT_FALSE(window().Note().Modified()) << "the note was committed";
    EXPECT_EQ(window().focusWidget(), &note()) << "the focus it gets back from the dialog";
}

TEST_F(MainWindowTest, AccessKeysOpenMenusAndRunTheirItems) {
    type(QStringLiteral("hello"));
    window().Note().SetSelStart(0);
    window().Note().SetSelLength(2);
    key(Qt::Key_E, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("mmEdit"));
    QTest::keyClick(menu, Qt::Key_T); // 切り取り(&T)
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("he"));
    EXPECT_EQ(window().Note().Text(), "llo");
}

TEST_F(MainWindowTest, APressCommitsIntoTheOldHeadingBeforeTheSelectionMoves) {
    twoHeadings();
    pressRow(0);
    // OnEnter ran while heading 2 was still selected: "two" is its note now.
    EXPECT_EQ(caption(2), "two");
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(window().Note().Text(), "two") << "the note changes only on release";
    releaseRow(0);
    EXPECT_EQ(window().Note().Text(), "one\r\n");
    EXPECT_EQ(focused(), &note());
    EXPECT_EQ(main().DocModified(), 1);
}

TEST_F(MainWindowTest, ReleaseOnTheSelectedHeadingShowsItsStoredNoteAgain) {
    // A long line is kept whole in lines of at most 255 bytes, never splitting a
    // double-byte character, and the notice says so.
    const QString longLine = QString(253, QChar(u'x')) + QString(30, QChar(u'あ'));
    type(longLine);
    clickRow(0);
    const std::string a = "\x82\xA0";
    std::string second;
    for (int i = 0; i < 29; ++i)
        second += a;
    EXPECT_EQ(caption(1), std::string(253, 'x') + a);
    EXPECT_EQ(window().Note().Text(), std::string(253, 'x') + a + "\r\n" + second + "\r\n")
        << "reloaded from the store, split";
    EXPECT_EQ(window().Note().Notice().Messages(),
              QStringList{QString::fromStdString(msg::LongLinesSplit(2))});
    EXPECT_TRUE(window().Note().Notice().isVisible());
    EXPECT_FALSE(window().Note().Modified());
    EXPECT_EQ(focused(), &note());
}

TEST_F(MainWindowTest, KeyboardMovesInTheOutlineShowTheNewHeading) {
    twoHeadings();
    path().setFocus(Qt::OtherFocusReason);
    key(Qt::Key_Tab); // enters the outline: "two" is committed
    ASSERT_EQ(focused(), &tree());
    EXPECT_EQ(caption(2), "two");

    key(Qt::Key_Up);
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(window().Note().Text(), "one\r\n");
    EXPECT_EQ(focused(), &tree()) << "the outline keeps the focus for browsing";

    key(Qt::Key_End);
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(window().Note().Text(), "two\r\n");
}

TEST_F(MainWindowTest, DoubleClickTogglesAndItsSecondPressFiresNoClick) {
    twoHeadings();
    click("spLevelDown"); // "two" goes under "one", which opens
    ASSERT_EQ(tree().Model()->RowCount(), 2);
    ASSERT_EQ(selected(), 2);
    main().Doc().olTree.Items(1).Collapse();
    clickRow(0);
    ASSERT_EQ(selected(), 1);

    doubleClickRow(0);
    EXPECT_TRUE(main().Doc().olTree.Items(1).Expanded());
    EXPECT_EQ(tree().Model()->RowCount(), 2);
    // The first click's OnClick gave the note the focus; the double-click took it
    // back, and no OnClick followed to return it.
    EXPECT_EQ(focused(), &tree());

    // Keys now move the selection without an enter.
    key(Qt::Key_Down);
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(window().Note().Text(), "two\r\n");

    clickRow(0);
    doubleClickRow(0);
    EXPECT_FALSE(main().Doc().olTree.Items(1).Expanded());
    EXPECT_EQ(tree().Model()->RowCount(), 1);
}

TEST_F(MainWindowTest, ActivatingTheWindowAgainIsNoEnter) {
    twoHeadings();
    doubleClickRow(1);
    ASSERT_EQ(focused(), &tree());
    const int lines = storeLines();
    window().Note().SetModified(true);

    QWidget other;
    ASSERT_TRUE(Activate(other));
    ASSERT_TRUE(Activate(window()));
    EXPECT_EQ(focused(), &tree());
    EXPECT_EQ(storeLines(), lines) << "no commit: the outline was not entered";

    path().setFocus(Qt::OtherFocusReason);
    tree().setFocus(Qt::TabFocusReason);
    EXPECT_GT(storeLines(), lines) << "focus from another control is an enter";
}

TEST_F(MainWindowTest, TheOutlineRedrawsWhenTheModelChangesAndHighlightsTheSelectedRow) {
    twoHeadings();
    const auto highlighted = [&](int row) {
        const QImage image = tree().viewport()->grab().toImage();
        const QColor navy(0, 0, 128);
        for (int y = row * OutlineView::RowHeight; y < (row + 1) * OutlineView::RowHeight; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == navy)
                    return true;
        return false;
    };
    EXPECT_FALSE(highlighted(0));
    EXPECT_TRUE(highlighted(1));

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    tree().viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;
    main().Doc().olTree.Items(1).SetText("renamed");
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000));
    tree().viewport()->removeEventFilter(&counter);

    clickRow(0);
    EXPECT_TRUE(highlighted(0));
    EXPECT_FALSE(highlighted(1));
}

TEST_F(MainWindowTest, TheHighlightedRowIsKeptInView) {
    for (int i = 0; i < 40; ++i)
        click("spAddNode");
    tree().Sync();
    const int row = main().Doc().olTree.SelectedRow();
    EXPECT_EQ(row, 40);
    EXPECT_GE(row, tree().TopRow());
    EXPECT_LT(row, tree().TopRow() + tree().PageRows());

    tree().setFocus(Qt::OtherFocusReason);
    key(Qt::Key_Home);
    tree().Sync();
    EXPECT_EQ(tree().TopRow(), 0);
}

TEST_F(MainWindowTest, HintsShowAfterHalfASecondInCyanOnlyOnTheButtonsAndThePathField) {
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    EXPECT_EQ(QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase),
              QColor(0, 255, 255));

    const auto hover = [&](QWidget* widget) {
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
        QTest::mouseMove(window().centralWidget(), QPoint(1, 1));
        QTest::mouseMove(widget, QPoint(2, 2));
    };
    // The first hint waits for the delay. (Once one has shown, the next comes at
    // once, as hints always have while the user moves along the tool bar.)
    hover(window().ToolButton(QStringLiteral("spSplit")));
    QTest::qWait(300);
    EXPECT_FALSE(QToolTip::isVisible()) << "not before the delay";
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("カーソル位置で分割"));

    struct Case {
        QWidget* widget;
        QString hint; // empty: none shows
    };
    const std::vector<Case> cases = {
        {window().ToolButton(QStringLiteral("spExit")), QString::fromUtf8("終了")},
        {path().viewport(), QString::fromUtf8("ディレクトリ表示")},
        {note().viewport(), QString()},
        {tree().viewport(), QString()},
        {&window().OutlinePanel(), QString()},
        {&window().SpeedPanel(), QString()},
        {window().ToolButton(QStringLiteral("spNew")), QString::fromUtf8("新規作成")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.widget->objectName() + c.hint).toStdString());
        hover(c.widget);
        if (c.hint.isEmpty()) {
            QTest::qWait(700);
            EXPECT_FALSE(QToolTip::isVisible());
        } else {
            EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
            EXPECT_EQ(QToolTip::text(), c.hint);
        }
    }
    QToolTip::hideText();
}

TEST_F(MainWindowTest, CutCopyAndPasteUseTheSystemClipboard) {
    type(QString::fromUtf8("一行目\n二行目"));
    window().Note().SetSelStart(0);
    window().Note().SetSelLength(8); // 一行目 and the line break
    click("spCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("一行目\n"));
    EXPECT_EQ(window().Note().SelLength(), 0);

    window().Note().SetSelLength(8);
    click("spCut");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("一行目\n"));
    EXPECT_EQ(note().toPlainText(), QString::fromUtf8("二行目"));

    // Text another program left, with CR LF breaks.
    QGuiApplication::clipboard()->setText(QStringLiteral("x\r\ny\r\n"));
    window().Note().SetSelStart(0);
    click("spPaste");
    EXPECT_EQ(note().toPlainText(), QString::fromUtf8("x\ny\n二行目"));
    EXPECT_EQ(window().Note().LinesCount(), 3);
}

TEST_F(MainWindowTest, SplitMovesTheTextItselfAndLeavesTheClipboardAlone) {
    QGuiApplication::clipboard()->setText(QStringLiteral("password"));
    type(QStringLiteral("top\nbottom"));
    window().Note().SetSelStart(5); // after "top", CR LF: the caret before "bottom"

    int clipboardChanges = 0;
    const auto connection = QObject::connect(QGuiApplication::clipboard(),
                                             &QClipboard::dataChanged, [&] { ++clipboardChanges; });
    int treeFocusIns = 0;
    struct Counter : QObject {
        int& count;
        explicit Counter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::FocusIn)
                ++count;
            return false;
        }
    } counter(treeFocusIns);
    tree().installEventFilter(&counter);

    click("spSplit");
    EXPECT_EQ(treeFocusIns, 0);
    EXPECT_TRUE(note().isVisible());
    EXPECT_EQ(focused(), &note());
    ASSERT_EQ(headings(), 2);
    EXPECT_EQ(caption(1), "top");
    EXPECT_EQ(caption(2), "bottom");
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(window().Note().Text(), "top\r\n");

    // With the caret at the very start the new heading's note is empty: the
    // clipboard's text never becomes a heading.
    window().Note().SetSelStart(0);
    click("spSplit");
    QObject::disconnect(connection);
    tree().removeEventFilter(&counter);
    ASSERT_EQ(headings(), 3);
    EXPECT_EQ(caption(2), "top");
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(window().Note().Text(), "");
    EXPECT_EQ(clipboardChanges, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("password"));
}

// A word still being composed with an input method (underlined, not yet in
// the text) is committed into the note it was typed in before any tool-bar
// command runs: the buttons never take the focus, so nothing else would.
TEST_F(MainWindowTest, EveryToolBarCommandFirstCommitsTheWordBeingComposed) {
    const QString word = QString::fromUtf8("単語");
    const std::string sjisWord = "\x92\x50\x8C\xEA";
    auto compose = [&] {
        QInputMethodEvent preedit(word, {QInputMethodEvent::Attribute(
                                             QInputMethodEvent::TextFormat, 0, 2, QVariant())});
        QCoreApplication::sendEvent(&note(), &preedit);
        ASSERT_EQ(window().Note().Composing(), word);
        ASSERT_EQ(note().toPlainText(), QStringLiteral("note")) << "not in the text yet";
    };
    struct Case {
        const char* button;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"spAddNode",
         [&] {
             EXPECT_EQ(caption(1), "note" + sjisWord);
             EXPECT_EQ(note().toPlainText(), QString()) << "the new heading's note is empty";
         }},
        {"spInsNode",
         [&] {
             EXPECT_EQ(caption(2), "note" + sjisWord);
             EXPECT_EQ(note().toPlainText(), QString());
         }},
        {"spSplit",
         [&] {
             EXPECT_EQ(caption(1), "note" + sjisWord) << "the word stays before the caret";
             EXPECT_EQ(window().Note().Text(), "note" + sjisWord);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        main().ResetToNewDocument();
        note().setFocus(Qt::OtherFocusReason);
        type(QStringLiteral("note"));
        compose();
        click(c.button);
        EXPECT_EQ(window().Note().Composing(), QString());
        c.check();
    }

    // Exit with only the composed word unsaved: the save question comes.
    main().ResetToNewDocument();
    note().setFocus(Qt::OtherFocusReason);
    type(QStringLiteral("note"));
    main().CommitNote(1);
    main().MarkUnmodified();
    window().Note().SetSelStart(4);
    compose();
    bool asked = false;
    const auto answered = AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
        asked = true;
        box.escapeButton()->click();
    });
    click("spExit");
    EXPECT_TRUE(*answered);
    EXPECT_TRUE(asked) << "the word made the document modified";
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(note().toPlainText(), QString::fromUtf8("note単語"));
}

// A path too long for the tool-bar field shows its end: the document's name.
TEST_F(MainWindowTest, TheNameFieldShowsTheEndOfALongPath) {
    const std::string path = "/home/user/" + std::string(150, 'd') + "/\xE3\x83\xA1\xE3\x83\xA2";
    window().PathField().SetText(path);
    QCoreApplication::processEvents();
    QTextCursor end = this->path().textCursor();
    end.movePosition(QTextCursor::End);
    const QRect last = this->path().cursorRect(end);
    const QRect shown = this->path().viewport()->rect();
    EXPECT_TRUE(shown.contains(last.center())) << last.x() << " of " << shown.width();
    QTextCursor start = end;
    start.movePosition(QTextCursor::Start);
    EXPECT_LT(this->path().cursorRect(start).x(), 0) << "the start scrolled out of sight";
    EXPECT_EQ(this->path().document()->blockCount(), 1);
    EXPECT_EQ(this->path().toPlainText().toStdString(), path);

    window().PathField().SetText("NewFile");
    QCoreApplication::processEvents();
    start = this->path().textCursor();
    start.movePosition(QTextCursor::Start);
    EXPECT_GE(this->path().cursorRect(start).x(), 0) << "a short name shows whole";
}

TEST_F(MainWindowTest, ExitClosesTheWindowAndShutdownRunsFormDestroy) {
    click("spExit");
    EXPECT_FALSE(window().isVisible());
    window().Shutdown();
    EXPECT_EQ(main().Doc().NoteStore, nullptr);
    EXPECT_EQ(main().Doc().olTree.ItemCount(), 0);
}

TEST_F(MainWindowTest, EveryMenuItemIsShownAndEnabledAndRunsWhatTheBindingTableNames) {
    std::vector<std::string> reached;
    window().Events().onReach = [&](const bindings::Binding& b) { reached.push_back(b.source); };
    int items = 0;
    for (QAction* top : window().menuBar()->actions()) {
        ASSERT_NE(top->menu(), nullptr);
        for (QAction* action : top->menu()->actions()) {
            EXPECT_TRUE(action->isEnabled() && action->isVisible())
                << action->objectName().toStdString();
            ++items;
            // An item runs a command exactly when the table binds it to a handler.
            const std::string name = action->objectName().toStdString();
            const bindings::Binding* binding = bindings::Find(name, bindings::Event::Click);
            EXPECT_EQ(binding == nullptr, action->isSeparator()) << name;
            if (!binding)
                continue;
            std::shared_ptr<bool> answered;
            // The commands that ask for a file: the document is new and unchanged,
            // so Save asks for a name too.
            if (name == "mnAdd" || name == "mnOpen" || name == "mnSave" || name == "mnSaveAs")
                answered = AnswerNextModal<QFileDialog>([](QFileDialog& d) { d.reject(); });
            reached.clear();
            action->trigger();
            if (bindings::IsBound(*binding))
                EXPECT_EQ(reached.empty() ? "" : reached.front(), name);
            else
                EXPECT_TRUE(reached.empty()) << name;
            if (answered) {
                EXPECT_TRUE(*answered) << name;
            }
        }
    }
    EXPECT_EQ(items, static_cast<int>(layout::MenuItems.size()));
    window().Events().onReach = nullptr;
}

// ---- Document commands and the close query ----

// Answers the next save question by clicking the button whose caption starts
// with `caption`.
std::shared_ptr<bool> answerSaveQuestion(const char* caption, int timeoutMs = 5000) {
    return AnswerNextModal<QMessageBox>(
        [caption](QMessageBox& box) {
            for (QAbstractButton* b : box.buttons())
                if (b->text().startsWith(QString::fromUtf8(caption))) {
                    b->click();
                    return;
                }
        },
        timeoutMs);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(MainWindowTest, SaveFromTheShortcutTheButtonAndTheMenuWritesTheDocumentAndShowsItsName) {
    QTemporaryDir dir;
    const std::string base = dir.filePath(QString::fromUtf8("ノート")).toStdString();
    type(QString::fromUtf8("見出し"));

    QStringList filters;
    const auto saved = AnswerNextModal<QFileDialog>([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        gui::ChooseFile(dialog, QString::fromStdString(base + ".Trr"));
    });
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(*saved);
    EXPECT_EQ(filters, QStringList{QString::fromUtf8("ファイル(*.Trr) (*.[Tt][Rr][Rr])")});
    EXPECT_EQ(path().toPlainText().toStdString(), base);
    EXPECT_EQ(main().DocModified(), 0);
    EXPECT_EQ(readFile(base + ".Txt"), ToSjis(QString::fromUtf8("見出し")) + "\r\n");

    // Named now: the button saves again without a dialog.
    std::remove((base + ".DAT").c_str());
    click("spSave");
    EXPECT_EQ(readFile(base + ".DAT"), std::string("\0\0\1\0", 4));

    // Save As always asks; a cancel keeps the name.
    const auto cancelled = AnswerNextModal<QFileDialog>([](QFileDialog& d) { d.reject(); });
    window().MenuAction(QStringLiteral("mnSaveAs"))->trigger();
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(path().toPlainText().toStdString(), base);
}

TEST_F(MainWindowTest, TheOpenDialogShowsUpperCaseDocumentsAndOpensThem) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir.filePath(QString::fromUtf8(name)).toStdString(), std::ios::binary)
            << bytes;
    };
    write("MEMO.TRR", "old\r\n");
    write("MEMO.TXT", "old\r\nnote\r\n");
    write("MEMO.DAT", std::string("\0\0\2\0", 4));
    write("lower.trr", "x\r\n");
    write("other.txt", "x\r\n");
    write("MEMO", "");

    QStringList listed;
    const auto opened = AnswerNextModal<QFileDialog>([&](QFileDialog& dialog) {
        dialog.setDirectory(dir.path());
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        // The folder is read in the background.
        for (int waited = 0; view && waited < 3000 && listed.size() < 2; waited += 20) {
            QTest::qWait(20);
            listed.clear();
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r)
                listed << view->model()->index(r, 0, root).data().toString();
        }
        gui::ChooseFile(dialog, dir.filePath(QStringLiteral("MEMO.TRR")));
    });
    click("spOpen");
    EXPECT_TRUE(*opened);
    listed.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("lower.trr"), QStringLiteral("MEMO.TRR")}));
    EXPECT_EQ(path().toPlainText(), dir.filePath(QStringLiteral("MEMO")));
    EXPECT_EQ(caption(1), "old");
    EXPECT_EQ(window().Note().Text(), "old\r\nnote\r\n");
    EXPECT_EQ(main().DocModified(), 0);
}

TEST_F(MainWindowTest, ClosingWithUnsavedChangesAsksEveryWayTheWindowCloses) {
    type(QStringLiteral("unsaved"));
    // The close box (the window system's close request) and Alt+F4 reach the
    // window as a close of its QWindow; Exit closes the widget.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"close box", [&] { window().windowHandle()->close(); }},
        {"Exit", [&] { click("spExit"); }},
        {"Exit from the menu", [&] { window().MenuAction(QStringLiteral("mnExit"))->trigger(); }},
    };
    for (const auto& [how, close] : ways) {
        SCOPED_TRACE(how);
        const auto asked = answerSaveQuestion("ｷｬﾝｾﾙ");
        close();
        EXPECT_TRUE(*asked);
        EXPECT_TRUE(window().isVisible());
        EXPECT_EQ(main().DocModified(), 1);
    }
    const auto asked = answerSaveQuestion("いいえ");
    window().windowHandle()->close();
    EXPECT_TRUE(*asked);
    EXPECT_FALSE(window().isVisible());
}

TEST_F(MainWindowTest, TheEndOfTheSessionAsksOnceAndACancelRefusesIt) {
    type(QStringLiteral("unsaved"));
    auto* session = qApp->findChild<QSessionManager*>();
    ASSERT_NE(session, nullptr);
    // Qt's offscreen session manager grants no interaction: nothing can be asked,
    // and nothing is.
    const auto unasked = answerSaveQuestion("ｷｬﾝｾﾙ", 300);
    emit qApp->commitDataRequest(*session);
    QTest::qWait(400);
    EXPECT_FALSE(*unasked);
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(window().Note().Modified());

    const auto cancelled = answerSaveQuestion("ｷｬﾝｾﾙ");
    EXPECT_FALSE(window().AllowSessionEnd());
    EXPECT_TRUE(*cancelled);

    const auto dropped = answerSaveQuestion("いいえ");
    EXPECT_TRUE(window().AllowSessionEnd());
    EXPECT_TRUE(*dropped);
    // The session went on after all: the user's next key makes closing ask again.
    QTest::keyClick(&note(), Qt::Key_Space);
    const auto again = answerSaveQuestion("ｷｬﾝｾﾙ");
    window().close();
    EXPECT_TRUE(*again);
    EXPECT_TRUE(window().isVisible());

    // The quit that ends the session asks no second question.
    const auto last = answerSaveQuestion("いいえ");
    EXPECT_TRUE(window().AllowSessionEnd());
    EXPECT_TRUE(*last);
    const auto none = answerSaveQuestion("ｷｬﾝｾﾙ", 300);
    window().close();
    QTest::qWait(400);
    EXPECT_FALSE(*none);
    EXPECT_FALSE(window().isVisible());
}

TEST_F(MainWindowTest, NewAsksAboutChangesAndTheCommandLineOpensADocument) {
    QTemporaryDir dir;
    const std::string base = dir.filePath(QString::fromUtf8("文書")).toStdString();
    std::ofstream(base + ".Trr", std::ios::binary) << "top\r\n\tchild\r\n";
    std::ofstream(base + ".Txt", std::ios::binary) << "top\r\nchild\r\n";
    std::ofstream(base + ".DAT", std::ios::binary) << std::string("\0\0\1\0\1\0\1\0", 8);

    window().OpenFromCommandLine(base + ".DAT");
    EXPECT_EQ(path().toPlainText().toStdString(), base);
    EXPECT_EQ(headings(), 2);
    tree().Sync();
    EXPECT_EQ(tree().Model()->RowCount(), 1) << "only the top level shows after a load";

    type(QStringLiteral("more"));
    const auto kept = answerSaveQuestion("ｷｬﾝｾﾙ");
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(*kept);
    EXPECT_EQ(path().toPlainText().toStdString(), base);

    const auto dropped = answerSaveQuestion("いいえ");
    click("spNew");
    EXPECT_TRUE(*dropped);
    EXPECT_EQ(path().toPlainText(), QStringLiteral("NewFile"));
    EXPECT_EQ(headings(), 1);
    EXPECT_EQ(window().focusWidget(), &note());
}

// Documents copied from old disks may carry their Shift-JIS names as they were,
// bytes that are no UTF-8. Opened from the command line, such a document is saved
// again under the very name it was read from.
TEST_F(MainWindowTest, ADocumentWhoseNameIsNoUtf8IsSavedUnderItsOwnName) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/\x83\x81\x83\x82"; // メモ in Shift-JIS
    std::ofstream(base + ".TRR", std::ios::binary) << "OLD\r\n";
    std::ofstream(base + ".TXT", std::ios::binary) << "OLD\r\n";
    std::ofstream(base + ".DAT", std::ios::binary) << std::string("\0\0\1\0", 4);

    window().OpenFromCommandLine(base + ".TRR");
    ASSERT_EQ(headings(), 1);
    EXPECT_FALSE(path().toPlainText().isEmpty()) << "the field shows the name as it can";
    type(QStringLiteral("NEW "));
    key(Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(readFile(base + ".TXT"), "NEW OLD\r\n");
    // The three files, and the lock file the set keeps beside them.
    const auto files = std::distance(std::filesystem::directory_iterator(dir.path().toStdString()),
                                     std::filesystem::directory_iterator());
    EXPECT_EQ(files, 4) << "no second document appeared";
}

} // namespace
} // namespace moriso
