// QtMemo: the TMemo contract on the real QPlainTextEdit, and what only the
// widget can get wrong: byte offsets over characters of every width, text that
// leaves the widget, re-creation of the view.

#include "qt/qt_memo.h"

#include "gui_support.h"
#include "platform/errors.h"
#include "platform/memory_env.h"
#include "qt/qt_platform.h"
#include "qt/sjis_text.h"
#include "support/memo_contract.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using moriso::FromSjis;

// The system clipboard, emptied between cases.
class SystemClipboard : public moriso::QtClipboard {
public:
    void Empty() { QGuiApplication::clipboard()->clear(); }
};

// The editor under test is the real widget, over the in-memory clipboard (each
// case sees exactly the bytes the editor hands over) or the system clipboard
// (the same cases through QClipboard's conversions).
template <class Clipboard> class QtMemoHarnessOver {
public:
    QtMemoHarnessOver() {
        clipboard_.Empty();
        auto* layout = new QVBoxLayout(&window_);
        edit_ = new QPlainTextEdit;
        other_ = new QLineEdit;
        layout->addWidget(edit_);
        layout->addWidget(other_);
        window_.resize(400, 300);
        memo_ = std::make_unique<moriso::QtMemo>(*edit_, clipboard_);
        EXPECT_TRUE(moriso::gui::Activate(window_));
        edit_->setFocus();
    }

    moriso::TMemo& memo() { return *memo_; }
    moriso::IClipboard& clipboard() { return clipboard_; }
    void clearClipboard() { clipboard_.Empty(); }
    QPlainTextEdit& edit() { return *edit_; }

    // Keys for Tab and Enter, the keyboard for ASCII, an input method for the rest
    // (as Japanese is typed).
    void type(const std::string& sjis) { typeText(FromSjis(sjis)); }
    void typeUnicode(const std::string& utf8) { typeText(QString::fromStdString(utf8)); }

    void focusElsewhere() { other_->setFocus(); }
    bool hasFocus() { return edit_->hasFocus(); }

private:
    void typeText(const QString& text) {
        edit_->setFocus();
        moriso::gui::TypeInto(edit_, text);
    }

    QWidget window_;
    QPlainTextEdit* edit_;
    QLineEdit* other_;
    Clipboard clipboard_;
    std::unique_ptr<moriso::QtMemo> memo_;
};

using QtMemoHarness = QtMemoHarnessOver<moriso::MemoryClipboard>;
using QtMemoSystemClipboardHarness = QtMemoHarnessOver<SystemClipboard>;
using QtMemoHarnesses = ::testing::Types<QtMemoHarness, QtMemoSystemClipboardHarness>;

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, MemoContract, QtMemoHarnesses);

