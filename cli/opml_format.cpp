// OPML 2.0 through pugixml. Other outliners show "text" as a heading's title
// and "_note" as the text under it, so a heading's caption goes into "text" and
// its note's lines after the caption into "_note", joined by LF (the XML writer
// escapes the line breaks, so they survive an XML reader's attribute
// normalisation). What plain Unicode text in those two cannot give back exactly
// goes into attributes of Moriso's own, written only where they are needed and
// named "_moriso..." so that other tools leave them alone:
//   _morisoNote="rest"   the note is the caption, then _note's lines (none
//                        without _note): written where the plain reading below
//                        would take the lines otherwise, as for [A, A, b],
//                        [A, ""] or a blank caption that is the note's one line;
//   _morisoNote="all"    the note is _note's lines alone (none without _note):
//                        the caption is not the note's first line, or the note
//                        is empty under a caption that is not blank;
//   _morisoRaw="1"       "text" is the caption as it stands, although it would
//                        read as HTML;
//   _morisoBytes="HEX"   the caption's code page 932 bytes, where Unicode gives
//                        other bytes back (the codes that have two forms, as
//                        NEC's row 13 and its selection of IBM's extensions;
//                        bytes that are no character; control characters, which
//                        XML 1.0 cannot hold and "text" shows as U+FFFD);
//   _morisoLineBytes="N:HEX ..."  the same for line N of _note (from 1).
// A byte attribute is used only while its text still shows what the
// attribute's bytes show, so an edit made in another outliner wins over it.

#include "cli/formats.h"

#include "platform/cp932.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstdint>
#include <sstream>

namespace moriso::doc {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// The Unicode text that "text" or a line of "_note" holds for the bytes `sjis`:
// their characters, with the control characters that XML 1.0 has no place for
// (all below U+0020 but TAB and LF) and bytes that are no character as U+FFFD.
std::string Shown(std::string_view sjis) {
    std::string text = cp932::ToUtf8(sjis);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
            text.replace(i, 1, Replacement);
            i += Replacement.size() - 1;
        }
    }
    return text;
}

// The characters of the named HTML references a title is likely to hold; any
// other name is left as it is written. A no-break space shows as a space.
struct NamedReference {
    std::string_view name, text;
};
constexpr NamedReference NamedReferences[] = {
    {"amp", "&"},
    {"lt", "<"},
    {"gt", ">"},
    {"quot", "\""},
    {"apos", "'"},
    {"nbsp", " "},
    {"copy", "\u00A9"},
    {"reg", "\u00AE"},
    {"trade", "\u2122"},
    {"hellip", "\u2026"},
    {"mdash", "\u2014"},
    {"ndash", "\u2013"},
    {"lsquo", "\u2018"},
    {"rsquo", "\u2019"},
    {"ldquo", "\u201C"},
    {"rdquo", "\u201D"},
    {"laquo", "\u00AB"},
    {"raquo", "\u00BB"},
    {"middot", "\u00B7"},
    {"bull", "\u2022"},
    {"yen", "\u00A5"},
    {"times", "\u00D7"},
    {"divide", "\u00F7"},
    {"deg", "\u00B0"},
    {"plusmn", "\u00B1"},
    {"sect", "\u00A7"},
    {"para", "\u00B6"},
    {"cent", "\u00A2"},
    {"pound", "\u00A3"},
    {"euro", "\u20AC"},
};

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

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

constexpr std::uint32_t ReplacementCode = 0xFFFD;

bool IsCharacter(std::uint32_t code) {
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// UTF-8 for a code point of an HTML numeric reference; U+FFFD for one that is
// no character, as HTML reads it.
std::string Utf8(std::uint32_t code) {
    std::string out;
    AppendUtf8(code != 0 && IsCharacter(code) ? code : ReplacementCode, out);
    return out;
}

// An attribute's value with its XML references resolved. The parser leaves them
// to us, because it resolves &#0; to a NUL that ends its value there: here it is
// a NUL byte, which the import reports and replaces, and a reference to a
// surrogate or past U+10FFFF is U+FFFD, which it reports too. HTML in "text" is
// read after this, from the value an XML reader sees.
std::string DecodeReferences(std::string_view raw) {
    static constexpr std::pair<std::string_view, char> Named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::size_t found =
            raw[i] == '&' ? raw.substr(i, 13).find(';') : std::string_view::npos;
        if (found == std::string_view::npos) {
            out += raw[i];
            continue;
        }
        const std::size_t semicolon = i + found;
        const std::string_view name = raw.substr(i + 1, found - 1);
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
                AppendUtf8(error == std::errc() && IsCharacter(code) ? code : ReplacementCode, out);
            }
        }
        if (known)
            i = semicolon;
        else
            out += raw[i];
    }
    return out;
}

