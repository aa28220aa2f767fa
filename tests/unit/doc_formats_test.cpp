// moriso-doc's formats: random Japanese documents through each format and back
// to the same files, and files in the shapes other outliners write.

#include "document_test_support.h"

#include "files/file_names.h"

#include "cli/doc_set.h"
#include "cli/formats.h"
#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <random>

using namespace moriso;
using namespace moriso::doc;
using namespace moriso::testing;

namespace moriso::doc {

// A format by its name in the tests' names and messages.
void PrintTo(const Format* format, std::ostream* out) {
    *out << format->Name();
}

} // namespace moriso::doc

namespace {

// Characters of code page 932 that come back as the same bytes through Unicode:
// kana, kanji (IBM's extension too), full-width and half-width forms, NEC's
// specials, and ASCII that Markdown or XML would read as markup.
std::vector<std::string> CharacterPool() {
    const std::string sample = "あいうえおアイウエオ漢字見出本文髙﨑ＡＢ１２ｱｲｳ①Ⅰ㈱〜、。「」・　"
                               "#*_[]<>&`\\-+=~|!.()\"'019 \tabcXYZ";
    std::vector<std::string> pool;
    for (std::size_t i = 0; i < sample.size();) {
        std::size_t n = 1;
        const auto b = static_cast<unsigned char>(sample[i]);
        if (b >= 0xF0)
            n = 4;
        else if (b >= 0xE0)
            n = 3;
        else if (b >= 0xC0)
            n = 2;
        const std::string bytes = cp932::FromUtf8(sample.substr(i, n));
        if (bytes != "?" && cp932::FromUtf8(cp932::ToUtf8(bytes)) == bytes)
            pool.push_back(bytes);
        i += n;
    }
    return pool;
}

// Any two bytes of a double-byte range, most of which are no character.
std::string AnyDoubleByte(std::mt19937& rng) {
    int lead = std::uniform_int_distribution<int>(0x81, 0x9F + (0xFC - 0xE0 + 1))(rng);
    if (lead > 0x9F)
        lead = lead - 0xA0 + 0xE0;
    return {static_cast<char>(lead),
            static_cast<char>(std::uniform_int_distribution<int>(0x40, 0xFC)(rng))};
}

std::string RandomLine(std::mt19937& rng, const std::vector<std::string>& pool, bool anyBytes) {
    const auto pick = [&] {
        return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng)];
    };
    std::string line;
    if (std::uniform_int_distribution<int>(0, 15)(rng) == 0) {
        // A line of the longest length, double-byte characters to its end.
        while (line.size() < 254)
            line += pool[std::uniform_int_distribution<std::size_t>(0, 15)(rng)];
        line.resize(254);
        line += std::string(1, 'x');
        return line;
    }
    const int chars = std::uniform_int_distribution<int>(0, 14)(rng);
    for (int i = 0; i < chars; ++i)
        line += anyBytes && std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? AnyDoubleByte(rng)
                                                                               : pick();
    return line;
}

// Lines that read as Markdown structure or as HTML, and references, whole.
const std::vector<std::string>& SpecialLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        for (const char* utf8 :
             {"<b>太字</b>", "a &amp; b", "&#35; 見出し", "# 見出し", "===", "---", "```",
              "~~~ x", "<!-- 注", "<pre>", "    コード", "- 項目", "1. 一", "> 引用", "\\# x",
              "a \\", " #", "&#32;x", "x&#32;", "&amp;#35; y", "[a](http://b)", "**強調**"})
            out.push_back(cp932::FromUtf8(utf8));
        return out;
    }();
    return lines;
}

// Codes that code page 932 writes two ways, in the form Unicode does not give
// back (NEC's row 13 and its selection of IBM's extensions), and control
// characters.
const std::vector<std::string>& TwoFormCodes() {
    static const std::vector<std::string> codes = {
        "\x87\x90", "\x87\x91", "\x87\x9A", "\xED\x5C", "\xED\x40", "\xEE\xEF",
        "\xEE\xF9", "\x01",     "\x1F",     "\x7F"};
    return codes;
}

