// Markdown: a note is Markdown source, written and read as it stands. The
// CommonMark reference parser (cmark) decides what is a heading (ATX or setext,
// at the top level only: never inside a code block, a list or a quote), and the
// source positions it gives let the reader keep a heading's body lines exactly
// as written.
//
// The writer changes only what would change the outline when read back, and
// the reader takes back exactly those changes and no others:
//  - in a body, a line that would read as a heading ("# a") or as a setext
//    underline ("===", "---" under a line of text), and the opening line of a
//    fenced code block or of an HTML block that would run on to swallow the next
//    heading: the character that begins it (after at most three spaces) is
//    written as a character reference ("&#35; a", "&#61;==", "&#96;``");
//  - in a caption: a space or TAB at either end (which the parser strips) and a
//    line break as references ("&#32;", "&#9;", "&#10;"), and a run of "#" at
//    the end that would close the heading with its first "#" as "&#35;";
//  - a line or caption that already holds such a reference where the reader
//    would take it back gets one backslash more before it, which the reader
//    removes again ("&#35; a" is written "\&#35; a").
// The reader takes those back only outside code blocks and HTML blocks, where
// the writer makes them.

#include "cli/formats.h"

#include "platform/cp932.h"

#include <cmark.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace moriso::doc {

namespace {

constexpr int DeepestMarkdownHeading = 6;
constexpr std::string_view LevelMarkerOpen = "<!-- level ";
constexpr std::string_view LevelMarkerClose = " -->";

bool IsBlankChar(char c) {
    return c == ' ' || c == '\t';
}

bool IsBlankLine(std::string_view line) {
    for (const char c : line)
        if (!IsBlankChar(c))
            return false;
    return true;
}

// The number of spaces, at most three, that begin `line`.
std::size_t LeadingSpacesOf(std::string_view line) {
    std::size_t lead = 0;
    while (lead < 3 && lead < line.size() && line[lead] == ' ')
        ++lead;
    return lead;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size())
        return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != lowerPrefix[i])
            return false;
    }
    return true;
}

// The source's lines, by CommonMark's line endings (LF, CR LF, CR).
std::vector<std::string_view> SourceLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = begin;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        lines.push_back(text.substr(begin, end - begin));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        begin = end + 1;
    }
    return lines;
}

struct NodeDeleter {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
using Parsed = std::unique_ptr<cmark_node, NodeDeleter>;

Parsed Parse(std::string_view text) {
    Parsed document(cmark_parse_document(text.data(), text.size(), CMARK_OPT_SOURCEPOS));
    if (!document)
        throw ImportError("the Markdown parser ran out of memory");
    return document;
}

// For each line of `lines` (from 1), whether it lies in a code block or an HTML
// block, at any depth, where references and backslashes are text. A block's
// lines are counted from its start and its text, since the parser's end
// positions are not always the block's last line.
std::vector<bool> LiteralLines(cmark_node* document, const std::vector<std::string_view>& lines) {
    std::vector<bool> literal(lines.size() + 2, false);
    cmark_iter* iter = cmark_iter_new(document);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        const cmark_node_type type = cmark_node_get_type(node);
        if (event != CMARK_EVENT_ENTER ||
            (type != CMARK_NODE_CODE_BLOCK && type != CMARK_NODE_HTML_BLOCK))
            continue;
        const int start = cmark_node_get_start_line(node);
        if (start < 1 || start > static_cast<int>(lines.size()))
            continue;
        const std::string_view text = cmark_node_get_literal(node);
        int count = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        // A fence's own line comes before its text.
        const std::string_view first = lines[static_cast<std::size_t>(start - 1)];
        const auto column = static_cast<std::size_t>(cmark_node_get_start_column(node));
        if (type == CMARK_NODE_CODE_BLOCK && column >= 1 && column <= first.size() &&
            (first[column - 1] == '`' || first[column - 1] == '~'))
            ++count;
        const int last = std::min(start + std::max(count, 1) - 1, static_cast<int>(lines.size()));
        for (int line = start; line <= last; ++line)
            literal[static_cast<std::size_t>(line)] = true;
    }
    cmark_iter_free(iter);
    return literal;
}

