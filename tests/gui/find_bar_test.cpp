// Find in the real main window, driven with keys and clicks as a user would:
// Ctrl+F, search as you type, Return and Shift+Return across headings with
// wrapping, a match in a collapsed branch, Escape, the results list, the
// field's own editing keys, and a search over text the editor has not committed.

#include "qt/main_window.h"

#include "app/bindings.h"
#include "gui_support.h"
#include "qt/find_bar.h"
#include "qt/panel.h"
#include "qt/sjis_text.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace moriso {
namespace {

std::string Sjis(const char* utf8) {
    return ToSjis(QString::fromUtf8(utf8));
}

// Heading 6's note: 200 lines, "目印" on line 181 only, far below the first screen.
std::vector<std::string> LongNote() {
    std::vector<std::string> lines{Sjis("長い記録")};
    for (int i = 1; i < 200; ++i)
        lines.push_back((i == 180 ? Sjis("目印") : std::string("line ")) + std::to_string(i));
    return lines;
}

class FindBarTest : public gui::WindowTest {
protected:
    void SetUp() override {
        gui::WindowTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        // 1 はじめに / 2 会議 / 3 . 月曜の会議 / 4 . . 議事録 / 5 買い物 / 6 長い記録; the set
        // opens with every heading collapsed. Heading 2's caption is not its
        // note's first line, as in a document made elsewhere.
        const std::vector<std::pair<std::string, std::vector<std::string>>> headings = {
            {Sjis("はじめに"), {Sjis("はじめに"), Sjis("ここに会議の予定")}},
            {Sjis("会議"), {Sjis("議題一覧")}},
            {Sjis("月曜の会議"), {Sjis("月曜の会議"), Sjis("abc を確認")}},
            {Sjis("議事録"), {Sjis("議事録"), Sjis("ｶﾞｲﾄﾞ と ABC")}},
            {Sjis("買い物"), {Sjis("買い物"), Sjis("牛乳")}},
            {Sjis("長い記録"), LongNote()},
        };
        std::string trr, txt, dat;
        const char* depth[] = {"", "", "\t", "\t\t", "", ""};
        int line = 0;
        int i = 0;
        for (const auto& [caption, note] : headings) {
            trr += depth[i++] + caption + "\r\n";
            for (const std::string& l : note)
                txt += l + "\r\n";
            const auto start = static_cast<std::uint16_t>(line);
            const auto count = static_cast<std::uint16_t>(note.size());
            dat += static_cast<char>(start & 0xFF);
            dat += static_cast<char>(start >> 8);
            dat += static_cast<char>(count & 0xFF);
            dat += static_cast<char>(count >> 8);
            line += static_cast<int>(note.size());
        }
        base_ = (dir_.path() + QStringLiteral("/memo")).toStdString();
        std::ofstream(base_ + ".Trr", std::ios::binary) << trr;
        std::ofstream(base_ + ".Txt", std::ios::binary) << txt;
        std::ofstream(base_ + ".DAT", std::ios::binary) << dat;
        window().OpenFromCommandLine(base_);
        ASSERT_EQ(main().Doc().olTree.ItemCount(), 6);
        ASSERT_EQ(focused(), &note());
    }

    FindBar& bar() { return window().Find(); }
    QLineEdit& field() { return bar().Field(); }
    QString count() { return bar().CountLabel().text(); }
    std::int32_t selected() { return main().Doc().olTree.SelectedItem(); }
    QString selection() { return note().textCursor().selectedText(); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(focused(), k, mods);
    }
    void type(const char* utf8) { gui::TypeInto(focused(), QString::fromUtf8(utf8)); }
    // Lets the count and the list follow a change of the document.
    void settle() {
        QTest::qWait(80);
        QApplication::processEvents();
    }