// Headings as the window makes them: the caption is the note's first line, or
// one space for an empty note; some lines are whole Markdown structures. No
// note is one empty line alone (Markdown gives that back as an empty note).
// With `anyBytes`, also what only JSON and OPML carry: byte pairs that are no
// characters, codes with two forms and control characters, captions that are
// not their note's first line (as in sets edited by hand), empty notes under
// captions, notes that repeat their caption ([A, A, b]) or end in an empty line
// after it ([A, ""]), and a blank caption as a note's one line.
DocOutline RandomDocument(std::mt19937& rng, bool anyBytes) {
    static const std::vector<std::string> pool = CharacterPool();
    const auto one = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng) == 0; };
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    };
    const auto line = [&] {
        if (one(6))
            return pick(SpecialLines());
        std::string text = RandomLine(rng, pool, anyBytes);
        if (anyBytes && one(4) && text.size() < 250)
            text = one(2) ? pick(TwoFormCodes()) + text : text + pick(TwoFormCodes());
        return text;
    };
    DocOutline doc;
    const int headings = std::uniform_int_distribution<int>(1, 60)(rng);
    int level = 1;
    for (int i = 0; i < headings; ++i) {
        if (i > 0)
            level = std::uniform_int_distribution<int>(1, level + 1)(rng);
        DocHeading h{level, " ", {}};
        const int lines = std::uniform_int_distribution<int>(0, 5)(rng);
        for (int j = 0; j < lines; ++j)
            h.note.push_back(line());
        if (h.note.size() == 1 && h.note[0].empty())
            h.note.clear();
        if (!h.note.empty())
            h.caption = h.note[0];
        if (anyBytes) {
            switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
            case 0:
                h.caption = line();
                break;
            case 1:
                h.note.clear();
                h.caption = line();
                break;
            case 2:
                h.note = {h.caption, h.caption, line()};
                break;
            case 3:
                h.note = {h.caption, ""};
                break;
            case 4:
                h.caption = " ";
                h.note = {" "};
                break;
            default:
                break;
            }
        }
        doc.headings.push_back(h);
    }
    return doc;
}

std::string Describe(const std::vector<Notice>& notices) {
    std::string out;
    for (const Notice& n : notices)
        out += doc::Describe(n) + "\n";
    return out;
}

const Format& Json() {
    return *FormatNamed("json");
}

const Format& Markdown() {
    return *FormatNamed("markdown");
}

// The first heading where `back` differs from `doc`, both ways readable.
std::string FirstDifference(const DocOutline& doc, const DocOutline& back) {
    const auto show = [](const DocHeading& h) {
        std::string out = std::to_string(h.level) + " [" + cp932::ToUtf8(h.caption) + "] " +
                          Hex(h.caption) + " {";
        for (const std::string& line : h.note)
            out += "[" + cp932::ToUtf8(line) + "] " + Hex(line) + ", ";
        return out + "}";
    };
    for (std::size_t i = 0; i < std::max(doc.headings.size(), back.headings.size()); ++i) {
        if (i >= doc.headings.size() || i >= back.headings.size())
            return "heading counts " + std::to_string(doc.headings.size()) + " and " +
                   std::to_string(back.headings.size());
        if (!(doc.headings[i] == back.headings[i]))
            return "heading " + std::to_string(i + 1) + ":\n  " + show(doc.headings[i]) +
                   "\n  " + show(back.headings[i]);
    }
    return "none";
}

class FormatRoundTrip : public ::testing::TestWithParam<const Format*> {};