// The value of `node`'s attribute `name` as an XML reader sees it.
std::string AttributeValue(const pugi::xml_node& node, const char* name) {
    return DecodeReferences(node.attribute(name).value());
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
        AppendUtf8(u >= 0xD800 && u <= 0xDFFF ? ReplacementCode : u, out);
    }
    if (text.size() % 2 != 0)
        AppendUtf8(ReplacementCode, out);
    return out;
}

// The HTML tags and comments of one text, found in one pass however the text
// is written: a search that found no end is not made again.
class TagFinder {
public:
    explicit TagFinder(std::string_view text) : text_(text) {}

    // The length of the tag or comment that begins at `at`, or 0: "<" or "</"
    // and a letter, up to the ">" that ends it outside quoted attribute values;
    // "<!--" up to "-->". "<" before anything else ("<金曜>", "a < b") is text.
    // Calls come with `at` growing and never inside a tag found before.
    std::size_t LengthAt(std::size_t at) {
        const std::string_view text = text_.substr(at);
        if (text.substr(0, 4) == "<!--") {
            // No "-->" begins between the last search's start and what it
            // found, so a later start up to there finds the same.
            if (!searched_ || (commentEnd_ != std::string_view::npos && at + 4 > commentEnd_)) {
                commentEnd_ = text_.find("-->", at + 4);
                searched_ = true;
            }
            return commentEnd_ == std::string_view::npos ? 0 : commentEnd_ + 3 - at;
        }
        std::size_t i = text.size() > 1 && text[1] == '/' ? 2 : 1;
        if (i >= text.size() || !IsAsciiLetter(text[i]))
            return 0;
        while (i < text.size() &&
               (IsAsciiLetter(text[i]) || IsAsciiDigit(text[i]) || text[i] == '-'))
            ++i;
        if (i < text.size() && text[i] != '>' && text[i] != '/' && text[i] != ' ' &&
            text[i] != '\t' && text[i] != '\n')
            return 0;
        // Each place is scanned at most once outside quotes and once inside each
        // kind: a scan that reaches a place in a state an earlier scan had there
        // goes on as that one did, to the end of the text without a ">".
        if (seen_.empty())
            seen_.resize(text_.size());
        char quote = 0;
        for (; i < text.size(); ++i) {
            const unsigned char state = quote == 0 ? 1 : quote == '"' ? 2 : 4;
            unsigned char& seen = seen_[at + i];
            if ((seen & state) != 0)
                return 0;
            seen |= state;
            const char c = text[i];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return i + 1;
            }
        }
        return 0;
    }

private:
    std::string_view text_;
    bool searched_ = false;
    std::size_t commentEnd_ = std::string_view::npos;
    std::vector<unsigned char> seen_;
};

// The character reference that begins `text` ("&amp;", "&#38;", "&#x26;"): its
// length, with its character in `character`; 0 for none.
std::size_t ReferenceLength(std::string_view text, std::string& character) {
    const std::size_t semicolon = text.substr(0, 13).find(';');
    if (semicolon == std::string_view::npos || semicolon < 2 || semicolon > 12)
        return 0;
    const std::string_view body = text.substr(1, semicolon - 1);
    if (body[0] == '#') {
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        const std::string_view digits = body.substr(hex ? 2 : 1);
        std::uint32_t code = 0;
        if (digits.empty() || digits.size() > 7)
            return 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        if (error != std::errc() || end != digits.data() + digits.size())
            return 0;
        character = Utf8(code);
        return semicolon + 1;
    }
    for (const NamedReference& named : NamedReferences) {
        if (named.name == body) {
            character = named.text;
            return semicolon + 1;
        }
    }
    return 0;
}