    QTemporaryDir dir_;
    std::string base_;
};

TEST_F(FindBarTest, CtrlFAndTypingGoToTheFirstMatchWithTheFocusKeptInTheBar) {
    EXPECT_FALSE(bar().isVisible());
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar().isVisible());
    EXPECT_EQ(focused(), &field());
    // The bar takes the foot of the window; the panes stay above it.
    EXPECT_LE(window().MemoPanel().geometry().bottom(), bar().geometry().top());

    // Typing "会議" goes to its first match after the caret: heading 1's second line.
    type("会");
    EXPECT_EQ(selected(), 1);
    type("議");
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(selection(), QString::fromUtf8("会議"));
    EXPECT_EQ(count(), QStringLiteral("1 / 3"));
    EXPECT_EQ(focused(), &field());
    // The next key goes on into the pattern; "会議の" is only in heading 1.
    type("の");
    EXPECT_EQ(field().text(), QString::fromUtf8("会議の"));
    EXPECT_EQ(count(), QStringLiteral("1 / 1"));

    // Ctrl+F again selects the field's text, so typing replaces it.
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(field().selectedText(), field().text());
    type("zzz");
    EXPECT_EQ(field().text(), QStringLiteral("zzz"));
    EXPECT_EQ(count(), QString::fromUtf8("見つかりません"));
    EXPECT_NE(field().palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(FindBarTest, ReturnAndShiftReturnStepAcrossHeadingsIntoCollapsedBranchesAndWrap) {
    key(Qt::Key_F, Qt::ControlModifier);
    type("ａｂｃ"); // width- and case-blind: abc in heading 3, ABC in heading 4
    ASSERT_EQ(selected(), 3);
    // Heading 3 lay in the collapsed branch under heading 2: it is shown now.
    EXPECT_TRUE(main().Doc().olTree.Items(2).Expanded());
    EXPECT_EQ(main().Doc().olTree.SelectedRow(), 2);
    EXPECT_EQ(selection(), QStringLiteral("abc"));
    EXPECT_EQ(count(), QStringLiteral("1 / 2"));

    key(Qt::Key_Return);
    EXPECT_EQ(selected(), 4);
    EXPECT_TRUE(main().Doc().olTree.Items(3).Expanded());
    EXPECT_EQ(selection(), QStringLiteral("ABC"));
    EXPECT_EQ(count(), QStringLiteral("2 / 2"));
    EXPECT_EQ(focused(), &field());

    key(Qt::Key_Return); // wraps to the first match
    EXPECT_EQ(selected(), 3);
    EXPECT_EQ(count(), QStringLiteral("1 / 2"));
    key(Qt::Key_Return, Qt::ShiftModifier); // and back over the start
    EXPECT_EQ(selected(), 4);
    EXPECT_EQ(count(), QStringLiteral("2 / 2"));

    // F3 and Shift+F3 do the same, from the field and from the note.
    key(Qt::Key_F3);
    EXPECT_EQ(selected(), 3);
    note().setFocus();
    key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selected(), 4);
    EXPECT_EQ(selection(), QStringLiteral("ABC"));
}

TEST_F(FindBarTest, F3AndShiftF3GoOnFromTheCaretInTheNote) {
    key(Qt::Key_F, Qt::ControlModifier);
    type("牛乳");
    key(Qt::Key_Escape);
    ASSERT_EQ(selected(), 5);
    key(Qt::Key_End);
    type(" abc と abc"); // heading 5's second line: 牛乳 abc と abc, not committed
    QTextCursor caret = note().textCursor();
    caret.movePosition(QTextCursor::StartOfBlock);
    caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 4); // inside the first abc
    note().setTextCursor(caret);
    const int line = caret.block().position();

    key(Qt::Key_F, Qt::ControlModifier);
    field().selectAll();
    QTest::keyClicks(&field(), QStringLiteral("abc"));
    // Search as typed starts at the caret: the first abc lies before it.
    EXPECT_EQ(selected(), 5);
    EXPECT_EQ(note().textCursor().selectionStart() - line, 9);
    key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selected(), 5);
    EXPECT_EQ(note().textCursor().selectionStart() - line, 3);
    EXPECT_EQ(selection(), QStringLiteral("abc"));
    key(Qt::Key_F3); // on from the match, not from where the caret was
    EXPECT_EQ(note().textCursor().selectionStart() - line, 9);
    key(Qt::Key_F3); // then the next headings: 3, and 4 (ABC)
    EXPECT_EQ(selected(), 3);
}