TEST_P(FormatRoundTrip, RandomJapaneseDocumentsComeBackAsTheSameFiles) {
    ScratchFolder folder;
    const std::string original = folder / "元";
    const std::string copy = folder / "写";
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        WriteDocumentSet(SystemFileSystem(), RandomDocument(rng, GetParam() != &Markdown()),
                         original);
        const DocOutline read = ReadDocumentSet(SystemFileSystem(), original);

        std::vector<Notice> notices;
        const std::string text = GetParam()->Write(read, notices);
        EXPECT_TRUE(notices.empty()) << seed << "\n" << Describe(notices);
        const DocOutline back = ImportHeadings(GetParam()->Read(text), notices);
        EXPECT_TRUE(notices.empty()) << seed << "\n" << Describe(notices);
        WriteDocumentSet(SystemFileSystem(), back, copy);
        ASSERT_EQ(ReadSet(copy), ReadSet(original))
            << seed << "\n" << FirstDifference(read, back) << "\n" << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatRoundTrip,
                         ::testing::ValuesIn(Formats().begin(), Formats().end()),
                         [](const auto& info) { return std::string(info.param->Title()); });

TEST(JsonRoundTrip, AnyBytesAndCaptionsThatAreNotTheFirstLineComeBack) {
    // Bytes that are no character of code page 932 and headings the window would
    // not make (a caption that is not its note's first line, a caption over an
    // empty note) travel in the hex fields.
    ScratchFolder folder;
    const std::string original = folder / "元";
    const std::string copy = folder / "写";
    DocOutline doc;
    doc.headings = {{1, "\x85\x40\xA0", {"\xFD\xFE", "\x81"}},
                    {2, "caption", {"first", ""}},
                    {2, "\xFC\xFC", {}},
                    {1, "", {""}}};
    WriteDocumentSet(SystemFileSystem(), doc, original);
    std::vector<Notice> notices;
    WriteDocumentSet(SystemFileSystem(),
                     ImportHeadings(Json().Read(Json().Write(
                                        ReadDocumentSet(SystemFileSystem(), original), notices)),
                                    notices),
                     copy);
    EXPECT_TRUE(notices.empty()) << Describe(notices);
    EXPECT_EQ(ReadSet(copy), ReadSet(original));
}

