// What other tools write and read: Markdown from elsewhere through a document
// and back to the same CommonMark tree, the files pandoc wrote (committed in
// tests/fixtures/pandoc, so no pandoc is needed), and OPML as other outliners
// write it.

#include "document_test_support.h"

#include "cli/doc_set.h"
#include "cli/formats.h"
#include "platform/cp932.h"

#include <cmark.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <memory>
#include <random>

using namespace moriso;
using namespace moriso::doc;
using namespace moriso::testing;

namespace {

const Format& Markdown() {
    return *FormatNamed("markdown");
}

const Format& Opml() {
    return *FormatNamed("opml");
}

std::string Fixture(const std::string& name) {
    return ReadBytes(std::string(MORISO_SOURCE_DIR) + "/tests/fixtures/" + name);
}

struct CmarkDeleter {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};

// The CommonMark tree of `markdown` as the library renders it in XML, without
// source positions and with adjacent text joined.
std::string Tree(const std::string& markdown) {
    std::unique_ptr<cmark_node, CmarkDeleter> document(
        cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT));
    cmark_consolidate_text_nodes(document.get());
    char* xml = cmark_render_xml(document.get(), CMARK_OPT_DEFAULT);
    std::string out(xml);
    std::free(xml);
    return out;
}

// How many nodes of each kind the tree of `markdown` holds.
std::map<std::string, int> Structure(const std::string& markdown) {
    std::unique_ptr<cmark_node, CmarkDeleter> document(
        cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT));
    std::map<std::string, int> counts;
    cmark_iter* iter = cmark_iter_new(document.get());
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;)
        if (event == CMARK_EVENT_ENTER)
            ++counts[cmark_node_get_type_string(cmark_iter_get_node(iter))];
    cmark_iter_free(iter);
    return counts;
}

// Markdown read into a document (as code page 932, through the set's files) and
// written again, with what either way reported.
std::string ThroughDocument(const std::string& markdown, std::vector<Notice>& notices) {
    ScratchFolder folder;
    const std::string base = folder / "md";
    WriteDocumentSet(SystemFileSystem(), ImportHeadings(Markdown().Read(markdown), notices), base);
    return Markdown().Write(ReadDocumentSet(SystemFileSystem(), base), notices);
}

std::string Describe(const std::vector<Notice>& notices) {
    std::string out;
    for (const Notice& n : notices)
        out += doc::Describe(n) + "\n";
    return out;
}

// Blocks of Markdown as people write it: headings of both kinds, markup,
// escapes and references, lists, quotes, code, HTML, references to links.
const std::vector<std::string> Blocks = {
    "本文の行。\n**太字** と [リンク](http://example.com) と `code`。",
    "行末の空白で改行  \n次の行",
    "\\# エスケープした見出し\n&#35; 参照の見出し\na &amp; b",
    "&#61;==\n\\---",
    "- 項目\n- 項目二\n  - 入れ子\n\n    続きの段落",
    "1. 一\n2. 二\n\n-   pandoc の形",
    "> 引用\n> # 引用の中の見出し\n遅れた行",
    "```sh\n# コメント\n\n&#35; 参照\n```",
    "    インデント\n    # コード",
    "~~~\n~~~",
    "<div>\n<b>HTML</b>\n</div>",
    "<!-- 注\n# 注の中\n-->",
    "***",
    "[r]: http://r.example\n\n[r] を見る",
    "段落\n\\===",
    "* [ ] todo\n\n+ plus",
    "| a | b |\n|---|---|\n| 1 | 2 |",
    "<https://example.org> と <span>インライン</span>",
};
// A heading at `level`, ATX or (for levels 1 and 2) setext, with markup,
// escapes, references, closing "#"s or no text.
std::string RandomHeading(std::mt19937& rng, int level) {
    static const std::vector<std::string> texts = {
        "見出し *強調*", "`コード` [リンク](u)", "C# \\#", "&#32;先頭の空白", "a &amp; b",
        "閉じる ###", "", "**T**"};
    const std::string text =
        texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(rng)];
    if (level <= 2 && !text.empty() && std::uniform_int_distribution<int>(0, 2)(rng) == 0)
        return text + (level == 1 ? "\n===" : "\n---");
    return std::string(static_cast<std::size_t>(level), '#') + (text.empty() ? "" : " " + text);
}

