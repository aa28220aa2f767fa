#include "platform/string_list.h"

#include "platform/errors.h"
#include "platform/sjis.h"
#include "platform/text_source.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string.h>

namespace moriso {

namespace {
constexpr char CtrlZ = 0x1A;

// The bytes of a block that end a line, end the text or are skipped (CR, LF,
// Ctrl+Z, NUL), found in order. Each kind's next place is remembered until the
// scan passes it, so a block is searched once per kind at memchr's speed, also
// when it is full of one kind (a line file of NUL bytes).
class SpecialFinder {
public:
    SpecialFinder(const char* data, std::size_t end) : data_(data), end_(end) {
        for (std::size_t k = 0; k < Kinds; ++k)
            next_[k] = Find(k, 0);
    }
    // The first of them at or after `i`; `end` when there is none.
    std::size_t Next(std::size_t i) {
        std::size_t stop = end_;
        for (std::size_t k = 0; k < Kinds; ++k) {
            if (next_[k] < i)
                next_[k] = Find(k, i);
            stop = std::min(stop, next_[k]);
        }
        return stop;
    }

private:
    static constexpr std::size_t Kinds = 4;
    static constexpr char Special[Kinds] = {'\n', '\r', CtrlZ, '\0'};
    std::size_t Find(std::size_t kind, std::size_t from) const {
        const void* p = std::memchr(data_ + from, Special[kind], end_ - from);
        return p ? static_cast<std::size_t>(static_cast<const char*>(p) - data_) : end_;
    }
    const char* data_;
    std::size_t end_;
    std::size_t next_[Kinds];
};

// Splits the blocks into lines by the reading rules of LoadFromFile, appending
// to `out` and noting in `report` what was cut or skipped.
void ReadLines(BlockReader& blocks, TStringList& out, ReadReport* report, LongLines longLines) {
    const std::size_t keep =
        longLines == LongLines::Keep ? BlockReader::BlockSize : sjis::MaxLineBytes + 1;
    std::string line;
    bool inLine = false;  // bytes of a line without its break have been seen
    std::size_t seen = 0; // the line's bytes in the file, skipped NULs left out
    auto finishLine = [&] {
        if (longLines == LongLines::Cut)
            line.resize(sjis::CutLength(line));
        if (report && line.size() < seen)
            report->cuts.push_back({out.Count(), seen, line.size()});
        out.Add(std::move(line));
        line = std::string();
        inLine = false;
        seen = 0;
    };
    for (;;) {
        const std::string_view block = blocks.Next();
        if (block.empty())
            break;
        const char* const bytes = block.data();
        std::size_t usableEnd = block.size();
        if (block.size() == BlockReader::BlockSize) {
            // A full block: it is usable up to and including its last LF after the first byte.
            const void* lf = ::memrchr(bytes + 1, '\n', BlockReader::BlockSize - 1);
            if (!lf)
                throw EStreamError(msg::LineTooLong);
            usableEnd = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes) + 1;
        }
        std::size_t i = 0;
        SpecialFinder specials(bytes, usableEnd);
        while (i < usableEnd) {
            // The run of ordinary bytes up to the next byte with a meaning; a line
            // keeps one byte beyond 255, so that the cut can tell whether its last
            // character is whole.
            const std::size_t j = specials.Next(i);
            if (j > i) {
                inLine = true;
                seen += j - i;
                if (line.size() < keep)
                    line.append(bytes + i, std::min(j - i, keep - line.size()));
            }
            if (j == usableEnd)
                break;
            const char c = bytes[j];
            i = j + 1;
            if (c == '\r') {
                if (i < usableEnd && bytes[i] == '\n')
                    ++i;
                finishLine();
            } else if (c == '\n') {
                finishLine();
            } else if (c == CtrlZ) {
                if (inLine)
                    finishLine();
                return;
            } else {
                // A NUL byte is skipped, and the run of them it begins with it.
                std::size_t run = 1;
                while (i < usableEnd && bytes[i] == '\0')
                    ++i, ++run;
                if (report)
                    report->skippedNuls += run;
            }
        }
        blocks.Consume(usableEnd);
    }
    if (inLine)
        finishLine();
}
} // namespace

const std::string& TStringList::Strings(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(msg::ListIndex);
    return lines_[static_cast<std::size_t>(index)];
}

std::uint64_t TStringList::NextGeneration() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::string TStringList::Extract(int index) {
    if (index < 0 || index >= Count())
        throw EListError(msg::ListIndex);
    generation_ = NextGeneration();
    return std::move(lines_[static_cast<std::size_t>(index)]);
}

void TStringList::Add(std::string line) {
    if (Count() >= MaxCount)
        throw EListError(msg::ListIndex);
    lines_.push_back(std::move(line));
}

void TStringList::AddStrings(const TStringList& other) {
    if (&other == this) {
        // Adding grows the very list being read: only its lines from before are
        // added, each copied into Add's argument before the list can move.
        const std::size_t count = lines_.size();
        for (std::size_t i = 0; i < count; ++i)
            Add(lines_[i]);
        return;
    }
    for (const auto& line : other.lines_)
        Add(line);
}

void TStringList::LoadFromSource(IByteSource& source, ReadReport* report, LongLines longLines) {
    TStringList read;
    BlockReader blocks(source);
    ReadLines(blocks, read, report, longLines);
    Swap(read);
}

void TStringList::LoadFromBytes(std::string_view data, ReadReport* report, LongLines longLines) {
    MemorySource source(data);
    LoadFromSource(source, report, longLines);
}

void TStringList::LoadFromFile(const std::string& fileName) {
    FileSource source(SystemFileCalls(), fileName, fileName);
    LoadFromSource(source);
}

} // namespace moriso