TEST(MarkdownWriter, EscapesOnlyWhatWouldChangeTheOutline) {
    // Each note (after its caption line "h") and the body written for it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        // Markdown source stays as it is.
        {{"*a* [b](c) `d`", "- e", "1. f", "> g", "    code", " lead", "trail\t", "<b>"},
         "*a* [b](c) `d`\n- e\n1. f\n> g\n    code\n lead\ntrail\t\n<b>\n"},
        {{"\\# kept", "a\\", "", "===", "", "---"}, "\\# kept\na\\\n\n===\n\n---\n"},
        // Lines that would be headings or underlines.
        {{"# a", "  ## b", "text", "===", "more", "-"},
         "&#35; a\n  &#35;# b\ntext\n&#61;==\nmore\n&#45;\n"},
        // Headings inside quotes and lists are no headings of the outline.
        {{"> # q", "- # l"}, "> # q\n- # l\n"},
        // A fence or HTML block left open would swallow the next heading; closed
        // ones stay.
        {{"```", "# in code"}, "&#96;``\n&#35; in code\n"},
        {{"```", "# in code", "```"}, "```\n# in code\n```\n"},
        {{"<!-- open", "# x"}, "&#60;!-- open\n&#35; x\n"},
        {{"<pre>", "a", "</pre>"}, "<pre>\na\n</pre>\n"},
        // One inside the other, each left open.
        {{"```", "~~~", "<!--", "<?", "# x"}, "&#96;``\n&#126;~~\n&#60;!--\n&#60;?\n&#35; x\n"},
        // What already looks like an escape gets one backslash more.
        {{"&#35; a", "\\&#61;=", "```", "&#35; in code", "```"},
         "\\&#35; a\n\\\\&#61;=\n```\n&#35; in code\n```\n"},
    };
    for (const auto& [lines, body] : cases) {
        DocOutline doc;
        doc.headings.push_back({1, "h", {"h"}});
        for (const std::string& line : lines)
            doc.headings[0].note.push_back(line);
        doc.headings.push_back({2, "next", {"next"}});
        std::vector<Notice> notices;
        const std::string md = Markdown().Write(doc, notices);
        EXPECT_EQ(md, "# h\n\n" + body + "\n## next\n\n") << lines.front();
        EXPECT_TRUE(notices.empty()) << Describe(notices);
        const std::vector<SourceHeading> back = Markdown().Read(md);
        ASSERT_EQ(back.size(), 2u) << md;
        std::vector<std::string> note;
        for (const SourceText& line : back[0].note)
            note.push_back(line.text);
        EXPECT_EQ(note, doc.headings[0].note) << md;
    }

    // A note that opens block after block inside the one before, each left open,
    // past what the writer escapes: written, and reported as not reading back.
    {
        DocOutline doc;
        doc.headings = {{1, "h", {"h"}}, {1, "next", {"next"}}};
        for (int i = 0; i < 200; ++i)
            doc.headings[0].note.push_back("<!-- " + std::to_string(i));
        std::vector<Notice> notices;
        Markdown().Write(doc, notices);
        EXPECT_EQ(Describe(notices),
                  "heading 1, line 2: the note's Markdown does not read back line for line\n");
    }

    // Captions: blanks at the ends, a line break and closing "#"s; what looks like
    // those escapes gets "amp;" more. Markup stays.
    for (const auto& [caption, written] : std::vector<std::pair<std::string, std::string>>{
             {"**T** [l](u)", "**T** [l](u)"},
             {" a\t", "&#32;a&#9;"},
             {"a\nb", "a&#10;b"},
             {"C# #", "C# &#35;"},
             {"##", "&#35;#"},
             {"x\\ ", "x\\&#32;"},
             {"&#32;a &#35;", "&amp;#32;a &amp;#35;"},
             {"&amp;#10;", "&amp;amp;#10;"},
             {"a &amp; b", "a &amp; b"},
         }) {
        DocOutline doc;
        doc.headings = {{1, caption, {caption}}};
        for (int level = 2; level <= 8; ++level)
            doc.headings.push_back({level, "L", {"L"}});
        std::vector<Notice> notices;
        const std::string md = Markdown().Write(doc, notices);
        EXPECT_EQ(md.substr(0, md.find('\n')), "# " + written);
        EXPECT_NE(md.find("###### L\n\n<!-- level 7 -->\n###### L\n"), std::string::npos) << md;
        const std::vector<SourceHeading> back = Markdown().Read(md);
        ASSERT_EQ(back.size(), doc.headings.size());
        EXPECT_EQ(back[0].caption.text, caption);
        EXPECT_EQ(back.back().level, 8);
    }
}

TEST(MarkdownRoundTrip, LinesThatBeginLikeMarkdownStructureComeBackUnchanged) {
    // Each start as a caption, as a note's first line below the heading, as a
    // line after a line of text (where "===" and "---" would make the text a
    // heading and a lazy line would join it) and as the note's last line; alone,
    // and followed by inline markup and a trailing space, whose escapes a block
    // kept as written would bring back.
    const std::vector<std::string> starts = {
        "1) a",       "1. a",  "12) a",    "1.",        "+ a",       "+",        "- a",
        "-",          "* a",   "*",        "> a",       ">",         "    code", "\tcode",
        "  - a",      "```",   "```sh",    "~~~",       "~~~ x",     "<div>",    "<div class=a>",
        "<!-- c -->", "<pre>", "***",      "---",       "===",       "___",      "- - -",
        "# a",        "#",     "###### a", "####### a", "| a | b |", "[a]: /u",  "<https://a>",
        "- [ ] a",    "\\* a", "&amp;",    "a  ",       " # a",      "=",        "-- a"};
    ScratchFolder folder;
    const std::string original = folder / "元";
    const std::string copy = folder / "写";
    const Format& markdown = Markdown();
    for (const std::string& start : starts) {
        for (const std::string& line : {start, start + " *m* `c` _u_ \\ &amp; <b> "}) {
            SCOPED_TRACE(line);
            DocOutline doc;
            // The outline file cannot begin a caption with a TAB.
            if (line.front() != '\t')
                doc.headings.push_back({1, line, {line, "text"}});
            doc.headings.push_back({1, "h", {"h", line, "text", line, "more", line}});
            doc.headings.push_back({2, "h", {"h", line}});
            WriteDocumentSet(SystemFileSystem(), doc, original);

            std::vector<Notice> notices;
            const std::string text =
                markdown.Write(ReadDocumentSet(SystemFileSystem(), original), notices);
            WriteDocumentSet(SystemFileSystem(), ImportHeadings(markdown.Read(text), notices),
                             copy);
            EXPECT_TRUE(notices.empty()) << Describe(notices);
            EXPECT_EQ(ReadSet(copy), ReadSet(original)) << text;
        }
    }
}

