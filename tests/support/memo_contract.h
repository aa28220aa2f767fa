#pragma once
// The TMemo contract as one table of cases, run against every note editor.
//
// Instantiate it with a harness type H:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, MemoContract, ::testing::Types<MyHarness>);
//
// H is default-constructible; a new H is made for every case and must give a
// fresh editor: empty, word wrap on, visible, modified mark clear, with the
// keyboard focus. It offers:
//
//   TMemo& memo();                        the editor under test
//   IClipboard& clipboard();              the clipboard the editor cuts to and pastes from
//   void clearClipboard();                leaves no text on that clipboard
//   void type(const std::string& sjis);   the user types at the selection, as with the
//                                         keyboard: "\t" is the Tab key, "\n" the Enter key
//   void focusElsewhere();                the user moves the focus to another control
//   bool hasFocus();                      whether the editor has the keyboard focus, as the
//                                         toolkit itself tells it (not through memo())
//
// Texts are code page 932 bytes; offsets count bytes, a double-byte character
// and a line break two each.

#include "platform/errors.h"
#include "platform/interfaces.h"
#include "platform/memo.h"
#include "platform/string_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace moriso::memo_contract {

// Shift-JIS characters: two hiragana, and a kanji whose trail byte is "\" (0x5C),
// the classic trap for a cut that scans backwards.
inline const std::string A = "\x82\xa0";  // あ
inline const std::string I = "\x82\xa2";  // い
inline const std::string So = "\x83\x5c"; // ソ

inline TStringList ListOf(const std::vector<std::string>& lines) {
    TStringList list;
    for (const auto& line : lines)
        list.Add(line);
    return list;
}

inline TStringList NumberedLines(int count) {
    TStringList list;
    for (int i = 0; i < count; ++i)
        list.Add("line " + std::to_string(i));
    return list;
}

} // namespace moriso::memo_contract

template <class H> class MemoContract : public ::testing::Test {
public:
    H h;
    moriso::TMemo& memo() { return h.memo(); }

    // Selects `length` bytes from `start`.
    void select(int start, int length) {
        memo().SetSelStart(start);
        memo().SetSelLength(length);
    }
};

TYPED_TEST_SUITE_P(MemoContract);

