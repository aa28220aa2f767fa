#include "cli/import_text.h"

#include "files/document_set.h"
#include "files/outline_file.h"
#include "platform/cp932.h"
#include "platform/sjis.h"
#include "platform/string_list.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace moriso::doc {

namespace {

// What became "?": the character with its code point, or the byte that began no
// UTF-8 character.
std::string Replacement(std::string_view utf8) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    char buffer[64];
    std::uint32_t code = 0;
    if (utf8.size() == 2)
        code = (b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu);
    else if (utf8.size() == 3)
        code = (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
    else if (utf8.size() == 4)
        code = (b(0) & 0x07u) << 18 | (b(1) & 0x3Fu) << 12 | (b(2) & 0x3Fu) << 6 | (b(3) & 0x3Fu);
    if (utf8.size() >= 2) {
        std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code));
        return std::string(buffer) + " \"" + std::string(utf8) + "\" is not in code page 932";
    }
    if (b(0) < 0x80) {
        std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(b(0)));
        return std::string(buffer) + " is not in code page 932";
    }
    std::snprintf(buffer, sizeof buffer, "byte 0x%02x is not UTF-8", b(0));
    return buffer;
}

std::string HeadingPlace(int heading) {
    return "heading " + std::to_string(heading) + ": ";
}

class Importer {
public:
    explicit Importer(std::vector<Notice>& notices) : notices_(notices) {}

    // `text` as code page 932, every substitution noticed at (heading_, line),
    // after what the reader changed.
    std::string Encode(const SourceText& text, int line) {
        for (const std::string& change : text.changes)
            Note(line, change);
        if (text.bytes)
            return text.text;
        return cp932::FromUtf8(text.text, [&](std::string_view replaced) {
            if (Counting())
                ++uncounted_;
            else
                Note(line, Replacement(replaced) + "; it became \"?\"");
        });
    }

    // Bytes of `text` that no set can carry become "?": those sjis::Storable
    // replaces, and in a caption CR, which the outline file reads as a line end
    // (a note line's breaks are split off before this).
    void Clean(std::string& text, int line) {
        if (line == 0) {
            for (char& c : text) {
                if (c == '\r') {
                    Note(line, "CR became \"?\"");
                    c = '?';
                }
            }
        }
        text = sjis::Storable(std::move(text), [&](std::size_t, char was) {
            Note(line, std::string(was == '\0' ? "NUL" : "Ctrl+Z") + " became \"?\"");
        });
    }

    // A notice, or only a count once the first MaxNoticePlaces are given: a
    // report costs no more than the first few places and a number, however
    // much the input has to change.
    void Note(int line, std::string what) {
        if (Counting())
            ++uncounted_;
        else
            notices_.push_back({heading_, line, std::move(what)});
    }

    // Whether the notices have all the places they give.
    bool Counting() const { return notices_.size() >= start_ + MaxNoticePlaces; }

    // The one notice for the changes past the first places.
    void Finish() {
        if (uncounted_ > 0)
            notices_.push_back({0, 0,
                                "and " + std::to_string(uncounted_) +
                                    (uncounted_ == 1 ? " more change" : " more changes")});
    }

    int heading_ = 0;

private:
    std::vector<Notice>& notices_;
    std::size_t start_ = notices_.size();
    std::size_t uncounted_ = 0;
};

} // namespace

std::string Describe(const Notice& notice) {
    if (notice.heading == 0)
        return notice.what;
    return "heading " + std::to_string(notice.heading) + ", " +
           (notice.line == 0 ? std::string("caption") : "line " + std::to_string(notice.line)) +
           ": " + notice.what;
}

void RefuseLevel(std::size_t heading, std::string_view level) {
    throw ImportError("heading " + std::to_string(heading) + ": level " + std::string(level) +
                      " is outside 1 to " + std::to_string(MaxLevel));
}