TEST(JsonImport, RefusesLevelsOutsideOneTo256AsTheyAreWritten) {
    // Beyond 32 bits, beyond 64 bits (which the parser holds only as floating
    // point), negative ones: each named as the input writes it.
    for (const std::string level :
         {"0", "257", "-1", "2147483648", "4294967297", "-2147483649", "9223372036854775808",
          "18446744073709551615", "18446744073709551616", "-9223372036854775809",
          "123456789012345678901234567890", "-123456789012345678901234567890"}) {
        const std::string text = R"({"headings": [{"level": 1}, {"level": )" + level + "}]}";
        std::vector<Notice> notices;
        try {
            ImportHeadings(Json().Read(text), notices);
            ADD_FAILURE() << level << " was taken";
        } catch (const ImportError& e) {
            EXPECT_EQ(std::string(e.what()), "heading 2: level " + level + " is outside 1 to 256");
        }
    }
    for (const std::string level : {"1.5", "2.0", "1e2", "\"1\"", "null"}) {
        const std::string text = R"({"headings": [{"level": 1}, {"level": )" + level + "}]}";
        try {
            Json().Read(text);
            ADD_FAILURE() << level << " was taken";
        } catch (const ImportError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "heading 2: \"level\" is missing or not a whole number");
        }
    }
    // The last of repeated keys counts, as for every other field.
    EXPECT_THROW(Json().Read(R"({"headings": [{"level": 1}, {"level": 1, "level": 1e30}]})"),
                 ImportError);
    EXPECT_EQ(Json().Read(R"({"headings": [{"level": 1e30, "level": 1}]})").front().level, 1);

    // Every level from 1 to 256 is taken.
    std::string deep = R"({"headings": [)";
    for (int level = 1; level <= MaxLevel; ++level)
        deep +=
            (level > 1 ? ", " : "") + std::string(R"({"level": )") + std::to_string(level) + "}";
    std::vector<Notice> notices;
    const DocOutline doc = ImportHeadings(Json().Read(deep + "]}"), notices);
    ASSERT_EQ(doc.headings.size(), std::size_t{MaxLevel});
    EXPECT_EQ(doc.headings.back().level, MaxLevel);
}

TEST(JsonImport, NulAndCtrlZInCaptionsAndNotesBecomeQuestionMarksEachReported) {
    // As text and as hex bytes; in the order they stand, whichever comes first.
    const std::string json =
        R"({"headings": [{"level": 1, "caption": "a\u0000b\u001a", "note": ["a\u0000b\u001a", "x\u001a\u0000y", ""]},
                         {"level": 2, "caption_hex": "1a00", "note_hex": ["00", "611a62"]}]})";
    std::vector<Notice> notices;
    const DocOutline doc = ImportHeadings(Json().Read(json), notices);
    EXPECT_EQ(doc.headings, (std::vector<DocHeading>{{1, "a?b?", {"a?b?", "x??y", ""}},
                                                     {2, "??", {"?", "a?b"}}}));
    EXPECT_EQ(Describe(notices), "heading 1, caption: NUL became \"?\"\n"
                                 "heading 1, caption: Ctrl+Z became \"?\"\n"
                                 "heading 1, line 1: NUL became \"?\"\n"
                                 "heading 1, line 1: Ctrl+Z became \"?\"\n"
                                 "heading 1, line 2: Ctrl+Z became \"?\"\n"
                                 "heading 1, line 2: NUL became \"?\"\n"
                                 "heading 2, caption: Ctrl+Z became \"?\"\n"
                                 "heading 2, caption: NUL became \"?\"\n"
                                 "heading 2, line 1: NUL became \"?\"\n"
                                 "heading 2, line 2: Ctrl+Z became \"?\"\n");
}