TEST_F(FindBarTest, AMatchFarDownANoteIsScrolledIntoView) {
    key(Qt::Key_F, Qt::ControlModifier);
    type("目印");
    ASSERT_EQ(selected(), 6);
    EXPECT_EQ(selection(), QString::fromUtf8("目印"));
    EXPECT_GT(note().verticalScrollBar()->value(), 0);
    EXPECT_TRUE(note().viewport()->rect().contains(note().cursorRect()));
}

TEST_F(FindBarTest, EscapeClosesTheBarAndTypingInTheNoteReplacesTheMatch) {
    key(Qt::Key_F, Qt::ControlModifier);
    type("牛乳");
    ASSERT_EQ(selected(), 5);
    ASSERT_EQ(focused(), &field());
    key(Qt::Key_Escape);
    EXPECT_FALSE(bar().isVisible());
    EXPECT_EQ(focused(), &note());
    EXPECT_EQ(selection(), QString::fromUtf8("牛乳"));
    type("pan");
    EXPECT_EQ(note().toPlainText(), QString::fromUtf8("買い物\npan\n"));
}

TEST_F(FindBarTest, SearchesTextTheEditorHasNotCommittedAndCommitsItOnLeaving) {
    // Heading 1's note, edited and not committed: the store still holds the old text.
    note().moveCursor(QTextCursor::End);
    type("新しい会議室");
    ASSERT_TRUE(window().Note().Modified());
    const int storeLines = main().Doc().NoteStore->Count();

    key(Qt::Key_F, Qt::ControlModifier);
    type("会議室");
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(count(), QStringLiteral("1 / 1"));
    EXPECT_EQ(selection(), QString::fromUtf8("会議室"));
    EXPECT_EQ(main().Doc().NoteStore->Count(), storeLines) << "nothing was committed yet";

    // Going to a match in another heading commits the edit, as a click on it would.
    field().selectAll();
    type("確認");
    EXPECT_EQ(selected(), 3);
    EXPECT_GT(main().Doc().NoteStore->Count(), storeLines);
    EXPECT_EQ(main().Doc().NoteStore->Strings(main().Doc().NoteStore->Count() - 1),
              Sjis("新しい会議室"));
    EXPECT_FALSE(window().Note().Modified());

    // While the bar is open, text typed into the note counts at once.
    note().setFocus();
    note().moveCursor(QTextCursor::End);
    type("確認");
    settle();
    EXPECT_EQ(count(), QStringLiteral("1 / 2"));
}

TEST_F(FindBarTest, FindsInALineThatASaveStoredSplitWhereTheEditorShowsIt) {
    // A line longer than a stored line: the save stores it split, and the editor
    // goes on showing it whole.
    note().moveCursor(QTextCursor::End);
    type("\n");
    type(std::string(300, 'x').append("遠い語").c_str());
    key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(window().Note().Modified());
    ASSERT_GT(main().Doc().RangeOf(1).Count, 3) << "stored split";

    key(Qt::Key_F, Qt::ControlModifier);
    type("遠い語");
    EXPECT_EQ(count(), QStringLiteral("1 / 1"));
    EXPECT_EQ(selection(), QString::fromUtf8("遠い語"));
    // Shown again from the store, the note has the stored lines, and the match
    // is found in them.
    key(Qt::Key_Escape);
    main().Doc().olTree.SetSelectedItem(2);
    main().Doc().olTree.SetSelectedItem(1);
    key(Qt::Key_F, Qt::ControlModifier);
    key(Qt::Key_Return);
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(selection(), QString::fromUtf8("遠い語"));
}