// Whether `line` opens an ATX heading.
bool IsAtxLine(std::string_view line) {
    std::size_t i = LeadingSpacesOf(line);
    std::size_t hashes = 0;
    while (i < line.size() && line[i] == '#') {
        ++i;
        ++hashes;
    }
    return hashes >= 1 && hashes <= 6 && (i == line.size() || line[i] == ' ' || line[i] == '\t');
}

// Whether `line` is a setext underline.
bool IsUnderline(std::string_view line) {
    std::size_t i = LeadingSpacesOf(line);
    if (i >= line.size() || (line[i] != '=' && line[i] != '-'))
        return false;
    const char c = line[i];
    while (i < line.size() && line[i] == c)
        ++i;
    for (; i < line.size(); ++i)
        if (line[i] != ' ' && line[i] != '\t')
            return false;
    return true;
}

// The last line of the top-level heading that starts at line `start` (from 1):
// the line itself for an ATX heading, a setext heading's underline (the first
// after its text, before `limit`).
int HeadingEnd(const std::vector<std::string_view>& lines, int start, int limit) {
    if (IsAtxLine(lines[static_cast<std::size_t>(start - 1)]))
        return start;
    for (int n = start + 1; n < limit && n <= static_cast<int>(lines.size()); ++n)
        if (IsUnderline(lines[static_cast<std::size_t>(n - 1)]))
            return n;
    return start;
}

// The character references that stand, at a line's start, for the character
// that would begin a heading, an underline, a fence or an HTML block there.
struct LineStart {
    char character;
    std::string_view reference;
};
constexpr LineStart LineStarts[] = {
    {'#', "&#35;"}, {'=', "&#61;"}, {'-', "&#45;"}, {'`', "&#96;"}, {'~', "&#126;"}, {'<', "&#60;"},
};

// Whether `rest`, what follows a line's first character `c`, makes a line the
// writer escapes: an ATX opening, an underline, a fence or the opening of an
// HTML block that only its own end marker closes.
bool EscapableRest(char c, std::string_view rest) {
    std::size_t i = 0;
    switch (c) {
    case '#':
        while (i < rest.size() && i < 5 && rest[i] == '#')
            ++i;
        return i == rest.size() || IsBlankChar(rest[i]);
    case '=':
    case '-':
        while (i < rest.size() && rest[i] == c)
            ++i;
        return IsBlankLine(rest.substr(i));
    case '`':
        return StartsWith(rest, "``");
    case '~':
        return StartsWith(rest, "~~");
    case '<':
        for (const std::string_view name : {"script", "pre", "style", "textarea"})
            if (StartsWithNoCase(rest, name) &&
                (rest.size() == name.size() || IsBlankChar(rest[name.size()]) ||
                 rest[name.size()] == '>'))
                return true;
        return StartsWith(rest, "!") || StartsWith(rest, "?");
    default:
        return false;
    }
}

// The reference of a line the writer escaped, when `text` begins with one:
// its LineStart, or null.
const LineStart* EscapedStart(std::string_view text) {
    for (const LineStart& start : LineStarts)
        if (StartsWith(text, start.reference) &&
            EscapableRest(start.character, text.substr(start.reference.size())))
            return &start;
    return nullptr;
}

// A body line as the writer wrote it, back to the note's line: a reference at
// its start back to its character, or one backslash fewer before one.
std::string UnescapeLine(std::string_view line) {
    const std::size_t lead = LeadingSpacesOf(line);
    if (lead >= line.size() || (line[lead] != '&' && line[lead] != '\\'))
        return std::string(line);
    std::size_t slashes = lead;
    while (slashes < line.size() && line[slashes] == '\\')
        ++slashes;
    const LineStart* start = EscapedStart(line.substr(slashes));
    std::string out(line);
    if (!start)
        return out;
    if (slashes > lead)
        out.erase(lead, 1);
    else
        out.replace(lead, start->reference.size(), 1, start->character);
    return out;
}

