// Markdown: written as CommonMark, read with cmark, the CommonMark reference
// parser. The parser decides what is a heading (ATX or setext, never inside a
// code block, a list or a quote); the source positions it gives let the reader
// keep a note's lines, blank ones included, where they stood.

#include "cli/formats.h"

#include <cmark.h>

#include <charconv>
#include <memory>
#include <vector>

namespace moriso::doc {

namespace {

constexpr int DeepestMarkdownHeading = 6;
constexpr std::string_view LevelMarkerOpen = "<!-- level ";
constexpr std::string_view LevelMarkerClose = " -->";

bool IsBlankChar(char c) {
    return c == ' ' || c == '\t';
}

// A character that CommonMark may read as markup anywhere in a line.
bool IsInlineMarkup(char c) {
    switch (c) {
    case '\\':
    case '`':
    case '*':
    case '_':
    case '[':
    case ']':
    case '<':
    case '&':
        return true;
    default:
        return false;
    }
}

// A character that may begin a block (heading, quote, list, break, setext
// underline, code fence) at the start of a line.
bool IsBlockStart(char c) {
    switch (c) {
    case '#':
    case '>':
    case '-':
    case '+':
    case '=':
    case '~':
    case '|':
        return true;
    default:
        return false;
    }
}

// Whitespace that the parser strips from the ends of a line of text.
bool IsStrippedWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string Entity(char c) {
    return "&#" + std::to_string(static_cast<int>(c)) + ";";
}

// `text` (UTF-8) escaped so that CommonMark reads it back as this text and as
// nothing else: inline markup escaped with a backslash, the first character
// escaped when it could begin a block, leading or trailing whitespace (which the
// parser would strip) and a line break (which a caption may hold) written as a
// character reference. In a heading every '#' is escaped, since trailing ones
// would close it.
std::string Escape(std::string_view text, bool heading) {
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (((i == 0 || i + 1 == text.size()) && IsStrippedWhitespace(c)) || c == '\n' || c == '\r')
            out += Entity(c);
        else if (IsInlineMarkup(c) || (heading && c == '#') || (i == 0 && IsBlockStart(c)) ||
                 (i == digits && digits > 0 && (c == '.' || c == ')')))
            out.append(1, '\\').append(1, c);
        else
            out += c;
    }
    return out;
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

bool IsBlankLine(std::string_view line) {
    for (const char c : line)
        if (!IsBlankChar(c))
            return false;
    return true;
}

struct NodeDeleter {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};

// The text a reader sees in the inlines under `node`: escapes and character
// references resolved, emphasis without its marks, a code span in backticks, a
// link or image as its text followed by its address in parentheses. Line breaks
// become `lineBreak`. The tree is walked with cmark's iterator, not by
// recursion, so that inlines nested as deep as the input likes cost no stack.
void InlineText(cmark_node* node, std::string& out, const char* lineBreak) {
    const std::unique_ptr<cmark_iter, void (*)(cmark_iter*)> iter(cmark_iter_new(node),
                                                                  cmark_iter_free);
    // Where the text of each link or image being walked begins.
    std::vector<std::size_t> linkStarts;
    cmark_event_type event = CMARK_EVENT_NONE;
    while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
        cmark_node* current = cmark_iter_get_node(iter.get());
        if (current == node)
            continue;
        const cmark_node_type type = cmark_node_get_type(current);
        if (type == CMARK_NODE_LINK || type == CMARK_NODE_IMAGE) {
            if (event == CMARK_EVENT_ENTER) {
                linkStarts.push_back(out.size());
            } else {
                const std::size_t before = linkStarts.back();
                linkStarts.pop_back();
                const std::string url = cmark_node_get_url(current);
                if (!url.empty() && out.compare(before, std::string::npos, url) != 0)
                    out.append(" (").append(url).append(")");
            }
            continue;
        }
        if (event != CMARK_EVENT_ENTER)
            continue;
        switch (type) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE:
            out += cmark_node_get_literal(current);
            break;
        case CMARK_NODE_CODE:
            out.append("`").append(cmark_node_get_literal(current)).append("`");
            break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            out += lineBreak;
            break;
        default:
            break;
        }
    }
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

// The line breaks among the inlines under `node`, walked as InlineText walks them.
int BreakCount(cmark_node* node) {
    const std::unique_ptr<cmark_iter, void (*)(cmark_iter*)> iter(cmark_iter_new(node),
                                                                  cmark_iter_free);
    int breaks = 0;
    cmark_event_type event = CMARK_EVENT_NONE;
    while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
        const cmark_node_type type = cmark_node_get_type(cmark_iter_get_node(iter.get()));
        if (event == CMARK_EVENT_ENTER &&
            (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK))
            ++breaks;
    }
    return breaks;
}

// A note as the reader gathers it: one blank line after the heading and one at
// the end are the writer's spacing, not the note's.
void FinishNote(std::vector<SourceText>& lines) {
    if (!lines.empty() && IsBlankLine(lines.front().text))
        lines.erase(lines.begin());
    if (!lines.empty() && IsBlankLine(lines.back().text))
        lines.pop_back();
}