TEST(FormatList, NamesAndExtensionsPickOneFormatEach) {
    // No two formats share a name or an extension.
    for (const Format* format : Formats()) {
        EXPECT_EQ(FormatNamed(format->Name()), format);
        for (const std::string_view extension : format->Extensions())
            EXPECT_EQ(FormatOfFile("notes" + std::string(extension)), format) << extension;
    }
    EXPECT_EQ(FormatNamed("JSON"), nullptr);
    EXPECT_EQ(FormatNamed("md"), nullptr);
    const struct {
        std::string path;
        const Format* format;
    } files[] = {
        {"a.json", &Json()},
        {"dir/A.JSON", &Json()},
        {"v1.2.md", &Markdown()},
        {"~/notes.MarkDown", &Markdown()},
        {"x.opml", FormatNamed("opml")},
        {"x.json.bak", nullptr},
        {"json", nullptr},
        {".md", nullptr},
        {"dir/.md", nullptr},
        {"my.md/notes", nullptr},
        {"-", nullptr},
        {"", nullptr},
    };
    for (const auto& f : files)
        EXPECT_EQ(FormatOfFile(f.path), f.format) << f.path;
}

// A fixture's headings as UTF-8: level, caption, note lines.
struct Expected {
    int level;
    std::string caption;
    std::vector<std::string> note;
    bool operator==(const Expected&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Expected& e) {
    os << "{" << e.level << " '" << e.caption << "' [";
    for (const auto& line : e.note)
        os << "'" << line << "' ";
    return os << "]}";
}

std::vector<Expected> ImportFixture(const std::string& format, const std::string& name) {
    const std::string text = ReadBytes(std::string(MORISO_SOURCE_DIR) + "/tests/fixtures/" + name);
    std::vector<Notice> notices;
    const DocOutline doc = ImportHeadings(FormatNamed(format)->Read(text), notices);
    EXPECT_TRUE(notices.empty()) << Describe(notices);
    std::vector<Expected> out;
    for (const DocHeading& h : doc.headings) {
        Expected e{h.level, cp932::ToUtf8(h.caption), {}};
        for (const std::string& line : h.note)
            e.note.push_back(cp932::ToUtf8(line));
        out.push_back(e);
    }
    return out;
}

TEST(OtherOutliners, OpmlWithoutNotesWithExtraAttributesAndNestedOutlines) {
    EXPECT_EQ(ImportFixture("opml", "workflowy_style.opml"),
              (std::vector<Expected>{
                  {1, "買い物", {"買い物"}},
                  {2, "牛乳", {"牛乳"}},
                  {2, "パン", {"パン"}},
                  // A note that does not begin with the text gets the text as its first line.
                  {1, "読書メモ", {"読書メモ", "第一章まで読んだ。", "続きは来週。"}},
              }));
    EXPECT_EQ(ImportFixture("opml", "dynalist_style.opml"),
              (std::vector<Expected>{
                  {1, "会議", {"会議", "議題:", "- 予算", "- 人員"}},
                  {2, "準備", {"準備", "資料を印刷"}},
                  {1, "  ", {"  "}},
                  {1, "締め切り <金曜>", {"締め切り <金曜>"}},
              }));
    EXPECT_EQ(ImportFixture("opml", "omnioutliner_style.opml"),
              (std::vector<Expected>{
                  {1, "京都", {"京都"}},
                  {2, "清水寺", {"清水寺"}},
                  {3, "朝早く行く", {"朝早く行く"}},
                  {1, "大阪", {"大阪"}},
              }));
    // Shift_JIS, as Japanese outliners wrote it: "表" and "予" end in the byte of "\".
    EXPECT_EQ(ImportFixture("opml", "shift_jis.opml"),
              (std::vector<Expected>{
                  {1, "予定表", {"予定表", "月曜は会議。①から③まで"}},
                  {2, "表示", {"表示"}},
              }));
}

TEST(OtherOutliners, MarkdownWithSetextHeadingsListsCodeAndQuotes) {
    EXPECT_EQ(
        ImportFixture("markdown", "notes.md"),
        (std::vector<Expected>{
            {1, "Moriso に移す前のメモ。", {"Moriso に移す前のメモ。"}},
            {1,
             "日記",
             {"日記", "今日は晴れ。", "*散歩* に行った。", "", "買うもの:", "", "- 牛乳",
              "- パン"}},
            {2, "技術メモ", {"技術メモ", "```sh", "# これは見出しではない", "make", "```"}},
            {3,
             "参考",
             {"参考", "[CommonMark](https://commonmark.org) を見る。", "", "> 引用の中の",
              "> # 見出しも見出しではない"}},
        }));
}

TEST(Import, WritesThroughTheAtomicSaveSoAFailureKeepsTheOldSet) {
    ScratchFolder folder;
    const std::string base = folder / "set";
    DocOutline old;
    old.headings = {{1, "old", {"old"}}};
    WriteDocumentSet(SystemFileSystem(), old, base);
    const SetBytes before = ReadSet(base);

    // The range file, the last one written, cannot be written.
    FaultFileSystem fs;
    fs.before = [](const FsCall& call) {
        return call.op == FsCall::Op::Write && call.path.find(".DAT.") != std::string::npos &&
                       EndsWith(call.path, TemporaryKind)
                   ? -ENOSPC
                   : 0;
    };
    std::vector<Notice> notices;
    const DocOutline imported = ImportHeadings(Markdown().Read("# new\n\n## deeper\n"), notices);
    EXPECT_ANY_THROW(WriteDocumentSet(fs, imported, base));
    EXPECT_GT(fs.Count(FsCall::Op::Write, ".DAT"), 0);
    EXPECT_EQ(ReadSet(base), before);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"set.DAT", "set.Trr", "set.Txt"}));
}

} // namespace

