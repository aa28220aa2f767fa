/*
 * Converts note ranges to and from fixed four-byte records, and gathers note lines into large
 * blocks for a sink. A writer's output is complete only after Finish, since nothing else hands
 * over the last block.
 */
#include "files/formats.h"

#include <cstdint>

namespace moriso {

std::array<unsigned char, RangeRecordSize> EncodeRange(const NoteRange& range) {
    const auto start = static_cast<std::uint16_t>(range.Start);
    const auto count = static_cast<std::uint16_t>(range.Count);
    return {static_cast<unsigned char>(start & 0xFF), static_cast<unsigned char>(start >> 8),
            static_cast<unsigned char>(count & 0xFF), static_cast<unsigned char>(count >> 8)};
}

void AppendRange(std::string& file, const NoteRange& range) {
    const auto record = EncodeRange(range);
    file.append(reinterpret_cast<const char*>(record.data()), record.size());
}

NoteRange DecodeRange(const unsigned char* record) {
    NoteRange range;
    // The signed cast brings negative values back: FF FF reads as -1, which RangeFitsLines then
    // refuses.
    range.Start = static_cast<std::int16_t>(static_cast<std::uint16_t>(record[0] | record[1] << 8));
    range.Count = static_cast<std::int16_t>(static_cast<std::uint16_t>(record[2] | record[3] << 8));
    return range;
}

bool RangeFitsLines(const NoteRange& range, int lineCount) {
    if (range.Start < 0 || range.Count < 0)
        return false;
    // An empty range passes with a Start beyond the last line.
    return range.Count == 0 || range.Start + range.Count <= lineCount;
}

LineFileWriter::LineFileWriter(Sink sink) : sink_(std::move(sink)) {
    buffer_.reserve(BufferBytes);
}

void LineFileWriter::Add(const std::string& line) {
    // Flushing comes before appending: at most 65279 bytes stay, and a 255-byte line with CR LF
    // brings them to exactly 65536, the reserved size.
    if (buffer_.size() >= FlushAt) {
        sink_(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    buffer_ += line;
    buffer_ += "\r\n";
}

void LineFileWriter::Finish() {
    if (!buffer_.empty())
        sink_(buffer_.data(), buffer_.size());
    buffer_.clear();
}

std::string LineFileBytes(const TStringList& lines) {
    std::string out;
    LineFileWriter writer([&out](const char* data, std::size_t size) { out.append(data, size); });
    for (const std::string& line : lines.Lines())
        writer.Add(line);
    writer.Finish();
    return out;
}

} // namespace moriso