class MarkdownExchange final : public Format {
public:
    std::string_view Name() const override { return "markdown"; }
    std::string_view Title() const override { return "Markdown"; }
    std::span<const std::string_view> Extensions() const override { return ExtensionList; }
    std::string_view ExportHelp() const override {
        return R"(CommonMark: each heading an ATX heading ("#" to "######"); a heading
of level 7 or deeper is a level-6 heading on the line after
"<!-- level N -->". Below it, after a blank line, the note's lines
from its second on (the heading stands for the first, which is the
caption) and a blank line; characters that would read as Markdown are
escaped with "\" and a leading or trailing space or TAB is written as
"&#32;" or "&#9;". An empty note gives an empty heading.)";
    }
    std::string_view ImportHelp() const override {
        return R"(parsed as CommonMark. Each heading outside lists, quotes and code
begins a heading at its level ("<!-- level N -->" on the line before
a level-6 heading gives level N); the heading's text is the note's
first line and the text up to the next heading the rest of the note.
Paragraph lines are taken as they read (escapes and character
references resolved, emphasis marks dropped, a link as its text and
its address in parentheses); lists, quotes, code blocks and HTML are
kept as written. One blank line after the heading and one before the
next are spacing, not note. Text before the first heading becomes a
heading of its own.)";
    }
    std::string Write(const DocOutline& outline, std::vector<Notice>& notices) const override;
    std::vector<SourceHeading> Read(std::string_view text) const override;

private:
    static constexpr std::string_view ExtensionList[] = {".md", ".markdown"};
};

std::string MarkdownExchange::Write(const DocOutline& outline, std::vector<Notice>& notices) const {
    std::string out;
    int number = 0;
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
                Escape(ExportText(heading.caption, number, 0, notices), true);
            if (!caption.empty())
                out.append(" ").append(caption);
        }
        if (captionFirst && heading.note.size() == 1 && heading.caption.empty())
            notices.push_back({number, 1,
                               "a note of one empty line is written as an empty "
                               "heading, which reads back as an empty note"});
        out += "\n\n";
        const std::size_t first = captionFirst ? 1 : 0;
        for (std::size_t j = first; j < heading.note.size(); ++j)
            out.append(Escape(ExportText(heading.note[j], number, static_cast<int>(j + 1), notices),
                              false))
                .append("\n");
        if (heading.note.size() > first)
            out += "\n";
    }
    return out;
}

std::vector<SourceHeading> MarkdownExchange::Read(std::string_view text) const {
    const std::unique_ptr<cmark_node, NodeDeleter> document(
        cmark_parse_document(text.data(), text.size(), CMARK_OPT_SOURCEPOS));
    if (!document)
        throw ImportError("the Markdown parser ran out of memory");
    const std::vector<std::string_view> lines = SourceLines(text);
    const auto lineCount = static_cast<int>(lines.size());
    const auto line = [&](int number) { return lines[static_cast<std::size_t>(number - 1)]; };

    std::vector<SourceHeading> headings;
    std::vector<SourceText> preamble;
    // The note being gathered: the preamble until the first heading.
    std::vector<SourceText>* note = &preamble;
    const auto raw = [&](int from, int to) {
        for (int n = from; n < to && n <= lineCount; ++n)
            note->push_back({std::string(line(n))});
    };

    int pendingLevel = 0;
    for (cmark_node* block = cmark_node_first_child(document.get()); block;
         block = cmark_node_next(block)) {
        const int start = cmark_node_get_start_line(block);
        cmark_node* next = cmark_node_next(block);
        const int end = next ? cmark_node_get_start_line(next) : lineCount + 1;
        const cmark_node_type type = cmark_node_get_type(block);

        if (const int level = LevelMarker(block);
            level > 0 && next && cmark_node_get_type(next) == CMARK_NODE_HEADING &&
            cmark_node_get_heading_level(next) == DeepestMarkdownHeading && end == start + 1) {
            pendingLevel = level;
            continue;
        }
        if (type == CMARK_NODE_HEADING) {
            SourceHeading heading;
            heading.level = pendingLevel > 0 ? pendingLevel : cmark_node_get_heading_level(block);
            pendingLevel = 0;
            InlineText(block, heading.caption.text, " ");
            // A setext heading's underline follows its text lines.
            int after = start + BreakCount(block) + 1;
            if (after < end && after <= lineCount && !IsBlankLine(line(after)))
                ++after;
            FinishNote(*note);
            headings.push_back(std::move(heading));
            note = &headings.back().note;
            raw(after, end);
            continue;
        }
        if (type == CMARK_NODE_PARAGRAPH) {
            const int breaks = BreakCount(block);
            if (cmark_node_get_end_line(block) - start == breaks) {
                std::string content;
                InlineText(block, content, "\n");
                std::size_t begin = 0;
                while (true) {
                    const std::size_t stop = content.find('\n', begin);
                    note->push_back({content.substr(
                        begin, stop == std::string::npos ? std::string::npos : stop - begin)});
                    if (stop == std::string::npos)
                        break;
                    begin = stop + 1;
                }
                raw(start + breaks + 1, end);
                continue;
            }
        }
        // Lists, quotes, code blocks, HTML and breaks stay in the note as written.
        raw(start, end);
    }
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
