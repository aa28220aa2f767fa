// OPML 2.0 through pugixml. A heading's note goes into "_note" with its lines
// joined by LF (the attribute outliners use for notes; the XML writer escapes
// the line breaks, so they survive an XML reader's attribute normalisation).

#include "cli/formats.h"

#include "platform/cp932.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstdint>
#include <sstream>

namespace moriso::doc {

namespace {

void AppendUtf8(std::uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

constexpr std::uint32_t Replacement = 0xFFFD;

// An attribute's value with its references resolved. The parser leaves them to
// us, because it resolves &#0; to a NUL that ends its value there: here it is a
// NUL byte, which the import reports and replaces, and a reference to a
// surrogate or past U+10FFFF is U+FFFD, which it reports too.
std::string DecodeReferences(std::string_view raw) {
    static constexpr std::pair<std::string_view, char> Named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::size_t semicolon = raw[i] == '&' ? raw.find(';', i) : std::string_view::npos;
        if (semicolon == std::string_view::npos || semicolon - i > 12) {
            out += raw[i];
            continue;
        }
        const std::string_view name = raw.substr(i + 1, semicolon - i - 1);
        bool known = false;
        for (const auto& [entity, c] : Named)
            if (name == entity) {
                out += c;
                known = true;
            }
        if (!known && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t code = 0;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (!digits.empty() && end == digits.data() + digits.size()) {
                known = true;
                if (error != std::errc() || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    code = Replacement;
                AppendUtf8(code, out);
            }
        }
        if (known)
            i = semicolon;
        else
            out += raw[i];
    }
    return out;
}

// UTF-8 for UTF-16 `text` (after its byte-order mark): an unpaired surrogate
// becomes U+FFFD, which the import then reports, where the parser's own
// conversion would drop it without a word.
std::string FromUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size());
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(text[i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? a << 8 | b : b << 8 | a);
    };
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const std::uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < text.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out);
                i += 2;
                continue;
            }
        }
        AppendUtf8(u >= 0xD800 && u <= 0xDFFF ? Replacement : u, out);
    }
    if (text.size() % 2 != 0)
        AppendUtf8(Replacement, out);
    return out;
}

// A heading's caption and note from an <outline>'s "text" and "_note". The
// caption is the text; the note:
//  - without "_note", or with an empty one: the text as its one line, or no
//    line for a blank text (empty, or the one space a new heading has); an
//    empty "_note" with an empty text is one empty line, as the writer gives it;
//  - a "_note" whose first line is the text: the note as it stands (the writer
//    gives this for every heading whose caption is its note's first line);
//  - a "_note" whose first line differs: the text comes first, then the note, so
//    that the caption the other outliner showed stays the note's first line, and
//    with it the heading's caption once the note is edited.
SourceHeading FromOutline(const pugi::xml_node& node, int level) {
    SourceHeading heading;
    heading.level = level;
    const std::string text = DecodeReferences(node.attribute("text").value());
    heading.caption.text = text;
    const pugi::xml_attribute noteAttribute = node.attribute("_note");
    const std::string note = DecodeReferences(noteAttribute.value());
    if (note.empty()) {
        if (text != " " && (!text.empty() || noteAttribute))
            heading.note.push_back({text});
        return heading;
    }
    std::vector<SourceText> lines;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = note.find_first_of("\r\n", begin);
        lines.push_back({note.substr(begin, end == std::string::npos ? end : end - begin)});
        if (end == std::string::npos)
            break;
        begin = end + (note[end] == '\r' && end + 1 < note.size() && note[end + 1] == '\n' ? 2 : 1);
    }
    if (lines.front().text != text)
        heading.note.push_back({text});
    for (SourceText& line : lines)
        heading.note.push_back(std::move(line));
    return heading;
}

// ExportText, and a notice for control characters: XML 1.0 has no place for
// them, so the writer gives them as character references that this reader
// takes back but stricter ones refuse.
std::string XmlText(std::string_view sjis, int heading, int line, std::vector<Notice>& notices) {
    std::string text = ExportText(sjis, heading, line, notices);
    int controls = 0;
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')
            ++controls;
    if (controls > 0)
        notices.push_back({heading, line,
                           std::to_string(controls) +
                               (controls == 1 ? " control character" : " control characters") +
                               " written as XML 1.0 does not allow; other programs may refuse "
                               "the file"});
    return text;
}

// Whether an XML declaration's encoding names code page 932 or Shift_JIS.
bool IsShiftJisName(std::string_view name) {
    std::string lower;
    for (const char c : name)
        lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    for (const char* known : {"shift_jis", "shift-jis", "sjis", "x-sjis", "windows-31j", "cp932",
                              "ms_kanji", "csshiftjis"})
        if (lower == known)
            return true;
    return false;
}