// Whether the writer escapes `line` whatever its place: it begins, after its
// leading spaces and backslashes, with a reference the reader would take back.
bool HoldsEscapedForm(std::string_view line) {
    std::size_t at = LeadingSpacesOf(line);
    while (at < line.size() && line[at] == '\\')
        ++at;
    return EscapedStart(line.substr(at)) != nullptr;
}

// `line` with its first character (after at most three spaces) as its
// reference, when that character begins an escapable line; unchanged otherwise.
bool EscapeStructure(std::string& line) {
    const std::size_t lead = LeadingSpacesOf(line);
    if (lead >= line.size())
        return false;
    for (const LineStart& start : LineStarts) {
        if (line[lead] == start.character &&
            EscapableRest(start.character, std::string_view(line).substr(lead + 1))) {
            line.replace(lead, 1, start.reference);
            return true;
        }
    }
    return false;
}

// A body's lines as the writer writes them, and back. The body stands between
// a heading line and a blank line before the next heading; what the parser
// makes of it there is what it makes of it alone, followed by a blank line and
// a heading, since a heading line closes every block before it.
class Body {
public:
    // The lines escaped where they would change the outline, and where they
    // hold what the reader would take for an escape. False when the result would
    // not read back as `lines` (the caller reports it).
    static bool Escape(std::vector<std::string>& lines) {
        if (!MayNeedEscapes(lines))
            return true;
        const std::vector<std::string> original = lines;
        const std::size_t count = lines.size();
        std::vector<bool> escaped(count + 1, false);
        const auto escape = [&](std::size_t line, bool structure) {
            if (line < 1 || line > count || escaped[line])
                return false;
            std::string& text = lines[line - 1];
            if (structure) {
                if (!EscapeStructure(text))
                    return false;
            } else {
                text.insert(LeadingSpacesOf(text), 1, '\\');
            }
            escaped[line] = true;
            return true;
        };
        // Each pass escapes what the parse shows; escaping a fence or an HTML
        // block's opening shows the lines it held, so it takes another pass. A
        // note that opens block after block inside the one before, each never
        // closed, would take a pass a line: past MaxPasses the note is written as
        // it stands then, and the caller reports that it does not read back.
        constexpr int MaxPasses = 64;
        int passes = 0;
        for (bool changed = true; changed && passes < MaxPasses; ++passes) {
            changed = false;
            const std::string text = Joined(lines);
            const Parsed document = Parse(text);
            const std::vector<std::string_view> source = SourceLines(text);
            const std::vector<bool> literal = LiteralLines(document.get(), source);
            const auto sentinel = static_cast<int>(count + 2);
            cmark_node* last = cmark_node_last_child(document.get());
            if (last && (cmark_node_get_type(last) != CMARK_NODE_HEADING ||
                         cmark_node_get_start_line(last) != sentinel)) {
                // The heading after the body is swallowed: by a fence or an HTML
                // block that only its own end closes.
                const cmark_node_type type = cmark_node_get_type(last);
                if (type == CMARK_NODE_CODE_BLOCK || type == CMARK_NODE_HTML_BLOCK)
                    changed |= escape(static_cast<std::size_t>(cmark_node_get_start_line(last)), true);
            }
            for (cmark_node* block = cmark_node_first_child(document.get()); block;
                 block = cmark_node_next(block)) {
                const int start = cmark_node_get_start_line(block);
                if (start > static_cast<int>(count))
                    break;
                if (cmark_node_get_type(block) == CMARK_NODE_HEADING) {
                    cmark_node* next = cmark_node_next(block);
                    const int limit = next ? cmark_node_get_start_line(next) : sentinel;
                    changed |= escape(static_cast<std::size_t>(HeadingEnd(source, start, limit)), true);
                }
            }
            for (std::size_t line = 1; line <= count; ++line)
                if (!escaped[line] && !literal[line] && HoldsEscapedForm(lines[line - 1]))
                    changed |= escape(line, false);
        }
        // What the reader makes of it: no heading in the body, the next one not
        // swallowed, the lines as they were.
        const std::string text = Joined(lines);
        const Parsed document = Parse(text);
        for (cmark_node* block = cmark_node_first_child(document.get()); block;
             block = cmark_node_next(block))
            if (cmark_node_get_type(block) == CMARK_NODE_HEADING &&
                cmark_node_get_start_line(block) <= static_cast<int>(count))
                return false;
        cmark_node* last = cmark_node_last_child(document.get());
        if (!last || cmark_node_get_type(last) != CMARK_NODE_HEADING ||
            cmark_node_get_start_line(last) != static_cast<int>(count + 2))
            return false;
        const std::vector<bool> literal = LiteralLines(document.get(), SourceLines(text));
        for (std::size_t line = 1; line <= count; ++line)
            if ((literal[line] ? lines[line - 1] : UnescapeLine(lines[line - 1])) !=
                original[line - 1])
                return false;
        return true;
    }

private:
    // Whether any line begins, after at most three spaces, with a character that
    // can begin a heading, an underline, a fence, an HTML block or an escape.
    static bool MayNeedEscapes(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            const std::size_t lead = LeadingSpacesOf(line);
            if (lead < line.size() &&
                std::string_view("#=-`~<&\\").find(line[lead]) != std::string_view::npos)
                return true;
        }
        return false;
    }

    static std::string Joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text.append(line).append("\n");
        return text.append("\n# end\n");
    }
};