TEST_F(FindBarTest, TheResultsListShowsEveryMatchAndFollowsTheDocument) {
    key(Qt::Key_F, Qt::ControlModifier);
    type("会議");
    ASSERT_EQ(count(), QStringLiteral("1 / 3"));
    QTest::mouseClick(bar().Button(bindings::FindList), Qt::LeftButton);
    QTreeView& list = bar().Results();
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(focused(), &field());
    QAbstractItemModel& rows = *list.model();
    ASSERT_EQ(rows.rowCount(), 3);
    // Caption, path, line: 会議 is in heading 1's line 2, in heading 2's caption
    // (which differs from its note's first line) and in heading 3's first line.
    const auto cell = [&](int row, int column) { return rows.index(row, column).data().toString(); };
    EXPECT_EQ(cell(0, 0), QString::fromUtf8("はじめに"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("2"));
    EXPECT_EQ(cell(0, 3), QString::fromUtf8("ここに会議の予定"));
    EXPECT_EQ(cell(1, 0), QString::fromUtf8("会議"));
    EXPECT_EQ(cell(1, 2), QString::fromUtf8("見出し"));
    EXPECT_EQ(cell(2, 0), QString::fromUtf8("月曜の会議"));
    EXPECT_EQ(cell(2, 1), QString::fromUtf8("会議"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("1"));
    EXPECT_EQ(list.currentIndex().row(), 0);

    // A click on a row goes to its match; the focus stays in the list, and a
    // key steps to the next row and its match.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(rows.index(2, 0)).center());
    EXPECT_EQ(selected(), 3);
    EXPECT_EQ(selection(), QString::fromUtf8("会議"));
    EXPECT_EQ(count(), QStringLiteral("3 / 3"));
    EXPECT_EQ(focused(), &list);
    key(Qt::Key_Up); // to the caption: the heading is selected, its note shown
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(note().toPlainText(), QString::fromUtf8("議題一覧\n"));
    EXPECT_EQ(count(), QStringLiteral("2 / 3"));
    EXPECT_EQ(focused(), &list);

    // The list follows the document: a new heading whose note holds the text.
    click("spAddNode");
    type("次の会議");
    settle();
    EXPECT_EQ(rows.rowCount(), 4);
    EXPECT_EQ(cell(3, 3), QString::fromUtf8("次の会議"));
    EXPECT_EQ(count(), QStringLiteral("2 / 4"));
}

TEST_F(FindBarTest, TheFieldKeepsItsOwnEditingKeysAndTheKanaOption) {
    key(Qt::Key_F, Qt::ControlModifier);
    // The kana option makes がいど find ｶﾞｲﾄﾞ.
    field().selectAll();
    type("がいど");
    EXPECT_EQ(count(), QString::fromUtf8("見つかりません"));
    QTest::mouseClick(&bar().KanaBox(), Qt::LeftButton);
    EXPECT_TRUE(bar().KanaBox().isChecked());
    EXPECT_EQ(selected(), 4);
    EXPECT_EQ(selection(), QString::fromUtf8("ｶﾞｲﾄﾞ"));
    EXPECT_EQ(count(), QStringLiteral("1 / 1"));
    EXPECT_EQ(focused(), &field());

    // Ctrl+A selects the field's text (not Add text), Ctrl+C copies it, Ctrl+X
    // and Ctrl+V cut and paste within the field, Ctrl+Z takes back the paste.
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field().selectedText(), QString::fromUtf8("がいど"));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("がいど"));
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field().text(), QString());
    key(Qt::Key_V, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field().text(), QString::fromUtf8("がいどがいど"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field().text(), QString::fromUtf8("がいど"));
    EXPECT_EQ(main().Doc().olTree.ItemCount(), 6);
    EXPECT_EQ(window().Note().Text(), Sjis("議事録\r\nｶﾞｲﾄﾞ と ABC\r\n"));
}

} // namespace
} // namespace moriso