TEST(MarkdownRoundTrip, MarkdownFromElsewhereComesBackToTheSameTree) {
    // What Markdown can say is kept; the limits are elsewhere: text before the
    // first heading (which becomes a heading) and setext headings of more than
    // one line (joined into one).
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        const auto pick = [&](const std::vector<std::string>& from) {
            return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
        };
        int level = 1;
        std::string markdown = RandomHeading(rng, level) + "\n";
        const int blocks = std::uniform_int_distribution<int>(1, 12)(rng);
        for (int i = 0; i < blocks; ++i) {
            const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
            // A heading right under a paragraph, or after a blank line or two.
            markdown += kind == 0 ? "" : kind == 1 ? "\n" : "\n\n";
            if (kind == 3)
                level = std::uniform_int_distribution<int>(1, std::min(level + 1, 9))(rng);
            markdown += (kind == 3 ? RandomHeading(rng, level) : pick(Blocks)) + "\n";
        }
        std::vector<Notice> notices;
        const std::string back = ThroughDocument(markdown, notices);
        EXPECT_TRUE(notices.empty()) << seed << "\n" << Describe(notices);
        ASSERT_EQ(Tree(back), Tree(markdown)) << seed << "\n" << markdown << "\n----\n" << back;
    }
}

TEST(PandocFixtures, MarkdownKeepsItsStructureThroughADocument) {
    // Lists, quotes, code blocks, links, inline code and HTML, counted and then
    // compared as the whole tree.
    for (const std::string name : {"pandoc/notes.md", "pandoc/readme.md"}) {
        SCOPED_TRACE(name);
        // The README's three characters outside code page 932 become "?", reported.
        const std::string markdown = cp932::ToUtf8(cp932::FromUtf8(Fixture(name)));
        std::vector<Notice> notices;
        const std::string back = ThroughDocument(Fixture(name), notices);
        EXPECT_EQ(notices.size(), name == "pandoc/readme.md" ? 3u : 0u) << Describe(notices);
        const std::map<std::string, int> before = Structure(markdown);
        // The README has no lists or quotes.
        for (const std::string kind : {"list", "block_quote", "code_block", "link", "code"}) {
            if (name != "pandoc/readme.md" || (kind != "list" && kind != "block_quote")) {
                EXPECT_GT(before.contains(kind) ? before.at(kind) : 0, 0) << kind;
            }
        }
        EXPECT_EQ(Structure(back), before);
        EXPECT_EQ(Tree(back), Tree(markdown));
    }
    // The Japanese notes as pandoc wrote them: the headings, with their bodies as
    // written.
    std::vector<Notice> notices;
    const std::vector<SourceHeading> read = Markdown().Read(Fixture("pandoc/notes.md"));
    ASSERT_EQ(read.size(), 7u);
    EXPECT_EQ(read[2].caption.text, "費用 & **予算**");
    ASSERT_GE(read[1].note.size(), 4u);
    EXPECT_EQ(read[1].note[1].text, "-   着替え 3 日分");
    EXPECT_EQ(read[1].note[3].text, "    -   予備のケーブル");
}

// An <outline>'s attributes, in document order.
std::vector<std::map<std::string, std::string>> Outlines(const std::string& opml) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_buffer(opml.data(), opml.size()));
    std::vector<std::map<std::string, std::string>> out;
    for (const pugi::xpath_node& node : document.select_nodes("//outline")) {
        std::map<std::string, std::string> attributes;
        for (const pugi::xml_attribute& a : node.node().attributes())
            attributes[a.name()] = a.value();
        out.push_back(attributes);
    }
    return out;
}