DocOutline ImportHeadings(const std::vector<SourceHeading>& source, std::vector<Notice>& notices) {
    if (source.empty())
        throw ImportError("the outline has no headings; a document needs at least one");
    if (source.size() > static_cast<std::size_t>(MaxDocumentHeadings))
        throw ImportError("the outline has " + std::to_string(source.size()) +
                          " headings; a document holds at most " +
                          std::to_string(MaxDocumentHeadings));
    // What no conversion can bring within the limits is refused before any is
    // made: a character takes at least one byte of code page 932 and at most four
    // of UTF-8, and every note line at least one line of the store.
    std::size_t fewestLines = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const SourceHeading& from = source[i];
        const std::size_t captionBytes =
            from.caption.bytes ? from.caption.text.size() : from.caption.text.size() / 4;
        if (captionBytes > sjis::MaxLineBytes)
            throw ImportError(HeadingPlace(static_cast<int>(i + 1)) + "the caption has at least " +
                              std::to_string(captionBytes) +
                              " bytes in code page 932; a caption holds at most 255");
        for (const SourceText& text : from.note) {
            const std::size_t bytes = text.bytes ? text.text.size() : text.text.size() / 4;
            fewestLines +=
                std::max<std::size_t>(1, (bytes + sjis::MaxLineBytes - 1) / sjis::MaxLineBytes);
        }
        if (fewestLines > static_cast<std::size_t>(TStringList::MaxCount))
            throw ImportError(HeadingPlace(static_cast<int>(i + 1)) + "the notes reach more than " +
                              std::to_string(TStringList::MaxCount) +
                              " lines; a document holds at most " +
                              std::to_string(TStringList::MaxCount));
    }
    DocOutline outline;
    outline.headings.reserve(source.size());
    Importer importer(notices);
    std::size_t lines = 0;
    int previousLevel = 0;
    for (const SourceHeading& from : source) {
        const int number = ++importer.heading_;
        if (from.level < 1 || from.level > MaxLevel)
            RefuseLevel(static_cast<std::size_t>(number), std::to_string(from.level));
        if (from.level > previousLevel + 1)
            throw ImportError(HeadingPlace(number) + "level " + std::to_string(from.level) +
                              (previousLevel == 0
                                   ? std::string(" for the first heading; it must be level 1")
                                   : " after level " + std::to_string(previousLevel) +
                                         "; a heading is at most one level deeper than the "
                                         "heading before it"));
        previousLevel = from.level;

        DocHeading heading;
        heading.level = from.level;
        heading.caption = importer.Encode(from.caption, 0);
        importer.Clean(heading.caption, 0);
        if (heading.caption.size() > sjis::MaxLineBytes)
            throw ImportError(HeadingPlace(number) + "the caption has " +
                              std::to_string(heading.caption.size()) +
                              " bytes in code page 932; a caption holds at most 255");

        int lineNumber = 0;
        for (const SourceText& text : from.note) {
            ++lineNumber;
            const std::string encoded = importer.Encode(text, lineNumber);
            // Each line break ends a line: CR LF, LF or CR, as the line file reads them.
            std::size_t begin = 0;
            bool broken = false;
            while (true) {
                std::size_t end = begin;
                while (end < encoded.size() && encoded[end] != '\r' && encoded[end] != '\n')
                    ++end;
                std::string piece = encoded.substr(begin, end - begin);
                importer.Clean(piece, lineNumber);
                int parts = 0;
                std::size_t total = piece.size();
                std::string_view rest = piece;
                do {
                    const std::size_t take = sjis::CutLength(rest, sjis::MaxLineBytes);
                    heading.note.emplace_back(rest.substr(0, take));
                    rest.remove_prefix(take);
                    ++parts;
                } while (!rest.empty());
                if (parts > 1)
                    importer.Note(lineNumber,
                                  std::to_string(total) + " bytes in code page 932, split into " +
                                      std::to_string(parts) + " lines of at most 255 bytes");
                if (end == encoded.size())
                    break;
                broken = true;
                begin = end + (encoded[end] == '\r' && end + 1 < encoded.size() &&
                                       encoded[end + 1] == '\n'
                                   ? 2
                                   : 1);
            }
            if (broken)
                importer.Note(lineNumber, "its line breaks made it more than one line");
        }
        // The outline file cannot hold a caption's leading TABs; the reader takes
        // such a caption back from its note's first line, when that is it.
        if (OutlineFileAltersCaption(heading.caption) &&
            (heading.note.empty() || heading.note.front() != heading.caption)) {
            heading.caption = OutlineFileCaption(heading.caption);
            importer.Note(0, "a caption cannot begin with a TAB; it became \"" +
                                 cp932::ToUtf8(heading.caption) + "\"");
        }
        lines += heading.note.size();
        if (lines > static_cast<std::size_t>(TStringList::MaxCount))
            throw ImportError(HeadingPlace(number) + "the notes reach more than " +
                              std::to_string(TStringList::MaxCount) +
                              " lines; a document holds at most " +
                              std::to_string(TStringList::MaxCount));
        outline.headings.push_back(std::move(heading));
    }
    importer.Finish();
    return outline;
}

std::string ExportText(std::string_view sjis, int heading, int line, std::vector<Notice>& notices) {
    std::string text = cp932::ToUtf8(sjis);
    std::size_t replaced = 0;
    for (std::size_t at = text.find("\xEF\xBF\xBD"); at != std::string::npos;
         at = text.find("\xEF\xBF\xBD", at + 3))
        ++replaced;
    if (replaced > 0)
        notices.push_back({heading, line,
                           replaced == 1 ? "1 byte that is no character of code page 932 became "
                                           "U+FFFD"
                                         : std::to_string(replaced) +
                                               " bytes that are no characters of code page 932 "
                                               "became U+FFFD"});
    return text;
}

std::string Hex(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out.push_back(Digits[c >> 4]);
        out.push_back(Digits[c & 0x0F]);
    }
    return out;
}

bool FromHex(std::string_view hex, std::string& bytes) {
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0)
        return false;
    bytes.clear();
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return true;
}

std::string ValidUtf8(std::string_view text) {
    // The JSON library's writer already knows UTF-8: its replacing mode gives a
    // literal of valid UTF-8, which reads back as the text wanted.
    const std::string literal = nlohmann::json(std::string(text))
                                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json::parse(literal).get<std::string>();
}

} // namespace moriso::doc