TYPED_TEST_P(MemoContract, LinesCountCountsHardLinesAndLineBreaksBecomeCrLf) {
    struct Case {
        std::string text;
        std::string stored;
        int count;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", "", 0, {}},
        {"ab", "ab", 1, {"ab"}},
        {"ab\r\n", "ab\r\n", 1, {"ab"}},
        {"ab\r\n\r\n", "ab\r\n\r\n", 2, {"ab", ""}},
        {"\r\nab", "\r\nab", 2, {"", "ab"}},
        {"a\nb\rc\r\n", "a\r\nb\r\nc\r\n", 3, {"a", "b", "c"}},
        {"a\tb", "a\tb", 1, {"a\tb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        this->memo().SetText(c.text);
        EXPECT_EQ(this->memo().Text(), c.stored);
        ASSERT_EQ(this->memo().LinesCount(), c.count);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(this->memo().Line(i), c.lines[static_cast<std::size_t>(i)]);
        EXPECT_EQ(this->memo().Line(c.count), "") << "a line number past the end";
    }
}

TYPED_TEST_P(MemoContract, LineIsWholeHoweverLong) {
    using namespace moriso::memo_contract;
    // The document splits a long line when it stores it; the editor hands it over whole.
    for (const std::string& line :
         {std::string(300, 'a'), std::string(255, 'a'), std::string(254, 'a') + So + "x",
          A + std::string(252, 'a') + So + So}) {
        SCOPED_TRACE(line.size());
        this->memo().SetText("first\r\n" + line + "\r\nlast");
        EXPECT_EQ(this->memo().Line(1), line);
        EXPECT_EQ(this->memo().Line(2), "last");
    }
}

TYPED_TEST_P(MemoContract, SetLinesEndsEveryLineWithCrLfAndClearsTheMark) {
    using namespace moriso::memo_contract;
    this->h.type("typed");
    this->memo().SetLines(ListOf({"a", "", A + I}));
    EXPECT_EQ(this->memo().Text(), "a\r\n\r\n" + A + I + "\r\n");
    EXPECT_EQ(this->memo().LinesCount(), 3);
    EXPECT_FALSE(this->memo().Modified());
    EXPECT_EQ(this->memo().SelStart(), 0);
    EXPECT_EQ(this->memo().SelLength(), 0);

    this->memo().SetLines(ListOf({}));
    EXPECT_EQ(this->memo().Text(), "");
    EXPECT_EQ(this->memo().LinesCount(), 0);
}

TYPED_TEST_P(MemoContract, AddStringsStartsANewLineUnlessTheTextEndsWithABreak) {
    using namespace moriso::memo_contract;
    struct Case {
        std::string before;
        std::string after;
        int count;
    };
    const std::vector<Case> cases = {
        {"", "x\r\ny\r\n", 2},
        {"ab", "ab\r\nx\r\ny", 3},
        {"ab\r\n", "ab\r\nx\r\ny\r\n", 3},
        {"ab\r\n\r\n", "ab\r\n\r\nx\r\ny\r\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.before));
        this->memo().SetText(c.before);
        this->memo().AddStrings(ListOf({"x", "y"}));
        EXPECT_EQ(this->memo().Text(), c.after);
        EXPECT_EQ(this->memo().LinesCount(), c.count);
        EXPECT_TRUE(this->memo().Modified());
    }

    this->memo().SetText("ab");
    this->memo().AddStrings(ListOf({}));
    EXPECT_EQ(this->memo().Text(), "ab");
    EXPECT_FALSE(this->memo().Modified()) << "no line added, no change";
}

TYPED_TEST_P(MemoContract, ModifiedMarkIsSetByChangesOfTheTextOnly) {
    using H = TypeParam;
    struct Case {
        const char* name;
        std::function<void(MemoContract<H>&)> act;
        bool modified;
    };
    // Each case starts from "abc\r\ndef" with the mark clear and "keep" on the clipboard.
    const std::vector<Case> cases = {
        {"typing", [](auto& t) { t.h.type("x"); }, true},
        {"typing a Tab", [](auto& t) { t.h.type("\t"); }, true},
        {"cut of a selection", [](auto& t) { t.select(1, 2), t.memo().CutToClipboard(); }, true},
        {"paste", [](auto& t) { t.memo().PasteFromClipboard(); }, true},
        {"copy of a selection", [](auto& t) { t.select(1, 2), t.memo().CopyToClipboard(); }, false},
        {"cut with nothing selected", [](auto& t) { t.memo().CutToClipboard(); }, false},
        {"paste with no text on the clipboard",
         [](auto& t) {
             t.h.clearClipboard();
             t.memo().PasteFromClipboard();
         },
         false},
        {"word wrap changed after typing",
         [](auto& t) {
             t.h.type("x");
             t.memo().SetWordWrap(false);
         },
         false},
        {"word wrap set to its value after typing",
         [](auto& t) {
             t.h.type("x");
             t.memo().SetWordWrap(true);
         },
         true},
        {"Clear after typing",
         [](auto& t) {
             t.h.type("x");
             t.memo().Clear();
         },
         false},
        {"SetText after typing",
         [](auto& t) {
             t.h.type("x");
             t.memo().SetText("new");
         },
         false},
        {"Modified := false after typing",
         [](auto& t) {
             t.h.type("x");
             t.memo().SetModified(false);
         },
         false},
        {"Modified := true", [](auto& t) { t.memo().SetModified(true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        this->h.clipboard().SetText("keep");
        this->memo().SetWordWrap(true);
        this->memo().SetText("abc\r\ndef");
        ASSERT_FALSE(this->memo().Modified());
        c.act(*this);
        EXPECT_EQ(this->memo().Modified(), c.modified);
    }
}

TYPED_TEST_P(MemoContract, ChangingWordWrapRecreatesTheEditorAndKeepsTheFocus) {
    this->memo().SetText("abc\r\ndef\r\n");
    this->select(5, 2);
    this->h.type("X");
    ASSERT_EQ(this->memo().Text(), "abc\r\nXf\r\n");

    this->memo().SetWordWrap(false);
    EXPECT_FALSE(this->memo().WordWrap());
    EXPECT_EQ(this->memo().Text(), "abc\r\nXf\r\n");
    EXPECT_FALSE(this->memo().Modified());
    EXPECT_EQ(this->memo().SelStart(), 0);
    EXPECT_EQ(this->memo().SelLength(), 0);
    EXPECT_TRUE(this->h.hasFocus());

    // The same value changes nothing: the caret and the mark stay.
    this->memo().SetSelStart(6);
    this->h.type("Y");
    this->memo().SetWordWrap(false);
    EXPECT_EQ(this->memo().SelStart(), 7);
    EXPECT_TRUE(this->memo().Modified());

    // Without the focus, re-creation does not take it.
    this->h.focusElsewhere();
    this->memo().SetWordWrap(true);
    EXPECT_TRUE(this->memo().WordWrap());
    EXPECT_FALSE(this->h.hasFocus());
    EXPECT_EQ(this->memo().Text(), "abc\r\nXYf\r\n");
}

TYPED_TEST_P(MemoContract, SelectionCountsBytesAndStopsAtCharacterStarts) {
    using namespace moriso::memo_contract;
    // Bytes: あ 0-1, い 2-3, CR LF 4-5, a 6, b 7; length 8.
    this->memo().SetText(A + I + "\r\nab");
    struct StartCase {
        int written;
        int read;
    };
    for (const StartCase c : std::vector<StartCase>{
             {0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {6, 6}, {8, 8}, {100, 8}, {-3, 0}}) {
        SCOPED_TRACE(c.written);
        this->memo().SetSelStart(c.written);
        EXPECT_EQ(this->memo().SelStart(), c.read);
        EXPECT_EQ(this->memo().SelLength(), 0);
    }
    struct LengthCase {
        int start;
        int length;
        int readStart;
        int readLength;
        std::string selected;
    };
    for (const LengthCase& c : std::vector<LengthCase>{
             {0, 2, 0, 2, A},
             {0, 3, 0, 2, A},
             {1, 3, 0, 2, A},
             {2, 3, 2, 2, I},
             {2, 4, 2, 4, I + "\r\n"},
             {2, 100, 2, 6, I + "\r\nab"},
             {4, 1, 4, 0, ""},
         }) {
        SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.length));
        this->h.clipboard().SetText("none");
        this->select(c.start, c.length);
        EXPECT_EQ(this->memo().SelStart(), c.readStart);
        EXPECT_EQ(this->memo().SelLength(), c.readLength);
        this->memo().CopyToClipboard();
        EXPECT_EQ(this->h.clipboard().Text(), c.selected.empty() ? "none" : c.selected);
    }

    // Typing goes in at the byte offset, and the caret follows the typed bytes.
    this->memo().SetSelStart(6);
    this->h.type(A + "x");
    EXPECT_EQ(this->memo().Text(), A + I + "\r\n" + A + "xab");
    EXPECT_EQ(this->memo().SelStart(), 9);
}

TYPED_TEST_P(MemoContract, CutCopyAndPasteActAtTheSelection) {
    using namespace moriso::memo_contract;
    this->memo().SetText(A + I + "\r\nab");

    this->select(2, 4);
    this->memo().CopyToClipboard();
    EXPECT_EQ(this->h.clipboard().Text(), I + "\r\n");
    EXPECT_EQ(this->memo().Text(), A + I + "\r\nab");
    EXPECT_EQ(this->memo().SelLength(), 4) << "copy keeps the selection";

    this->memo().CutToClipboard();
    EXPECT_EQ(this->h.clipboard().Text(), I + "\r\n");
    EXPECT_EQ(this->memo().Text(), A + "ab");
    EXPECT_EQ(this->memo().SelStart(), 2);
    EXPECT_EQ(this->memo().SelLength(), 0);
    EXPECT_EQ(this->memo().LinesCount(), 1);

    // Paste replaces the selection; the clipboard's breaks arrive as CR LF.
    this->h.clipboard().SetText("X\r\nY");
    this->select(2, 1);
    this->memo().PasteFromClipboard();
    EXPECT_EQ(this->memo().Text(), A + "X\r\nYb");
    EXPECT_EQ(this->memo().SelStart(), 6);
    EXPECT_EQ(this->memo().LinesCount(), 2);
    EXPECT_EQ(this->h.clipboard().Text(), "X\r\nY") << "paste leaves the clipboard";

    // With nothing selected, cut and copy leave the clipboard and the text.
    this->h.clipboard().SetText("keep");
    this->memo().SetSelStart(3);
    this->memo().CutToClipboard();
    this->memo().CopyToClipboard();
    EXPECT_EQ(this->h.clipboard().Text(), "keep");
    EXPECT_EQ(this->memo().Text(), A + "X\r\nYb");

    // With no text on the clipboard, paste changes nothing, not even a selection.
    this->h.clearClipboard();
    this->select(0, 2);
    this->memo().PasteFromClipboard();
    EXPECT_EQ(this->memo().Text(), A + "X\r\nYb");
}

TYPED_TEST_P(MemoContract, TabAndEnterAreTypedIntoTheText) {
    this->h.type("a\tb");
    this->h.type("\n");
    this->h.type("c");
    EXPECT_EQ(this->memo().Text(), "a\tb\r\nc");
    EXPECT_EQ(this->memo().LinesCount(), 2);
    EXPECT_EQ(this->memo().Line(0), "a\tb");
    EXPECT_TRUE(this->h.hasFocus()) << "Tab does not move the focus";
}

TYPED_TEST_P(MemoContract, SetFocusTakesTheFocusOnlyWhileVisible) {
    EXPECT_TRUE(this->memo().Visible());
    this->h.focusElsewhere();
    EXPECT_FALSE(this->h.hasFocus());
    EXPECT_FALSE(this->memo().Focused());

    this->memo().SetFocus();
    EXPECT_TRUE(this->h.hasFocus());
    EXPECT_TRUE(this->memo().Focused());

    this->h.focusElsewhere();
    this->memo().SetVisible(false);
    EXPECT_FALSE(this->memo().Visible());
    this->memo().SetFocus();
    EXPECT_FALSE(this->h.hasFocus());

    this->memo().SetVisible(true);
    EXPECT_TRUE(this->memo().Visible());
    this->memo().SetFocus();
    EXPECT_TRUE(this->h.hasFocus());
}

TYPED_TEST_P(MemoContract, LinesBeyondTheCapacityAreRefused) {
    using namespace moriso::memo_contract;
    constexpr int Max = moriso::TMemo::MaxLines;
    std::string text;
    for (int i = 0; i < Max - 1; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    this->memo().SetText(text);
    ASSERT_EQ(this->memo().LinesCount(), Max - 1);

    // AddStrings keeps the lines it added before the one that did not fit.
    try {
        this->memo().AddStrings(ListOf({"x", "y", "z"}));
        ADD_FAILURE() << "no error past the capacity";
    } catch (const moriso::EOutOfResources& e) {
        EXPECT_EQ(e.Message(), moriso::msg::CannotInsertLine);
    }
    EXPECT_EQ(this->memo().LinesCount(), Max);
    EXPECT_EQ(this->memo().Line(Max - 2), "line " + std::to_string(Max - 2));
    EXPECT_EQ(this->memo().Line(Max - 1), "x");
    EXPECT_EQ(this->memo().Text(), text + "x\r\n");
    EXPECT_TRUE(this->memo().Modified());

    // A full editor takes no further line.
    this->memo().SetModified(false);
    EXPECT_THROW(this->memo().AddStrings(ListOf({"w"})), moriso::EOutOfResources);
    EXPECT_EQ(this->memo().LinesCount(), Max);
    EXPECT_EQ(this->memo().Text(), text + "x\r\n");
    EXPECT_FALSE(this->memo().Modified());

    // Nor by paste, which then changes nothing; a paste that adds no line goes in.
    this->h.clipboard().SetText("w");
    this->memo().SetSelStart(static_cast<int>(this->memo().Text().size()));
    EXPECT_THROW(this->memo().PasteFromClipboard(), moriso::EOutOfResources);
    this->h.clipboard().SetText("v\r\nw");
    this->memo().SetSelStart(0);
    EXPECT_THROW(this->memo().PasteFromClipboard(), moriso::EOutOfResources);
    EXPECT_EQ(this->memo().Text(), text + "x\r\n");
    EXPECT_FALSE(this->memo().Modified());
    this->h.clipboard().SetText("w");
    this->memo().PasteFromClipboard();
    EXPECT_EQ(this->memo().Text(), "w" + text + "x\r\n");
    EXPECT_EQ(this->memo().LinesCount(), Max);

    // The largest list a TStringList holds goes in by assignment.
    this->memo().SetLines(NumberedLines(moriso::TStringList::MaxCount));
    EXPECT_EQ(this->memo().LinesCount(), moriso::TStringList::MaxCount);
    EXPECT_EQ(this->memo().Line(moriso::TStringList::MaxCount - 1),
              "line " + std::to_string(moriso::TStringList::MaxCount - 1));
}

REGISTER_TYPED_TEST_SUITE_P(MemoContract, LinesCountCountsHardLinesAndLineBreaksBecomeCrLf,
                            LineIsWholeHoweverLong,
                            SetLinesEndsEveryLineWithCrLfAndClearsTheMark,
                            AddStringsStartsANewLineUnlessTheTextEndsWithABreak,
                            ModifiedMarkIsSetByChangesOfTheTextOnly,
                            ChangingWordWrapRecreatesTheEditorAndKeepsTheFocus,
                            SelectionCountsBytesAndStopsAtCharacterStarts,
                            CutCopyAndPasteActAtTheSelection, TabAndEnterAreTypedIntoTheText,
                            SetFocusTakesTheFocusOnlyWhileVisible,
                            LinesBeyondTheCapacityAreRefused);
