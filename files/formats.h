#pragma once
// The line file's writer and the range file's records. The outline file's
// writer and reader are TOutline's (files/outline_file.cpp); the line file's
// reader is TStringList's.

#include "document/note_range.h"
#include "platform/string_list.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace moriso {

inline constexpr std::size_t RangeRecordSize = 4;

// The range file's record for a range: Start then Count, each little-endian.
std::array<unsigned char, RangeRecordSize> EncodeRange(const NoteRange& range);
NoteRange DecodeRange(const unsigned char* record);
// Appends the record for `range` to the range file's bytes `file`.
void AppendRange(std::string& file, const NoteRange& range);

// A record that a document with `lineCount` note lines can carry: Start and Count
// not negative, and a non-empty range inside the lines.
bool RangeFitsLines(const NoteRange& range, int lineCount);

// Writes the line file: every line, then CR LF. Lines are gathered in a buffer
// that goes to `sink` whenever it holds FlushAt bytes or more before a line is
// added, and at Finish; a line of 255 bytes and its CR LF always fit in what is
// left. The file's contents are those of the old 4096-byte buffer written out at
// 3840 bytes, in far fewer writes. `sink` raises whatever a failed write calls for.
class LineFileWriter {
public:
    static constexpr std::size_t BufferBytes = std::size_t{64} * 1024;
    static constexpr std::size_t FlushAt = BufferBytes - 256;
    using Sink = std::function<void(const char* data, std::size_t size)>;

    explicit LineFileWriter(Sink sink);
    void Add(const std::string& line);
    void Finish();

private:
    Sink sink_;
    std::string buffer_;
};

// The line file's bytes for `lines`.
std::string LineFileBytes(const TStringList& lines);

} // namespace moriso
