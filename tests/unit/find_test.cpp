// Find across all notes: the matching rules (case, width, half-width katakana
// with its marks, the kana option, second bytes that look like ASCII, line
// breaks) and what a document search visits (captions only where they differ
// from the note's first line, the editor's pending text, outline order, lines
// added and compacted after a search).

#include "document/find.h"
#include "platform/cp932.h"
#include "platform/text_fold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace moriso;

namespace {

std::string Sjis(const char* utf8) {
    return cp932::FromUtf8(utf8);
}

// A top-level heading with `caption` and the note `lines` (already stored).
std::int32_t AddHeading(Document& doc, const std::string& caption,
                        const std::vector<std::string>& lines) {
    const std::int32_t n = doc.olTree.Add(0, caption);
    doc.AttachNewRange(static_cast<std::int16_t>(n));
    NoteRange& range = doc.RangeOf(n);
    range.Start = static_cast<std::int16_t>(doc.NoteStore->Count());
    range.Count = static_cast<std::int16_t>(lines.size());
    for (const std::string& line : lines)
        doc.NoteStore->Add(line);
    return n;
}

// What each match found, as the bytes of its line it covers.
std::vector<std::string> Found(Document& doc, DocumentSearch& search) {
    std::vector<std::string> out;
    for (const FindMatch& m : search.Matches()) {
        const std::string_view line = search.Line(doc, m);
        const fold::Span span = search.Where(doc, m);
        out.emplace_back(line.substr(span.start, span.length));
    }
    return out;
}

struct Rule {
    const char* what;
    std::string pattern;
    std::string line;
    bool kana;
    std::vector<std::string> found; // the bytes each match covers, left to right
};

TEST(FindRules, CaseWidthKanaAndWholeCharacters) {
    const std::string hyou = "\x95\x5c"; // 表: its second byte is "\"
    const std::string so = "\x83\x5c";   // ソ
    const std::string xa = "\x83\x40";   // ァ: its second byte is "@"
    const std::string nearly = "\x87\x90"; // ≒ in the NEC row; 0x81E0 elsewhere
    const std::vector<Rule> rules = {
        {"Latin case", "abc", "xABCx", false, {"ABC"}},
        {"upper pattern, lower text", "ABC", "abc", false, {"abc"}},
        {"full-width letters in the text", "abc", Sjis("ＡｂＣ"), false, {Sjis("ＡｂＣ")}},
        {"full-width letters in the pattern", Sjis("ＡＢＣ"), "zabcz", false, {"abc"}},
        {"full-width digits and signs", Sjis("１２％"), "x12%", false, {"12%"}},
        {"ideographic space is a space", Sjis("a　b"), "a b", false, {"a b"}},
        {"half-width katakana for full-width", Sjis("ｶﾀｶﾅ"), Sjis("カタカナ"), false,
         {Sjis("カタカナ")}},
        {"full-width katakana for half-width", Sjis("カタカナ"), Sjis("xｶﾀｶﾅ"), false,
         {Sjis("ｶﾀｶﾅ")}},
        {"voiced mark joins its letter", Sjis("ガ"), Sjis("ｶﾞ"), false, {Sjis("ｶﾞ")}},
        {"the plain letter is not the voiced one", Sjis("ｶ"), Sjis("ｶﾞ"), false, {}},
        {"nor its full-width form", Sjis("カ"), Sjis("ｶﾞｶ"), false, {Sjis("ｶ")}},
        {"semi-voiced mark", Sjis("パ"), Sjis("ﾊﾟﾊﾞ"), false, {Sjis("ﾊﾟ")}},
        {"voiced, not semi-voiced", Sjis("バ"), Sjis("ﾊﾟﾊﾞ"), false, {Sjis("ﾊﾞ")}},
        {"ｳﾞ is ヴ", Sjis("ヴ"), Sjis("ｳﾞ"), false, {Sjis("ｳﾞ")}},
        {"a mark after a letter that takes none stays a mark", Sjis("゛"), Sjis("ｱﾞ"), false,
         {Sjis("ﾞ")}},
        {"half-width punctuation", Sjis("「ー」"), Sjis("｢ｰ｣"), false, {Sjis("｢ｰ｣")}},
        {"hiragana is not katakana by default", Sjis("あ"), Sjis("ア"), false, {}},
        {"kana option: hiragana finds katakana", Sjis("かな"), Sjis("カナ"), true,
         {Sjis("カナ")}},
        {"kana option: katakana finds hiragana", Sjis("ｶﾞ"), Sjis("が"), true, {Sjis("が")}},
        {"kana option: iteration marks", Sjis("ゝ"), Sjis("ヽ"), true, {Sjis("ヽ")}},
        {"second byte 0x5C is no backslash", "\\", hyou + so, false, {}},
        {"a backslash of its own", "\\", hyou + "\\" + so, false, {"\\"}},
        {"a full-width backslash is one", Sjis("＼"), "a\\", false, {"\\"}},
        {"second byte 0x40 is no @", "@", xa + "@", false, {"@"}},
        {"a pattern that ends in a lead byte's pair", so, hyou + so, false, {so}},
        {"a lead byte takes the byte after it", "\t", "\x81\t", false, {}},
        {"a lone lead byte at the end", "\x81", "a\x81", false, {"\x81"}},
        {"one character under two codes", Sjis("≒"), "a" + nearly, false, {nearly}},
        {"matches do not overlap", "aa", "aaaaa", false, {"aa", "aa"}},
        {"at the start and the end of the line", "ab", "ab-ab", false, {"ab", "ab"}},
        {"an empty pattern matches nothing", "", "abc", false, {}},
        {"a pattern with a line break matches nothing", "a\r\nb", "a", false, {}},
    };
    for (const Rule& rule : rules) {
        Document doc;
        AddHeading(doc, rule.line, {rule.line});
        DocumentSearch search;
        search.Run(doc, rule.pattern, rule.kana);
        EXPECT_EQ(Found(doc, search), rule.found) << rule.what;
    }
}

TEST(FindRules, AMatchNeverSpansALineBreak) {
    Document doc;
    AddHeading(doc, "ab", {"ab", "cd", "ab"});
    AddHeading(doc, "ef", {"ef"});
    DocumentSearch search;
    EXPECT_TRUE(search.Run(doc, "bc", false).empty());
    EXPECT_TRUE(search.Run(doc, "be", false).empty()); // the end of one note and the next
    // Lines of a note are found in their own line, the last one included.
    const std::vector<FindMatch> matches = search.Run(doc, "b", false);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0], (FindMatch{1, 0, 1, 1}));
    EXPECT_EQ(matches[1], (FindMatch{1, 2, 1, 1}));
}