// The references that a caption's escapes are made of.
constexpr std::string_view SpaceReference = "&#32;";
constexpr std::string_view TabReference = "&#9;";
constexpr std::string_view BreakReference = "&#10;";
constexpr std::string_view HashReference = "&#35;";

// The reference that begins at `at` of the written caption `text` ("&", then
// `repeats` times "amp;", then the rest of the reference), when it stands where
// the reader takes it back: a line break anywhere, a space or TAB at either
// end, a "#" that begins the run of "#" ending the caption after a space, a TAB
// or nothing. Empty otherwise.
std::string_view CaptionReferenceAt(std::string_view text, std::size_t at, std::size_t& repeats) {
    constexpr std::string_view Amp = "amp;";
    std::size_t body = at + 1;
    repeats = 0;
    while (text.substr(body, Amp.size()) == Amp) {
        body += Amp.size();
        ++repeats;
    }
    const std::string_view rest = text.substr(body);
    const auto is = [&](std::string_view reference) {
        return StartsWith(rest, reference.substr(1));
    };
    const std::size_t after = body + 4;
    if (is(BreakReference))
        return BreakReference;
    for (const std::string_view blank : {SpaceReference, TabReference})
        if (is(blank) && (at == 0 || body + blank.size() - 1 == text.size()))
            return blank;
    if (is(HashReference) && text.find_first_not_of('#', after) == std::string_view::npos &&
        (at == 0 || IsBlankChar(text[at - 1])))
        return HashReference;
    return {};
}

char ReferencedChar(std::string_view reference) {
    return reference == SpaceReference ? ' '
           : reference == TabReference ? '\t'
           : reference == BreakReference ? '\n'
                                         : '#';
}