TEST(PandocFixtures, OpmlTextIsReadAsHtmlAndTheNotesComeBackAsPandocWroteThem) {
    const std::string opml = Fixture("pandoc/notes.opml");
    std::vector<Notice> notices;
    const DocOutline doc = ImportHeadings(Opml().Read(opml), notices);
    std::vector<std::pair<int, std::string>> captions;
    for (const DocHeading& h : doc.headings)
        captions.emplace_back(h.level, cp932::ToUtf8(h.caption));
    EXPECT_EQ(captions, (std::vector<std::pair<int, std::string>>{{1, "旅行の計画"},
                                                                    {2, "持ち物"},
                                                                    {2, "費用 & 予算"},
                                                                    {2, "日程"},
                                                                    {3, "一日目"},
                                                                    {3, "二日目"},
                                                                    {1, "買い物リスト"}}));
    // The one caption pandoc wrote as HTML, each change said.
    EXPECT_EQ(Describe(notices),
              "heading 3, caption: \"text\" read as HTML, as the format allows: &amp; as \"&\", "
              "<strong> dropped, </strong> dropped\n");
    // Each note is its caption, then pandoc's note as written.
    EXPECT_EQ(cp932::ToUtf8(doc.headings[1].note[0]), "持ち物");
    EXPECT_EQ(cp932::ToUtf8(doc.headings[1].note[1]), "-   着替え 3 日分");
    EXPECT_EQ(cp932::ToUtf8(doc.headings[3].note.front()), "日程");
    EXPECT_EQ(doc.headings[3].note.size(), 1u);

    // Written again: pandoc's "text" and "_note" where the text was plain, and the
    // caption as Moriso holds it where it was HTML, marked as plain text.
    const std::string again = Opml().Write(doc, notices);
    const auto theirs = Outlines(opml);
    const auto ours = Outlines(again);
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(i);
        if (i == 2) {
            EXPECT_EQ(ours[i].at("text"), "費用 & 予算");
            EXPECT_FALSE(ours[i].contains("_morisoRaw"));
        } else {
            EXPECT_EQ(ours[i].at("text"), theirs[i].at("text"));
        }
        EXPECT_EQ(ours[i].contains("_note") ? ours[i].at("_note") : "",
                  theirs[i].contains("_note") ? theirs[i].at("_note") : "");
        for (const auto& [name, value] : ours[i])
            EXPECT_TRUE(name == "text" || name == "_note") << name;
    }

    // As Markdown, the notes keep the structure pandoc gave them in its own
    // Markdown of the same text (the table and the HTML block aside, which its
    // OPML does not carry, and the caption's emphasis, which HTML gave and the
    // import dropped).
    const std::map<std::string, int> fromOpml = Structure(Markdown().Write(doc, notices));
    const std::map<std::string, int> pandocs = Structure(Fixture("pandoc/notes.md"));
    for (const char* kind : {"heading", "list", "item", "block_quote", "code_block", "link", "code",
                             "emph"}) {
        EXPECT_EQ(fromOpml.contains(kind) ? fromOpml.at(kind) : 0, pandocs.at(kind)) << kind;
    }
}