// The line and column of byte `offset` of `text`, for messages.
std::string Position(std::string_view text, std::ptrdiff_t offset) {
    int line = 1;
    int column = 1;
    for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i) {
        if (text[static_cast<std::size_t>(i)] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

class OpmlExchange final : public Format {
public:
    std::string_view Name() const override { return "opml"; }
    std::string_view Title() const override { return "OPML"; }
    std::span<const std::string_view> Extensions() const override { return ExtensionList; }
    std::string_view ExportHelp() const override {
        return R"(OPML 2.0: one <outline> per heading, nested by level, the caption in
"text", the note's lines in "_note" joined by line breaks (no
"_note" for an empty note). A control character is written as a
reference, which XML 1.0 does not allow, and reported.)";
    }
    std::string_view ImportHelp() const override {
        return R"(each <outline> a heading, nested by level (the file in UTF-8, in
UTF-16 with a byte-order mark, or in Shift_JIS when its XML
declaration says so). "text" is the caption and "_note" the note's
lines; without "_note" the text is the note's one line. A "_note"
whose first line is not the text gets the text as a first line, so
that the caption stays the note's first line (the window makes a
heading's caption its note's first line).)";
    }
    std::string Write(const DocOutline& outline, std::vector<Notice>& notices) const override;
    std::vector<SourceHeading> Read(std::string_view text) const override;

private:
    static constexpr std::string_view ExtensionList[] = {".opml"};
};

std::string OpmlExchange::Write(const DocOutline& outline, std::vector<Notice>& notices) const {
    pugi::xml_document document;
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node opml = document.append_child("opml");
    opml.append_attribute("version") = "2.0";
    const std::string& name = outline.name;
    const std::size_t slash = name.rfind('/');
    opml.append_child("head").append_child("title").text() =
        ValidUtf8(slash == std::string::npos ? name : name.substr(slash + 1)).c_str();
    pugi::xml_node body = opml.append_child("body");

    // The open <outline> of each level above the current heading.
    std::vector<pugi::xml_node> open = {body};
    int number = 0;
    for (const DocHeading& heading : outline.headings) {
        ++number;
        open.resize(static_cast<std::size_t>(heading.level));
        pugi::xml_node node = open.back().append_child("outline");
        node.append_attribute("text") = XmlText(heading.caption, number, 0, notices).c_str();
        // An empty note has no "_note": the reader cannot tell an empty one from a
        // note of one empty line.
        if (!heading.note.empty()) {
            std::string note;
            for (std::size_t j = 0; j < heading.note.size(); ++j) {
                if (j > 0)
                    note += '\n';
                note += XmlText(heading.note[j], number, static_cast<int>(j + 1), notices);
            }
            node.append_attribute("_note") = note.c_str();
        }
        open.push_back(node);
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default | pugi::format_no_declaration,
                  pugi::encoding_utf8);
    return out.str();
}

std::vector<SourceHeading> OpmlExchange::Read(std::string_view text) const {
    // UTF-16 is converted here (see FromUtf16); the parser reads UTF-8 and
    // Latin-1 by its declaration. Japanese outliners also wrote Shift_JIS, which
    // it does not know, so such a file is read again after converting it.
    std::string converted;
    const auto starts = [&](std::string_view prefix) {
        return text.substr(0, prefix.size()) == prefix;
    };
    if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        converted = FromUtf16(text.substr(2), text[0] == '\xFE');
    } else if (starts(std::string_view("<\0?\0", 4)) || starts(std::string_view("\0<\0?", 4))) {
        converted = FromUtf16(text, text[0] == '\0');
    }
    if (!converted.empty())
        text = converted;
    // No XML holds a NUL; the parser would take one for the end of the file.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw ImportError("malformed XML: a NUL byte at " +
                          Position(text, static_cast<std::ptrdiff_t>(nul)));
    constexpr unsigned options = pugi::parse_default & ~pugi::parse_escapes;
    pugi::xml_document document;
    pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), options | pugi::parse_declaration,
                             converted.empty() ? pugi::encoding_auto : pugi::encoding_utf8);
    if (parsed && IsShiftJisName(document.child("xml").attribute("encoding").value())) {
        converted = cp932::ToUtf8(text);
        text = converted;
        parsed =
            document.load_buffer(converted.data(), converted.size(), options, pugi::encoding_utf8);
    }
    if (!parsed)
        throw ImportError("malformed XML: " + std::string(parsed.description()) + " at " +
                          Position(text, parsed.offset));
    const pugi::xml_node opml = document.document_element();
    if (std::string_view(opml.name()) != "opml")
        throw ImportError("not OPML: the document element is <" + std::string(opml.name()) +
                          ">, not <opml>");
    const pugi::xml_node body = opml.child("body");
    if (!body)
        throw ImportError("not OPML: <opml> has no <body>");

    // Depth first, in document order, without recursion: OPML nests as deep as it likes.
    std::vector<SourceHeading> headings;
    std::vector<pugi::xml_node> next = {body.child("outline")};
    while (!next.empty()) {
        pugi::xml_node node = next.back();
        if (!node) {
            next.pop_back();
            continue;
        }
        next.back() = node.next_sibling("outline");
        headings.push_back(FromOutline(node, static_cast<int>(next.size())));
        next.push_back(node.child("outline"));
    }
    return headings;
}

} // namespace

const Format& OpmlFormat() {
    static const OpmlExchange format;
    return format;
}

} // namespace moriso::doc