namespace {

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    out.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(ImportBounds, InputNestedAsDeepAsItLikesIsReadOrRefusedWithoutRecursion) {
    struct Case {
        const char* name;
        std::string_view format;
        std::string text;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"emphasis", "markdown",
         "# h\n\n" + std::string(120000, '*') + "a" + std::string(120000, '*') + "\n", false},
        {"images", "markdown",
         "# h\n\n" + Repeat("![", 100000) + "x" + Repeat("](u)", 100000) + "\n", false},
        {"links", "markdown", "# h\n\n" + Repeat("[", 100000) + "x" + Repeat("](u)", 100000),
         false},
        {"quotes", "markdown", "# h\n\n" + std::string(100000, '>') + " a\n", false},
        {"lists", "markdown", "# h\n\n" + Repeat("- ", 50000) + "a\n", false},
        {"arrays", "json", std::string(1000000, '[') + std::string(1000000, ']'), true},
        {"outlines", "opml",
         "<opml version=\"2.0\"><body>" + Repeat("<outline text=\"a\">", 200000) +
             Repeat("</outline>", 200000) + "</body></opml>",
         true},
    };
    for (const Case& c : cases) {
        std::vector<Notice> notices;
        try {
            const DocOutline doc = ImportHeadings(FormatNamed(c.format)->Read(c.text), notices);
            EXPECT_FALSE(c.refused) << c.name;
            ASSERT_EQ(doc.headings.size(), 1u) << c.name;
            EXPECT_EQ(doc.headings[0].caption, "h") << c.name;
            EXPECT_GT(doc.headings[0].note.size(), 1u) << c.name;
        } catch (const ImportError& e) {
            EXPECT_TRUE(c.refused) << c.name << ": " << e.what();
        }
    }
}

