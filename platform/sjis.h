#pragma once
// Shift-JIS (code page 932) byte strings. Note text stays in these bytes inside
// the program; only the front end and the command-line tool convert.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace moriso::sjis {

// The longest caption or note line, in bytes.
inline constexpr std::size_t MaxLineBytes = 255;

// A byte that starts a double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The longest prefix of `text` of at most `limit` bytes that does not end in the
// middle of a double-byte character. Scans from the start, so a trail byte that
// looks like a lead byte is never mistaken for one.
std::size_t CutLength(std::string_view text, std::size_t limit = MaxLineBytes);

// `text` cut to at most 255 bytes, never leaving half a double-byte character.
std::string Cut(std::string_view text, std::size_t limit = MaxLineBytes);

// Calls `piece` with each part of `line` as a document holds it: parts of at most
// `limit` bytes, in order, none ending inside a double-byte character, so that
// the parts joined give the line back. An empty line is one empty part. Returns
// the number of parts.
template <class Piece>
std::size_t ForEachPiece(std::string_view line, Piece piece, std::size_t limit = MaxLineBytes) {
    std::size_t parts = 0;
    do {
        const std::size_t take = CutLength(line, limit);
        piece(line.substr(0, take));
        line.remove_prefix(take);
        ++parts;
    } while (!line.empty());
    return parts;
}

// How many lines `line` takes in a document (ForEachPiece).
std::size_t PieceCount(std::string_view line, std::size_t limit = MaxLineBytes);

// The store lines a note of `text` (CR LF breaks) takes: each hard line counted
// by PieceCount; a break at the very end starts no further line.
std::size_t StoredLineCount(std::string_view text);

// `text` as a document can hold it: every line and caption that enters a
// document passes through here, so that whatever the program writes reads back
// as written. A NUL byte (which the line file's reader skips) and Ctrl+Z (which
// ends the file there) become "?", as any character the code page cannot hold
// does. Neither is ever the second byte of a double-byte character.
std::string Storable(std::string text);

// Storable, telling `replaced` of every byte it replaced, in the order they
// stand: its index in `text` and the byte it was.
std::string Storable(std::string text,
                     const std::function<void(std::size_t at, char was)>& replaced);

// The one line-break conversion: appends `text` to `out` with every line break
// (CR LF, lone CR, lone LF) written as `lineBreak`, and returns how many breaks
// it wrote. Byte-wise, as CR and LF are never the trail byte of a character.
int AppendWithLineBreaks(std::string& out, std::string_view text, std::string_view lineBreak);
std::string WithLineBreaks(std::string_view text, std::string_view lineBreak);

} // namespace moriso::sjis