// A caption (UTF-8) as an ATX heading's text that reads back as it: see above.
// A reference already in the caption where the reader would take it back gets
// one "amp;" more after its "&", which the reader removes.
std::string EscapeCaption(std::string_view caption) {
    std::string out;
    out.reserve(caption.size() + 8);
    for (std::size_t i = 0; i < caption.size();) {
        const char c = caption[i];
        if (c == '&') {
            // Where the reader looks depends on what is written before, so the
            // check runs on the text written so far and the rest as it stands.
            const std::string probe = out + std::string(caption.substr(i));
            std::size_t repeats = 0;
            const std::string_view reference = CaptionReferenceAt(probe, out.size(), repeats);
            if (!reference.empty()) {
                const std::size_t length = 1 + repeats * 4 + reference.size() - 1;
                out.append("&amp;").append(caption.substr(i + 1, length - 1));
                i += length;
                continue;
            }
        }
        const bool last = i + 1 == caption.size();
        if (c == '\n')
            out += BreakReference;
        else if (IsBlankChar(c) && (i == 0 || last))
            out += c == ' ' ? SpaceReference : TabReference;
        else if (c == '#' && caption.find_first_not_of('#', i) == std::string_view::npos &&
                 (out.empty() || IsBlankChar(out.back())))
            out += HashReference;
        else
            out += c;
        ++i;
    }
    return out;
}

// A heading's text as written back to the caption: the writer's escapes taken
// back, nothing else.
std::string UnescapeCaption(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            std::size_t repeats = 0;
            const std::string_view reference = CaptionReferenceAt(text, i, repeats);
            if (!reference.empty()) {
                const std::size_t length = 1 + repeats * 4 + reference.size() - 1;
                if (repeats == 0)
                    out += ReferencedChar(reference);
                else
                    out.append("&").append(text.substr(i + 5, length - 5));
                i += length;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

// The text of an ATX heading line as written: after the opening "#"s and the
// blanks that follow them, before the closing "#"s and the blanks around them.
std::string_view AtxText(std::string_view line) {
    std::size_t i = LeadingSpacesOf(line);
    while (i < line.size() && line[i] == '#')
        ++i;
    std::string_view text = line.substr(i);
    while (!text.empty() && IsBlankChar(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankChar(text.back()))
        text.remove_suffix(1);
    const std::size_t hashes = text.find_last_not_of('#');
    if (hashes == std::string_view::npos)
        return {};
    if (hashes + 1 < text.size() && IsBlankChar(text[hashes])) {
        text = text.substr(0, hashes);
        while (!text.empty() && IsBlankChar(text.back()))
            text.remove_suffix(1);
    }
    return text;
}

// A setext heading's text as written: its lines without the blanks at their
// ends, joined by a space, since a caption is one line.
std::string SetextText(const std::vector<std::string_view>& lines, int first, int last) {
    std::string text;
    for (int n = first; n <= last; ++n) {
        std::string_view line = lines[static_cast<std::size_t>(n - 1)];
        while (!line.empty() && IsBlankChar(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && IsBlankChar(line.back()))
            line.remove_suffix(1);
        text.append(n == first ? "" : " ").append(line);
    }
    return text;
}

// The N of a "<!-- level N -->" block, or 0.
int LevelMarker(cmark_node* node) {
    if (cmark_node_get_type(node) != CMARK_NODE_HTML_BLOCK)
        return 0;
    std::string_view literal = cmark_node_get_literal(node);
    while (!literal.empty() && (literal.back() == '\n' || literal.back() == '\r'))
        literal.remove_suffix(1);
    if (literal.substr(0, LevelMarkerOpen.size()) != LevelMarkerOpen ||
        literal.size() < LevelMarkerOpen.size() + LevelMarkerClose.size() ||
        literal.substr(literal.size() - LevelMarkerClose.size()) != LevelMarkerClose)
        return 0;
    const std::string_view number = literal.substr(
        LevelMarkerOpen.size(), literal.size() - LevelMarkerOpen.size() - LevelMarkerClose.size());
    int level = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), level);
    if (error != std::errc() || end != number.data() + number.size() ||
        level <= DeepestMarkdownHeading)
        return 0;
    return level;
}

// A note as the reader gathers it: one blank line after the heading and one at
// the end are the writer's spacing, not the note's.
void FinishNote(std::vector<SourceText>& lines) {
    if (!lines.empty() && IsBlankLine(lines.front().text))
        lines.erase(lines.begin());
    if (!lines.empty() && IsBlankLine(lines.back().text))
        lines.pop_back();
}

// ExportText, and a notice when the text reads back as other bytes: a
// character that code page 932 writes two ways comes back in its other form.
std::string MarkdownText(std::string_view sjis, int heading, int line,
                         std::vector<Notice>& notices) {
    const std::size_t before = notices.size();
    std::string text = ExportText(sjis, heading, line, notices);
    // Only these lead bytes begin codes that have another form.
    if (notices.size() == before &&
        sjis.find_first_of("\x87\xED\xEE\xFA\xFB\xFC") != std::string_view::npos &&
        cp932::FromUtf8(text) != sjis)
        notices.push_back({heading, line,
                           "a character that code page 932 writes two ways reads back in its "
                           "other form"});
    return text;
}

class MarkdownExchange final : public Format {
public:
    std::string_view Name() const override { return "markdown"; }
    std::string_view Title() const override { return "Markdown"; }
    std::span<const std::string_view> Extensions() const override { return ExtensionList; }
    std::string_view ExportHelp() const override {
        return R"(CommonMark: each heading an ATX heading ("#" to "######", the
caption as written); a heading of level 7 or deeper is a level-6
heading on the line after "<!-- level N -->". Below it, after a
blank line, the note's lines from its second on (the heading stands
for the first, the caption) as they are, Markdown source, and a
blank line. Only what would change the outline is escaped, with a
character reference for its first character: a line that would
read as a heading or an underline, the opening of a code fence or
an HTML block left open; in a caption, blanks at its ends, a line
break and closing "#"s. An empty note gives an empty heading. A
caption that is not the note's first line cannot be said, and is
reported.)";
    }
    std::string_view ImportHelp() const override {
        return R"(parsed as CommonMark. Each heading outside lists, quotes and code
begins a heading at its level ("<!-- level N -->" on the line before
a level-6 heading gives level N); its text as written is the caption
and the note's first line (a setext heading's lines joined by a
space), and the lines up to the next heading, exactly as written,
are the rest of the note. Only the escapes that export makes are
taken back. One blank line after the heading and one before the
next are spacing, not note. Text before the first heading becomes
a heading of its own.)";
    }
    std::string Write(const DocOutline& outline, std::vector<Notice>& notices) const override;
    std::vector<SourceHeading> Read(std::string_view text) const override;