TEST(OtherOutliners, OpmlNotesAndHtmlTextAsTheToolsMeantThem) {
    const auto read = [](const std::string& outlines) {
        std::vector<Notice> notices;
        const DocOutline doc = ImportHeadings(
            Opml().Read("<opml version=\"2.0\"><body>" + outlines + "</body></opml>"), notices);
        std::vector<std::string> out;
        for (const DocHeading& h : doc.headings) {
            std::string line = cp932::ToUtf8(h.caption) + " |";
            for (const std::string& l : h.note)
                line += " [" + cp932::ToUtf8(l) + "]";
            out.push_back(line);
        }
        out.push_back(Describe(notices));
        return out;
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        // A note kept apart from the title; one that repeats it; none.
        {R"(<outline text="A" _note="b&#10;c"/>)", {"A | [A] [b] [c]", ""}},
        {R"(<outline text="A" _note="A&#10;b"/>)", {"A | [A] [b]", ""}},
        {R"(<outline text="A"/><outline text=" "/>)", {"A | [A]", "  |", ""}},
        // Moriso's own attributes.
        {R"(<outline text="A" _note="A&#10;b" _morisoNote="rest"/>)", {"A | [A] [A] [b]", ""}},
        {R"(<outline text="A" _note="x" _morisoNote="all"/><outline text="B" _morisoNote="all"/>)",
         {"A | [x]", "B |", ""}},
        {R"(<outline text="&lt;b&gt;" _morisoRaw="1"/>)", {"<b> | [<b>]", ""}},
        // HTML from other tools: what it shows; "<" before no letter is text.
        {R"(<outline text="&lt;a href=&quot;u&gt;v&quot;&gt;リンク&lt;/a&gt; &amp;amp;&#38;#x41;"/>)",
         {"リンク &A | [リンク &A]",
          "heading 1, caption: \"text\" read as HTML, as the format allows: <a href=\"u>v\"> "
          "dropped, </a> dropped, &amp; as \"&\", &#x41; as \"A\"\n"}},
        {R"(<outline text="a &lt; b &amp;c &lt;金曜&gt; &amp;unknown;"/>)",
         {"a < b &c <金曜> &unknown; | [a < b &c <金曜> &unknown;]", ""}},
        // Markup left open is text, and what closes after it is still found.
        {R"(<outline text="&lt;a '&lt;b&gt;x &lt;!--y--&gt;&lt;!--z &amp;w"/>)",
         {"<a 'x <!--z &w | [<a 'x <!--z &w]",
          "heading 1, caption: \"text\" read as HTML, as the format allows: <b> dropped, "
          "<!--y--> dropped\n"}},
        // A byte attribute that no longer matches its text (edited elsewhere) is left out.
        {R"(<outline text="≒" _morisoBytes="8790"/><outline text="x" _morisoBytes="8790"/>)",
         {"≒ | [≒]", "x | [x]",
          "heading 2, caption: _morisoBytes does not hold the bytes of \"text\" (was it edited "
          "elsewhere?); the text was taken\n"}},
    };
    for (const auto& [outlines, expected] : cases)
        EXPECT_EQ(read(outlines), expected) << outlines;

    // The two-form code comes back in the form the attribute gives.
    std::vector<Notice> notices;
    const DocOutline doc = ImportHeadings(
        Opml().Read(R"(<opml><body><outline text="≒" _morisoBytes="8790" _note="偆" )"
                    R"(_morisoLineBytes="1:ed5c"/></body></opml>)"),
        notices);
    EXPECT_EQ(doc.headings[0].caption, "\x87\x90");
    EXPECT_EQ(doc.headings[0].note, (std::vector<std::string>{"\x87\x90", "\xED\x5C"}));
}

TEST(OpmlWriter, WritesMorisosAttributesOnlyWhereTheTextCannotSayIt) {
    DocOutline doc;
    doc.headings = {
        {1, "A", {"A", "b"}},             // plain: text and the rest of the note
        {1, "A", {"A"}},                  // plain: no _note
        {1, " ", {}},                     // a new heading: nothing
        {1, "A", {"A", "A", "b"}},        // the rest begins with the caption
        {1, "A", {"A", ""}},              // the rest is one empty line
        {1, "A", {}},                     // an empty note under a caption
        {1, "A", {"x"}},                  // a caption that is not the first line
        {1, "<b>", {"<b>"}},              // would read as HTML
        {1, "\x87\x90", {"\x87\x90", "\xED\x5C"}}, // codes with two forms
    };
    std::vector<Notice> notices;
    const auto outlines = Outlines(Opml().Write(doc, notices));
    EXPECT_TRUE(notices.empty()) << Describe(notices);
    using Attributes = std::map<std::string, std::string>;
    EXPECT_EQ(outlines, (std::vector<Attributes>{
                            {{"text", "A"}, {"_note", "b"}},
                            {{"text", "A"}},
                            {{"text", " "}},
                            {{"text", "A"}, {"_note", "A\nb"}, {"_morisoNote", "rest"}},
                            {{"text", "A"}, {"_note", ""}, {"_morisoNote", "rest"}},
                            {{"text", "A"}, {"_morisoNote", "all"}},
                            {{"text", "A"}, {"_note", "x"}, {"_morisoNote", "all"}},
                            {{"text", "<b>"}, {"_morisoRaw", "1"}},
                            {{"text", "≒"},
                             {"_morisoBytes", "8790"},
                             {"_note", "偆"},
                             {"_morisoLineBytes", "1:ed5c"}},
                        }));
}

} // namespace
