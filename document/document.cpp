#include "document/document.h"

#include "platform/errors.h"

#include <algorithm>
#include <vector>

namespace moriso {

Document::Document(IFailureDisplay* failures)
    : olTree(failures), NoteStore(std::make_unique<TStringList>()) {}

NoteRange* Document::AttachedRange(std::int32_t index) {
    return olTree.Items(index).Data();
}

NoteRange& Document::RangeOf(std::int32_t index) {
    NoteRange* range = AttachedRange(index);
    if (!range)
        throw EOutlineError(msg::OutlineIndexNotFound);
    return *range;
}

long long Document::LiveLinesExcept(std::int32_t except) {
    long long lines = 0;
    const std::int32_t count = olTree.ItemCount();
    for (std::int32_t i = 1; i <= count; ++i) {
        const NoteRange* range = AttachedRange(i);
        if (i != except && range && range->Count > 0)
            lines += range->Count;
    }
    return lines;
}

void Document::AttachNewRange(std::int16_t index) {
    // Only a heading just made has an empty slot. A number whose low 16 bits name
    // a heading that already has its range is not the new heading's: refuse it
    // rather than give that other heading a second range.
    TOutlineNode& node = olTree.Items(index);
    if (node.Data())
        throw EOutlineError(msg::OutlineIndexNotFound);
    NoteRange range;
    range.Start = static_cast<std::int16_t>(NoteStore->Count());
    range.Count = 0;
    node.SetData(range);
}

void Document::FreeAllRanges() {
    olTree.Clear();
}

void Document::Clear() {
    NoteStore->Clear();
    FreeAllRanges();
}

void Document::CompactStore() {
    // Every range is checked before anything moves: a range that reaches past the
    // store, or more lines than a store holds, fails the compaction with every
    // range and line as they were. The ranges are read once, into one contiguous
    // list, since they lie scattered in memory.
    struct Placed {
        NoteRange* range;
        std::int16_t start;
        std::int16_t count;
    };
    const std::int32_t count = olTree.ItemCount();
    TStringList& old = *NoteStore;
    std::vector<Placed> ranges;
    ranges.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    long long total = 0;
    olTree.ForEachItem([&](TOutlineNode& heading) {
        NoteRange* range = heading.Data();
        if (!range)
            return;
        if (range->Count > 0) {
            if (range->Start < 0 || range->Start + range->Count > old.Count())
                throw EListError(msg::ListIndex);
            total += range->Count;
        }
        ranges.push_back({range, range->Start, range->Count});
    });
    if (total > TStringList::MaxCount)
        throw EListError(msg::ListIndex);

    // The old store goes, so its lines are moved rather than copied; a line that
    // two ranges share (a damaged document) is copied from its first new place.
    auto fresh = std::make_unique<TStringList>();
    fresh->Reserve(static_cast<int>(total));
    std::vector<std::int32_t> movedTo(static_cast<std::size_t>(old.Count()), -1);
    for (const Placed& placed : ranges) {
        const auto start = static_cast<std::int16_t>(fresh->Count());
        for (int j = 0; j < placed.count; ++j) {
            const int line = placed.start + j;
            std::int32_t& moved = movedTo[static_cast<std::size_t>(line)];
            if (moved >= 0) {
                fresh->Add(fresh->Strings(moved));
            } else {
                moved = fresh->Count();
                fresh->Add(old.Extract(line));
            }
        }
        placed.range->Start = start;
    }
    NoteStore = std::move(fresh);
}

std::vector<std::string> Document::NoteLines(std::int32_t index) {
    const NoteRange& range = RangeOf(index);
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(std::max<int>(range.Count, 0)));
    for (int j = 0; j < range.Count; ++j)
        lines.push_back(NoteStore->Strings(range.Start + j));
    return lines;
}

SubtreeCopy Document::CopySubtree(std::int32_t index) {
    const std::int32_t count = olTree.SubtreeCount(index);
    const int topLevel = olTree.Items(index).Level();
    SubtreeCopy copy;
    copy.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = index; i < index + count; ++i) {
        TOutlineNode& heading = olTree.Items(i);
        copy.push_back({heading.Level() - topLevel, heading.Text(), heading.Expanded(),
                        NoteLines(i)});
    }
    return copy;
}

bool Document::MakeRoom(long long lines) {
    if (lines <= TStringList::MaxCount - NoteStore->Count())
        return true;
    if (LiveLinesExcept(0) + lines > TStringList::MaxCount)
        return false;
    CompactStore();
    return true;
}

std::int32_t Document::InsertSubtree(std::int32_t parent, std::size_t position,
                                     const SubtreeCopy& copy) {
    long long lines = 0;
    for (const HeadingCopy& heading : copy)
        lines += static_cast<long long>(heading.lines.size());
    if (!MakeRoom(lines))
        throw EListError(msg::ListIndex);
    std::vector<TOutline::NewHeading> made;
    made.reserve(copy.size());
    for (const HeadingCopy& heading : copy) {
        NoteRange range;
        range.Start = static_cast<std::int16_t>(NoteStore->Count());
        range.Count = static_cast<std::int16_t>(heading.lines.size());
        for (const std::string& line : heading.lines)
            NoteStore->Add(line);
        made.push_back({heading.depth, heading.caption, heading.expanded, range});
    }
    // Should the outline refuse the place, the lines appended are merely stale.
    return olTree.InsertSubtree(parent, position, made);
}

void Document::SetNote(std::int32_t index, std::vector<std::string> lines) {
    NoteRange& range = RangeOf(index);
    const auto count = static_cast<long long>(lines.size());
    if (count > TStringList::MaxCount - NoteStore->Count()) {
        // The note's own lines go stale with this change: compaction drops them too.
        if (LiveLinesExcept(index) + count > TStringList::MaxCount)
            throw EListError(msg::ListIndex);
        const std::int16_t countBefore = range.Count;
        range.Count = 0;
        try {
            CompactStore();
        } catch (...) {
            range.Count = countBefore;
            throw;
        }
    }
    range.Start = static_cast<std::int16_t>(NoteStore->Count());
    range.Count = static_cast<std::int16_t>(count);
    for (std::string& line : lines)
        NoteStore->Add(std::move(line));
}

void Document::TakeContents(Document& other) {
    if (&other == this)
        return;
    olTree.TakeHeadings(other.olTree);
    NoteStore = std::move(other.NoteStore);
}

} // namespace moriso