private:
    static constexpr std::string_view ExtensionList[] = {".md", ".markdown"};
};

std::string MarkdownExchange::Write(const DocOutline& outline, std::vector<Notice>& notices) const {
    std::string out;
    int number = 0;
    std::vector<std::string> body;
    for (const DocHeading& heading : outline.headings) {
        ++number;
        if (heading.level > DeepestMarkdownHeading)
            out.append(LevelMarkerOpen)
                .append(std::to_string(heading.level))
                .append(LevelMarkerClose)
                .append("\n");
        out.append(static_cast<std::size_t>(std::min(heading.level, DeepestMarkdownHeading)), '#');
        // The heading stands for the note's first line when that is the caption, as
        // the window keeps it; otherwise the whole note follows the caption. An
        // empty note gives an empty heading.
        const bool captionFirst = !heading.note.empty() && heading.note.front() == heading.caption;
        if (!heading.note.empty() || heading.caption != " ") {
            const std::string caption =
                EscapeCaption(MarkdownText(heading.caption, number, 0, notices));
            if (!caption.empty())
                out.append(" ").append(caption);
            if (!captionFirst)
                notices.push_back({number, 0,
                                   "the caption is not the note's first line, which Markdown "
                                   "cannot say; read back, the heading's text is that line"});
        }
        if (captionFirst && heading.note.size() == 1 && heading.caption.empty())
            notices.push_back({number, 1,
                               "a note of one empty line is written as an empty "
                               "heading, which reads back as an empty note"});
        out += "\n\n";
        const std::size_t first = captionFirst ? 1 : 0;
        body.clear();
        for (std::size_t j = first; j < heading.note.size(); ++j)
            body.push_back(MarkdownText(heading.note[j], number, static_cast<int>(j + 1), notices));
        if (!Body::Escape(body))
            notices.push_back({number, static_cast<int>(first + 1),
                               "the note's Markdown does not read back line for line"});
        for (const std::string& line : body)
            out.append(line).append("\n");
        if (!body.empty())
            out += "\n";
    }
    return out;
}