// What an HTML `text` shows: tags and comments dropped (a link shows as its
// text), character references resolved. When `changes` is given, what changed
// goes there as one line, the first few changes named.
std::string HtmlText(std::string_view text, std::vector<std::string>* changes) {
    constexpr int Named = 6;
    std::string out;
    out.reserve(text.size());
    std::string listed;
    int count = 0;
    const auto change = [&](const std::string& what) {
        if (++count <= Named)
            listed += (count == 1 ? "" : ", ") + what;
    };
    TagFinder tags(text);
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        std::string character;
        if (rest[0] == '<') {
            if (const std::size_t tag = tags.LengthAt(i); tag > 0) {
                const std::string_view written = rest.substr(0, tag);
                change(written.size() > 40 ? std::string(written.substr(0, 37)) + "..."
                                           : std::string(written) + " dropped");
                i += tag;
                continue;
            }
        } else if (rest[0] == '&') {
            if (const std::size_t reference = ReferenceLength(rest, character); reference > 0) {
                change(std::string(rest.substr(0, reference)) + " as \"" + character + "\"");
                out += character;
                i += reference;
                continue;
            }
        }
        out += rest[0];
        ++i;
    }
    if (changes && count > 0)
        changes->push_back(
            "\"text\" read as HTML, as the format allows: " + listed +
            (count > Named ? " and " + std::to_string(count - Named) + " more" : std::string()));
    return out;
}

bool IsBlankText(std::string_view text) {
    return text.empty() || text == " ";
}

// A "_note" split at CR LF, LF or CR.
std::vector<std::string> SplitLines(std::string_view note) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = note.find_first_of("\r\n", begin);
        lines.emplace_back(note.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos)
            return lines;
        begin = end + (note[end] == '\r' && end + 1 < note.size() && note[end + 1] == '\n' ? 2 : 1);
    }
}

// The bytes of a byte attribute's `hex` when they still show as `shown`.
bool MatchingBytes(std::string_view hex, const std::string& shown, std::string& bytes) {
    return FromHex(hex, bytes) && Shown(bytes) == shown;
}

// Line patches of "_morisoLineBytes" applied to `lines`; an entry that does not
// fit is left out and said at the line it names (or the caption).
void ApplyLineBytes(std::string_view entries, std::vector<SourceText>& lines,
                    SourceText& caption) {
    std::size_t begin = 0;
    while (begin < entries.size()) {
        std::size_t end = entries.find(' ', begin);
        if (end == std::string_view::npos)
            end = entries.size();
        const std::string_view entry = entries.substr(begin, end - begin);
        begin = end + 1;
        if (entry.empty())
            continue;
        const std::size_t colon = entry.find(':');
        std::size_t number = 0;
        bool used = false;
        if (colon != std::string_view::npos) {
            const auto [stop, error] = std::from_chars(entry.data(), entry.data() + colon, number);
            std::string bytes;
            if (error == std::errc() && stop == entry.data() + colon && number >= 1 &&
                number <= lines.size() &&
                MatchingBytes(entry.substr(colon + 1), lines[number - 1].text, bytes)) {
                lines[number - 1].text = std::move(bytes);
                lines[number - 1].bytes = true;
                used = true;
            }
        }
        if (!used) {
            SourceText& at =
                number >= 1 && number <= lines.size() ? lines[number - 1] : caption;
            at.changes.push_back("the _morisoLineBytes entry \"" +
                                 std::string(entry.substr(0, 24)) +
                                 (entry.size() > 24 ? "...\"" : "\"") +
                                 " does not hold the bytes of a line of the note (was it edited "
                                 "elsewhere?); the line was taken as it stands");
        }
    }
}

// A heading's caption and note from an <outline>. The caption is "text": its
// _morisoBytes, or the text as it stands with _morisoRaw, or else the text read
// as HTML. The note is as _morisoNote says (above); without it:
//  - no "_note", or an empty one: the caption as its one line, or no line for a
//    blank text (empty, or the one space a new heading has);
//  - a "_note" whose first line is the text: the note as it stands (outliners
//    that repeat the title, and Moriso's own exports before _morisoNote);
//  - any other "_note": the caption first, then the note's lines (Moriso's
//    exports, and outliners that keep the title apart from the note).
SourceHeading FromOutline(const pugi::xml_node& node, int level) {
    SourceHeading heading;
    heading.level = level;
    const std::string text = AttributeValue(node, "text");
    SourceText& caption = heading.caption;
    caption.text.clear();
    if (node.attribute("_morisoBytes")) {
        caption.bytes = MatchingBytes(AttributeValue(node, "_morisoBytes"), text, caption.text);
        if (!caption.bytes)
            caption.changes.emplace_back("_morisoBytes does not hold the bytes of \"text\" (was "
                                         "it edited elsewhere?); the text was taken");
    }
    if (!caption.bytes)
        caption.text = AttributeValue(node, "_morisoRaw") == "1"
                           ? text
                           : HtmlText(text, &caption.changes);
    const auto captionLine = [&] { return SourceText{caption.text, caption.bytes, {}}; };

    const pugi::xml_attribute noteAttribute = node.attribute("_note");
    const std::string note = DecodeReferences(noteAttribute.value());
    std::vector<SourceText> lines;
    if (noteAttribute)
        for (std::string& line : SplitLines(note))
            lines.push_back({std::move(line), false, {}});
    const bool firstLineIsText = !lines.empty() && lines.front().text == text;
    if (node.attribute("_morisoLineBytes"))
        ApplyLineBytes(AttributeValue(node, "_morisoLineBytes"), lines, caption);

    const std::string mode = AttributeValue(node, "_morisoNote");
    if (mode != "all" && mode != "rest") {
        if (!mode.empty())
            caption.changes.push_back("_morisoNote=\"" + std::string(mode.substr(0, 20)) +
                                      "\" is not known; the note was read without it");
        if (!noteAttribute || note.empty()) {
            if (!IsBlankText(text))
                heading.note.push_back(captionLine());
            return heading;
        }
    }
    if (mode == "rest" || (mode != "all" && !firstLineIsText))
        heading.note.push_back(captionLine());
    for (SourceText& line : lines)
        heading.note.push_back(std::move(line));
    return heading;
}