TEST(FindDocument, CaptionsCountOnlyWhereTheyDifferFromTheFirstLine) {
    Document doc;
    AddHeading(doc, " ", {});                       // a new heading's blank caption
    AddHeading(doc, "plan", {"plan", "plan b"});    // the caption is the first line
    AddHeading(doc, "plan x", {"other plan"});      // imported: caption and note differ
    AddHeading(doc, "plan y", {});                  // a caption without a note
    DocumentSearch search;

    // A space: in "plan b", "plan x", "other plan" and "plan y", never in heading 1's " ".
    std::vector<std::int32_t> items;
    for (const FindMatch& m : search.Run(doc, " ", false))
        items.push_back(m.item);
    EXPECT_EQ(items, (std::vector<std::int32_t>{2, 3, 3, 4}));

    const std::vector<FindMatch> plan = search.Run(doc, "plan", false);
    // In outline order, a heading's caption before its lines, although the
    // lines of headings 2 and 3 follow each other in the store and are searched
    // in one piece.
    ASSERT_EQ(plan.size(), 5u);
    EXPECT_EQ(plan[0], (FindMatch{2, 0, 0, 4}));
    EXPECT_EQ(plan[1], (FindMatch{2, 1, 0, 4}));
    EXPECT_EQ(plan[2], (FindMatch{3, FindMatch::CaptionLine, 0, 4}));
    EXPECT_EQ(plan[3], (FindMatch{3, 0, 6, 4}));
    EXPECT_EQ(plan[4], (FindMatch{4, FindMatch::CaptionLine, 0, 4}));
    EXPECT_EQ(search.Line(doc, plan[2]), "plan x");

    // A caption changed after a search counts at the next one.
    doc.olTree.Items(2).SetText("planned");
    const std::vector<FindMatch> again = search.Run(doc, "planned", false);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], (FindMatch{2, FindMatch::CaptionLine, 0, 7}));
}

TEST(FindDocument, ThePendingNoteIsSearchedInPlaceOfTheStoredOne) {
    Document doc;
    AddHeading(doc, "alpha", {"alpha", "stored"});
    AddHeading(doc, "beta", {"beta"});
    PendingNote pending{1, "alpha\r\ntyped but not committed\r\n"};
    DocumentSearch search;

    EXPECT_TRUE(search.Run(doc, "stored", false, &pending).empty());
    const std::vector<FindMatch> typed = search.Run(doc, "committed", false, &pending);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0], (FindMatch{1, 1, 14, 9}));
    EXPECT_EQ(search.Line(doc, typed[0]), "typed but not committed");

    // The caption of the edited note goes at the next commit: only its text counts.
    PendingNote renamed{1, "gamma\r\n"};
    EXPECT_TRUE(search.Run(doc, "alpha", false, &renamed).empty());
    EXPECT_EQ(search.Run(doc, "gamma", false, &renamed).size(), 1u);
    // Without the pending note the store is searched again.
    EXPECT_EQ(search.Run(doc, "stored", false).size(), 1u);
}

TEST(FindDocument, FollowsOutlineOrderAndTheStoreAsItChanges) {
    Document doc;
    const std::int32_t a = AddHeading(doc, "a find", {"a find"});
    AddHeading(doc, "b", {"b"});
    AddHeading(doc, "c find", {"c find"});
    doc.olTree.Items(3).ChangeLevelBy(1); // c becomes b's child: order a, b, c
    // A commit of b's note appends its lines at the end of the store.
    NoteRange& b = doc.RangeOf(2);
    b.Start = static_cast<std::int16_t>(doc.NoteStore->Count());
    b.Count = 2;
    doc.NoteStore->Add("b");
    doc.NoteStore->Add("b find");
    DocumentSearch search;
    const std::vector<FindMatch> first = search.Run(doc, "FIND", false);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].item, a);
    EXPECT_EQ(first[1].item, 2);
    EXPECT_EQ(first[1].line, 1);
    EXPECT_EQ(first[2].item, 3);

    // Lines appended after a search are found by the next one; a compaction
    // rebuilds the store and the search follows it.
    NoteRange& c = doc.RangeOf(3);
    c.Start = static_cast<std::int16_t>(doc.NoteStore->Count());
    c.Count = 1;
    doc.NoteStore->Add("c only");
    doc.olTree.Items(3).SetText("c only"); // as the commit sets it
    EXPECT_EQ(search.Run(doc, "find", false).size(), 2u);
    doc.CompactStore();
    doc.NoteStore->Add("stale find"); // no heading's line
    EXPECT_EQ(search.Run(doc, "find", false).size(), 2u);
    EXPECT_EQ(search.Run(doc, "only", false).size(), 1u);
}

} // namespace