std::vector<SourceHeading> MarkdownExchange::Read(std::string_view text) const {
    const Parsed document = Parse(text);
    const std::vector<std::string_view> lines = SourceLines(text);
    const auto lineCount = static_cast<int>(lines.size());
    const std::vector<bool> literal = LiteralLines(document.get(), lines);
    const auto line = [&](int number) { return lines[static_cast<std::size_t>(number - 1)]; };

    std::vector<SourceHeading> headings;
    std::vector<SourceText> preamble;
    // The note being gathered: the preamble until the first heading.
    std::vector<SourceText>* note = &preamble;
    const auto raw = [&](int from, int to) {
        for (int n = from; n < to && n <= lineCount; ++n)
            note->push_back({literal[static_cast<std::size_t>(n)] ? std::string(line(n))
                                                                  : UnescapeLine(line(n)),
                             false});
    };

    int pendingLevel = 0;
    int bodyStart = 1;
    for (cmark_node* block = cmark_node_first_child(document.get()); block;
         block = cmark_node_next(block)) {
        const int start = cmark_node_get_start_line(block);
        cmark_node* next = cmark_node_next(block);
        if (const int level = LevelMarker(block);
            level > 0 && next && cmark_node_get_type(next) == CMARK_NODE_HEADING &&
            cmark_node_get_heading_level(next) == DeepestMarkdownHeading &&
            cmark_node_get_start_line(next) == start + 1) {
            raw(bodyStart, start);
            bodyStart = start + 1;
            pendingLevel = level;
            continue;
        }
        if (cmark_node_get_type(block) != CMARK_NODE_HEADING)
            continue;
        raw(bodyStart, start);
        const int end = HeadingEnd(lines, start, next ? cmark_node_get_start_line(next) : lineCount + 1);
        SourceHeading heading;
        heading.level = pendingLevel > 0 ? pendingLevel : cmark_node_get_heading_level(block);
        pendingLevel = 0;
        heading.caption.text = UnescapeCaption(
            end == start ? std::string(AtxText(line(start))) : SetextText(lines, start, end - 1));
        FinishNote(*note);
        headings.push_back(std::move(heading));
        note = &headings.back().note;
        bodyStart = end + 1;
    }
    raw(bodyStart, lineCount + 1);
    FinishNote(*note);

    // A heading with no text and no note is an empty note, as a new heading has;
    // otherwise the heading's text is its note's first line.
    for (SourceHeading& heading : headings) {
        if (heading.caption.text.empty() && heading.note.empty())
            heading.caption.text.assign(1, ' ');
        else
            heading.note.insert(heading.note.begin(), heading.caption);
    }
    // Text before the first heading becomes a heading of its own.
    while (!preamble.empty() && IsBlankLine(preamble.front().text))
        preamble.erase(preamble.begin());
    if (!preamble.empty()) {
        SourceHeading first;
        first.caption = preamble.front();
        first.note = std::move(preamble);
        headings.insert(headings.begin(), std::move(first));
    }
    return headings;
}

} // namespace

const Format& MarkdownFormat() {
    static const MarkdownExchange format;
    return format;
}

} // namespace moriso::doc