// The attributes of a heading's <outline>: "text" and "_note" as other tools
// read them, and the _moriso ones where the reading above would not give the
// heading's bytes back from those two.
void WriteOutline(pugi::xml_node node, const DocHeading& heading) {
    const std::string text = Shown(heading.caption);
    node.append_attribute("text") = text.c_str();
    if (cp932::FromUtf8(text) != heading.caption)
        node.append_attribute("_morisoBytes") = Hex(heading.caption).c_str();
    else if (HtmlText(text, nullptr) != text)
        node.append_attribute("_morisoRaw") = "1";

    const std::vector<std::string>& note = heading.note;
    const bool captionFirst = !note.empty() && note.front() == heading.caption;
    const std::size_t first = captionFirst ? 1 : 0;
    std::string joined;
    std::string patches;
    std::string firstShown;
    for (std::size_t j = first; j < note.size(); ++j) {
        std::string line = Shown(note[j]);
        if (cp932::FromUtf8(line) != note[j])
            patches.append(patches.empty() ? "" : " ")
                .append(std::to_string(j - first + 1))
                .append(":")
                .append(Hex(note[j]));
        if (j == first)
            firstShown = line;
        else
            joined += '\n';
        joined += line;
    }
    const bool hasNote = note.size() > first;
    // Whether the reading without _morisoNote gives the note back.
    const bool plain = captionFirst ? (hasNote ? !joined.empty() && firstShown != text
                                               : !IsBlankText(text))
                                    : note.empty() && IsBlankText(text);
    if (hasNote)
        node.append_attribute("_note") = joined.c_str();
    if (!plain)
        node.append_attribute("_morisoNote") = captionFirst ? "rest" : "all";
    if (!patches.empty())
        node.append_attribute("_morisoLineBytes") = patches.c_str();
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
"text" and the note's lines after the caption in "_note", joined by
line breaks, so that other outliners show the title once. Where
those two cannot give the heading back byte for byte (a caption that
is not the note's first line, an empty note under a caption, codes
that code page 932 writes two ways, bytes that are no character,
control characters, a caption that would read as HTML), attributes
named "_moriso..." that other tools ignore say the rest.)";
    }
    std::string_view ImportHelp() const override {
        return R"(each <outline> a heading, nested by level (the file in UTF-8, in
UTF-16 with a byte-order mark, or in Shift_JIS when its XML
declaration says so). "text" is the caption, read as HTML as the
format allows (tags dropped, a link as its text, references
resolved; each change reported). The note is the caption and then
the lines of "_note"; without "_note" the caption alone (nothing for
a blank caption); a "_note" whose first line is the text, as some
outliners write it, is the whole note. Moriso's "_moriso..."
attributes are used where they still match the text.)";
    }
    std::string Write(const DocOutline& outline, std::vector<Notice>& notices) const override;
    std::vector<SourceHeading> Read(std::string_view text) const override;

private:
    static constexpr std::string_view ExtensionList[] = {".opml"};
};

std::string OpmlExchange::Write(const DocOutline& outline, std::vector<Notice>&) const {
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
    for (const DocHeading& heading : outline.headings) {
        open.resize(static_cast<std::size_t>(heading.level));
        pugi::xml_node node = open.back().append_child("outline");
        WriteOutline(node, heading);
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