TEST(ImportReports, EveryCharacterDroppedOrChangedIsNamed) {
    const auto utf16le = [](const std::u16string& text) {
        std::string out = "\xFF\xFE";
        for (const char16_t u : text) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        }
        return out;
    };
    struct Case {
        const char* name;
        std::string_view format;
        std::string text;
        std::string caption; // of heading 1, as code page 932
        std::string said;    // a part of the notice of heading 1's caption
    };
    const std::string opml = "<opml version=\"2.0\"><body><outline text=\"";
    const std::string end = "\"/></body></opml>";
    const std::vector<Case> cases = {
        {"OPML &#0;", "opml", opml + "before&#0;after" + end, "before?after", "NUL"},
        {"OPML &#x0;", "opml", opml + "a&#x0;b" + end, "a?b", "NUL"},
        {"OPML reference to a surrogate", "opml", opml + "a&#xD800;b" + end, "a?b", "U+FFFD"},
        {"OPML in UTF-16, an unpaired surrogate", "opml",
         utf16le(u"<opml version=\"2.0\"><body><outline text=\"a\xD800"
                 u"b\"/></body></opml>"),
         "a?b", "U+FFFD"},
        {"OPML control character kept", "opml", opml + "a&#1;b" + end,
         "a\x01"
         "b",
         ""},
        {"JSON caption of leading TABs and no note", "json",
         R"({"headings": [{"level": 1, "caption": "\t\tx", "note": []}]})", "x", "TAB"},
        {"Markdown byte that is no UTF-8", "markdown",
         "# a\xFF"
         "b\n",
         "a?b", "0xff"},
    };
    for (const Case& c : cases) {
        std::vector<Notice> notices;
        const DocOutline doc = ImportHeadings(FormatNamed(c.format)->Read(c.text), notices);
        ASSERT_FALSE(doc.headings.empty()) << c.name;
        EXPECT_EQ(doc.headings[0].caption, c.caption) << c.name;
        if (c.said.empty()) {
            EXPECT_TRUE(notices.empty()) << c.name << ": " << Describe(notices[0]);
            continue;
        }
        const auto found = std::find_if(notices.begin(), notices.end(), [&](const Notice& n) {
            return n.heading == 1 && n.line == 0 && n.what.find(c.said) != std::string::npos;
        });
        EXPECT_NE(found, notices.end()) << c.name;
    }
    // A NUL byte is no XML at all.
    EXPECT_THROW(FormatNamed("opml")->Read(opml + std::string("a\0b", 3) + end), ImportError);
}

TEST(ImportReports, ManyChangesAreNamedByTheirFirstPlacesAndCounted) {
    std::string note;
    for (int i = 0; i < 200; ++i)
        note += "\xF0\x9F\x98\x80"; // U+1F600, not in code page 932
    std::vector<Notice> notices;
    ImportHeadings(
        FormatNamed("json")->Read(R"({"headings": [{"level": 1, "caption": "a", "note": ["a", ")" +
                                  note + R"("]}]})"),
        notices);
    ASSERT_EQ(notices.size(), MaxNoticePlaces + 1);
    EXPECT_EQ(Describe(notices[0]), "heading 1, line 2: U+1F600 \"\xF0\x9F\x98\x80\" is not in "
                                    "code page 932; it became \"?\"");
    EXPECT_EQ(Describe(notices.back()),
              "and " + std::to_string(200 - MaxNoticePlaces) + " more changes");
}

TEST(ImportBounds, WhatCannotFitIsRefusedBeforeItIsConverted) {
    // Four bytes of UTF-8 are at least one of code page 932: a line of 16368 *
    // 1020 bytes needs more lines than a document holds, whatever it converts to.
    const std::string huge(std::size_t{16369} * 1020, 'a');
    std::vector<Notice> notices;
    EXPECT_THROW(ImportHeadings({{1, {"a"}, {{huge}}}}, notices), ImportError);
    EXPECT_THROW(ImportHeadings({{1, {std::string(1024, 'a')}, {}}}, notices), ImportError);
    EXPECT_TRUE(notices.empty());
}
