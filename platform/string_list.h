#pragma once
// TStringList: an ordered list of Shift-JIS lines with a fixed capacity.

#include "platform/text_source.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace moriso {

// What the text reader does with a line longer than 255 bytes: cut it there (the
// line file's rule), or keep it whole for the caller to split.
enum class LongLines { Cut, Keep };

class TStringList {
public:
    // The capacity grows to 4, 8 and 16 slots, then by 16 at a time, and never
    // beyond 16380 slots; so the step from 16368 to 16384 slots is refused and a
    // list holds at most 16368 lines.
    static constexpr int MaxCount = 16368;

    TStringList() : generation_(NextGeneration()) {}
    // A copy is a list of its own: it gets its own generation.
    TStringList(const TStringList& other) : lines_(other.lines_), generation_(NextGeneration()) {}
    TStringList& operator=(const TStringList& other) {
        lines_ = other.lines_;
        generation_ = NextGeneration();
        return *this;
    }
    TStringList(TStringList&& other) noexcept
        : lines_(std::move(other.lines_)), generation_(other.generation_) {
        other.generation_ = NextGeneration();
    }
    TStringList& operator=(TStringList&& other) noexcept {
        lines_ = std::move(other.lines_);
        generation_ = other.generation_;
        other.generation_ = NextGeneration();
        return *this;
    }

    int Count() const { return static_cast<int>(lines_.size()); }
    // The line at `index`; raises EListError for an index outside 0..Count()-1.
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }

    // Appends a line. At MaxCount lines raises EListError and leaves the list as it was.
    void Add(std::string line);
    // Appends every line of `other`, one Add each; lines added before a failure stay.
    void AddStrings(const TStringList& other);
    void Clear() {
        lines_.clear();
        generation_ = NextGeneration();
    }
    // Makes room for `count` lines in all, so that adding them moves nothing.
    void Reserve(int count) { lines_.reserve(static_cast<std::size_t>(std::max(count, 0))); }
    // Moves the line at `index` out of the list, leaving an empty line in its
    // place; raises EListError for an index outside 0..Count()-1.
    std::string Extract(int index);
    // Room for `extra` more lines without reaching the capacity.
    bool HasRoomFor(std::size_t extra) const {
        return lines_.size() + extra <= static_cast<std::size_t>(MaxCount);
    }

    // Replaces the lines with those of a text file. Lines end at CR LF, lone LF or
    // lone CR; a Ctrl+Z byte ends the text; NUL bytes are skipped; each line keeps
    // its first 255 bytes (cut before a split double-byte character). The file is
    // taken in blocks of 4096 bytes, each later block right after the last LF of
    // the one before; a full block with no LF after its first byte raises
    // EStreamError "行が長すぎます". A file that cannot be opened raises EFOpenError
    // with the name as given, and so does anything that is not a regular file (a
    // folder, a FIFO, a device). The file is read block by block, never past the
    // block that breaks a rule, so the 16369th line ends the reading with
    // EListError, however long the file. On any failure the list is unchanged.
    void LoadFromFile(const std::string& fileName);
    // The same reading rules over any source; `report`, when given, is told what
    // was cut or skipped. With LongLines::Keep no line is cut (a line still ends
    // within a block, so it is bounded by the block size).
    void LoadFromSource(IByteSource& source, ReadReport* report = nullptr,
                        LongLines longLines = LongLines::Cut);
    void LoadFromBytes(std::string_view data, ReadReport* report = nullptr,
                       LongLines longLines = LongLines::Cut);

    const std::vector<std::string>& Lines() const { return lines_; }
    void Swap(TStringList& other) noexcept {
        lines_.swap(other.lines_);
        generation_ = NextGeneration();
        other.generation_ = NextGeneration();
    }
    bool operator==(const TStringList& other) const { return lines_ == other.lines_; }

    // While the generation stays the same, the list's lines 0..n-1 are the lines
    // they were when it was read, for the n lines the list held then: lines are
    // only appended. Anything else (Clear, Extract, a load, Swap) gives the list
    // a new generation, and no two lists ever share one, so a reader can keep
    // what it derived from the lines until the generation moves.
    std::uint64_t Generation() const { return generation_; }

private:
    static std::uint64_t NextGeneration();

    std::vector<std::string> lines_;
    std::uint64_t generation_;
};

} // namespace moriso