namespace {

using moriso::memo_contract::A;

class QtMemoTest : public ::testing::Test {
protected:
    QtMemoHarness h;
    moriso::TMemo& memo() { return h.memo(); }
};

TEST_F(QtMemoTest, CodePage932ExtensionsAndTrailBytesSurviveTheWidget) {
    const std::vector<std::string> texts = {
        "\xb1\xdd\xc3\xde", // half-width katakana, one byte each
        "\x87\x40\x87\x54", // NEC row 13: circled 1, Roman numeral I
        "\xfa\x40\xfb\xfc", // IBM extensions
        "\x83\x5c\x95\x5c", // trail byte 0x5C ("\")
        "\\~",              // single-byte backslash and tilde stay themselves
        "a\tb",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        memo().SetText(text + "\r\n" + text);
        EXPECT_EQ(memo().Text(), text + "\r\n" + text);
        EXPECT_EQ(memo().Line(1), text);
        memo().SetSelStart(static_cast<int>(text.size()) + 2);
        EXPECT_EQ(memo().SelStart(), static_cast<int>(text.size()) + 2);
    }
}

TEST_F(QtMemoTest, CharactersOutsideCodePage932ReadAsQuestionMarks) {
    // "a", e with acute, "b", an emoji outside the BMP, あ
    h.typeUnicode("a\xc3\xa9"
                  "b\xf0\x9f\x98\x80\xe3\x81\x82");
    EXPECT_EQ(memo().Text(), "a?b?" + A);
    EXPECT_EQ(memo().Line(0), "a?b?" + A);
    EXPECT_EQ(memo().SelStart(), 6);
    memo().SetSelStart(3);
    memo().SetSelLength(1);
    memo().CopyToClipboard();
    EXPECT_EQ(h.clipboard().Text(), "?");
}

// A commit reads the lines one after another, and other readers jump about:
// each read gives the editor's line as it is now, in any order and after any
// change of the text.
TEST_F(QtMemoTest, LinesReadInAnyOrderAndAfterAChangeAreTheEditorsLinesNow) {
    memo().SetText("first\r\n\r\n" + A + "third\r\nx");
    const std::vector<std::string> lines = {"first", "", A + "third", "x"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(memo().Line(i), lines[static_cast<std::size_t>(i)]) << "in order, line " << i;
    for (const int i : {3, 1, 2, 0, 2, 3})
        EXPECT_EQ(memo().Line(i), lines[static_cast<std::size_t>(i)]) << "out of order, line " << i;
    EXPECT_EQ(memo().Line(4), "");
    EXPECT_EQ(memo().Line(-1), "");

    // A line put in at the top moves every line down by one; the first read
    // after it follows on from the last read before it.
    EXPECT_EQ(memo().Line(2), A + "third");
    QTextCursor cursor(h.edit().document());
    cursor.insertText(QStringLiteral("new\n"));
    const std::vector<std::string> now = {"new", "first", "", A + "third", "x"};
    for (const int i : {3, 4, 0, 1, 2})
        EXPECT_EQ(memo().Line(i), now[static_cast<std::size_t>(i)]) << "after the change, line " << i;

    memo().SetText("");
    EXPECT_EQ(memo().Line(0), "");
}

TEST_F(QtMemoTest, APastedCtrlZLeavesTheEditorAsQuestionMark) {
    // A Ctrl+Z byte in a note would end the saved line file there.
    h.edit().insertPlainText(QString::fromUtf8("a\x1a"
                                               "b"));
    EXPECT_EQ(memo().Text(), "a?b");
    EXPECT_EQ(memo().Line(0), "a?b");
}

TEST_F(QtMemoTest, ByteOffsetsMapOntoCharactersOfEveryWidth) {
    // Half-width katakana (1 byte), e-acute and an emoji (1 byte each as "?", the
    // emoji two UTF-16 units), あ (2 bytes), a line break (2 bytes, one unit).
    h.typeUnicode("\xef\xbd\xb1"
                  "\xc3\xa9"
                  "\xf0\x9f\x98\x80"
                  "\xe3\x81\x82"
                  "\nb");
    ASSERT_EQ(memo().Text(), "\xb1??" + A + "\r\nb");
    struct Case {
        int offset;
        std::string after; // the text once "X" is typed there
    };
    const std::vector<Case> cases = {
        {0, "X\xb1??" + A + "\r\nb"}, {1, "\xb1X??" + A + "\r\nb"}, {3, "\xb1??X" + A + "\r\nb"},
        {4, "\xb1??X" + A + "\r\nb"}, {5, "\xb1??" + A + "X\r\nb"}, {6, "\xb1??" + A + "X\r\nb"},
        {7, "\xb1??" + A + "\r\nXb"}, {8, "\xb1??" + A + "\r\nbX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        h.edit().setPlainText(
            QString::fromUtf8("\xef\xbd\xb1\xc3\xa9\xf0\x9f\x98\x80\xe3\x81\x82\nb"));
        memo().SetSelStart(c.offset);
        h.type("X");
        EXPECT_EQ(memo().Text(), c.after);
    }
    // A selection over the emoji copies its "?" and measures one byte.
    h.edit().setPlainText(QString::fromUtf8("a\xf0\x9f\x98\x80z"));
    memo().SetSelStart(1);
    memo().SetSelLength(1);
    EXPECT_EQ(memo().SelLength(), 1);
    EXPECT_EQ(h.edit().textCursor().selectedText(), QString::fromUtf8("\xf0\x9f\x98\x80"));
}

TEST_F(QtMemoTest, RecreationReturnsTheViewToTheTopAndTheWidgetKeepsNoUndoOfItsOwn) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    memo().SetText(text);
    h.edit().moveCursor(QTextCursor::End);
    h.type("tail");
    ASSERT_GT(h.edit().verticalScrollBar()->value(), 0);
    // Undo is the window's, over all notes: the widget records nothing.
    EXPECT_FALSE(h.edit().document()->isUndoAvailable());

    memo().SetWordWrap(false);
    EXPECT_EQ(h.edit().lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(h.edit().verticalScrollBar()->value(), 0);
    EXPECT_EQ(h.edit().textCursor().position(), 0);
    EXPECT_FALSE(h.edit().document()->isUndoAvailable());
    EXPECT_EQ(memo().Text(), text + "tail");
}

TEST_F(QtMemoTest, TheEditorsOwnClipboardKeysGoThroughTheProgramsClipboard) {
    memo().SetText("abc");
    memo().SetSelStart(1);
    memo().SetSelLength(1);
    QTest::keyClick(&h.edit(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(h.clipboard().Text(), "b");
    EXPECT_EQ(memo().Text(), "abc");

    QTest::keyClick(&h.edit(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(h.clipboard().Text(), "b");
    EXPECT_EQ(memo().Text(), "ac");

    h.clipboard().SetText(A + "\r\n");
    QTest::keyClick(&h.edit(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(memo().Text(), "a" + A + "\r\nc");
    EXPECT_TRUE(memo().Modified());
}

} // namespace
