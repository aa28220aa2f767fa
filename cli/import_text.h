#pragma once
// From what a format reads to a document the program can save, and back: the
// conversion between Unicode and code page 932 with a report of every character
// that changed, the 255-byte line limit, the bytes a set cannot carry, and the
// format's limits on levels, headings and lines, all checked before anything is
// written.

#include "cli/doc_headings.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace moriso::doc {

// An input the import refuses; nothing has been written. The message says why.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text as a format gives it: Unicode in UTF-8, or the document's own bytes
// where the format carries them (JSON's hex fields, OPML's _moriso attributes).
// `changes` says what the reader itself changed on the way (markup it read as
// the text it shows, say); ImportHeadings reports each at the text's place.
struct SourceText {
    std::string text;
    bool bytes = false;
    std::vector<std::string> changes = {};
};

struct SourceHeading {
    int level = 1;
    SourceText caption;
    std::vector<SourceText> note;
};

// Something the conversion changed, at heading `heading` (1-based), in its
// caption (line 0) or at note line `line` (1-based, of the note as read).
struct Notice {
    int heading = 0;
    int line = 0;
    std::string what;
};

// How many changes an import names with their places; past them it counts.
inline constexpr std::size_t MaxNoticePlaces = 20;

// "heading 3, line 2: what" or "heading 3, caption: what"; a notice of
// heading 0 (the count of changes past the first places) is its text alone.
std::string Describe(const Notice& notice);

// Raises the ImportError for heading `heading` (1-based) whose level, written
// as the input gives it, lies outside 1 to MaxLevel. For readers whose levels
// may not fit an int.
[[noreturn]] void RefuseLevel(std::size_t heading, std::string_view level);

// The document for `source`, as code page 932 bytes:
//  - Unicode that code page 932 cannot hold, and bytes that are not UTF-8,
//    become "?", one notice each;
//  - a note line that holds line breaks becomes one line per break;
//  - NUL and Ctrl+Z, which the files cannot carry, become "?" with a notice each
//    (sjis::Storable), as does CR in a caption, which the outline file would read
//    as a line end; a caption's LF stays, as the outline file keeps it;
//  - a note line longer than 255 bytes is split into lines of at most 255 bytes,
//    never inside a double-byte character, with a notice;
//  - a caption's leading TABs, which the outline file cannot hold, are dropped
//    with a notice, unless the caption is its note's first line.
// The first MaxNoticePlaces changes are noticed with their places, the rest
// counted in one last notice of heading 0.
// Raises ImportError, before converting anything where the sizes already tell,
// for an empty outline, a first heading not at level 1, a
// level more than one deeper than the heading before or deeper than MaxLevel, a
// caption longer than 255 bytes, more than 32767 headings or more than 16368 note
// lines.
DocOutline ImportHeadings(const std::vector<SourceHeading>& source, std::vector<Notice>& notices);

// UTF-8 for the document's bytes `sjis`; a notice when some bytes are no
// character of code page 932 (they become U+FFFD).
std::string ExportText(std::string_view sjis, int heading, int line, std::vector<Notice>& notices);

// `bytes` as lower-case hex, two digits a byte.
std::string Hex(std::string_view bytes);

// The bytes of `hex` (digits in either case), or false when it is not hex.
bool FromHex(std::string_view hex, std::string& bytes);

// `text` with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

} // namespace moriso::doc
