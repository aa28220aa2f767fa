// The in-memory note editor: the shared editor contract, and what only this
// editor promises (line breaks inside assigned lines, focus of a hidden editor).

#include "platform/memory_memo.h"

#include "support/memo_contract.h"

#include <gtest/gtest.h>

using namespace moriso;

namespace {

struct MemoryMemoHarness {
    MemoryClipboard clip;
    MemoryFocus focus;
    MemoryMemo editor{clip, focus, MemoryFocus::Control::Note};

    MemoryMemoHarness() { editor.SetFocus(); }

    TMemo& memo() { return editor; }
    IClipboard& clipboard() { return clip; }
    void clearClipboard() { clip.Empty(); }
    void type(const std::string& sjis) { editor.Type(sjis); }
    void focusElsewhere() { focus.SetFocus(MemoryFocus::Control::Path); }
    bool hasFocus() const { return focus.Focused() == MemoryFocus::Control::Note; }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Memory, MemoContract, ::testing::Types<MemoryMemoHarness>);

namespace {

struct MemoryMemoTest : ::testing::Test {
    MemoryMemoHarness h;
    MemoryMemo& memo = h.editor;
};

TEST_F(MemoryMemoTest, BreaksInsideAssignedOrAddedLinesBecomeLinesOfTheirOwn) {
    TStringList lines;
    lines.Add("a\nb");
    lines.Add("c\rd\r\ne");
    memo.SetLines(lines);
    EXPECT_EQ(memo.Text(), "a\r\nb\r\nc\r\nd\r\ne\r\n");
    EXPECT_EQ(memo.LinesCount(), 5);

    memo.SetText("x");
    memo.AddStrings(lines);
    EXPECT_EQ(memo.Text(), "x\r\na\r\nb\r\nc\r\nd\r\ne");
    EXPECT_EQ(memo.LinesCount(), 6);
}

TEST_F(MemoryMemoTest, HidingTheFocusedEditorTakesTheFocusAway) {
    ASSERT_TRUE(memo.Focused());
    memo.SetVisible(false);
    EXPECT_FALSE(memo.Focused());
    EXPECT_EQ(h.focus.Focused(), MemoryFocus::Control::None);
}

TEST_F(MemoryMemoTest, TheLineIndexFollowsEveryKindOfChange) {
    memo.SetText("ab\r\ncd");
    ASSERT_EQ(memo.Line(1), "cd");
    memo.SetSelStart(2);
    memo.Type("\n\n");
    EXPECT_EQ(memo.LinesCount(), 4);
    EXPECT_EQ(memo.Line(3), "cd");
    memo.SetSelStart(0);
    memo.SetSelLength(6);
    memo.CutToClipboard();
    EXPECT_EQ(memo.LinesCount(), 2);
    EXPECT_EQ(memo.Line(0), "");
    EXPECT_EQ(memo.Line(1), "cd");
    memo.PasteFromClipboard();
    EXPECT_EQ(memo.Line(2), "");
    EXPECT_EQ(memo.LinesCount(), 4);
}

TEST_F(MemoryMemoTest, TypingNothingOverASelectionDeletesIt) {
    memo.SetText("abc");
    memo.SetSelStart(1);
    memo.Type("");
    EXPECT_FALSE(memo.Modified()) << "nothing selected, nothing typed";
    memo.SetSelLength(1);
    memo.Type("");
    EXPECT_EQ(memo.Text(), "ac");
    EXPECT_TRUE(memo.Modified());
}

} // namespace
