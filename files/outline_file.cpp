// The outline file: its writer, and its reader with the block rules that decide
// when a line counts as too long.

#include "files/outline_file.h"

#include "platform/errors.h"
#include "document/outline.h"
#include "platform/sjis.h"
#include "platform/text_source.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

namespace moriso {

namespace {

constexpr char Tab = '\t';
constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr char CtrlZ = 0x1A;

// Where the usable part of `block` ends. A block shorter than BlockSize ends the
// data and is usable to its end; a full block ends after its last CR among bytes
// 2 to 4095 (after the LF that follows that CR, if one does).
std::size_t UsableEnd(std::string_view block) {
    if (block.size() < BlockReader::BlockSize)
        return block.size();
    for (std::size_t i = BlockReader::BlockSize - 2; i >= 1; --i) {
        if (block[i] == Cr)
            return i + 1 + (block[i + 1] == Lf ? 1 : 0);
    }
    throw EStreamError(msg::LineTooLong);
}

// Reads the heading lines of an outline file in order and hands each to
// `place(climbs, caption)`: the new heading becomes the last child of the heading
// reached by going up `climbs` times from the previous heading (from the root,
// for the first line, with `climbs` 0). The caption is the raw line after its
// TABs. Raises the reader's errors for a line too long, a level that jumps by
// more than one and a climb past the root, and "ファイル読み込みエラー" at the
// heading after the first `maxHeadings`.
template <typename Place>
void ReadHeadingLines(BlockReader& blocks, std::int32_t maxHeadings, Place place) {
    std::size_t previousLevel = 0;
    std::size_t depth = 0; // of the previous heading; the root's is 0
    std::int32_t count = 0;
    auto line = [&](std::size_t level, std::string_view caption) {
        std::size_t climbs = 0;
        if (count == 0 || level > previousLevel) {
            if (level > previousLevel + 1)
                throw EStreamError(msg::FileReadError);
        } else {
            climbs = previousLevel - level + 1;
            if (climbs > depth)
                throw EStreamError(msg::FileReadError);
        }
        if (count == maxHeadings)
            throw EReadError(msg::FileReadError);
        place(climbs, caption);
        ++count;
        depth = depth - climbs + 1;
        previousLevel = level;
    };

    for (;;) {
        const std::string_view data = blocks.Next();
        if (data.empty())
            return;
        const std::size_t end = UsableEnd(data);
        const char* const bytes = data.data();
        std::size_t i = 0;
        while (i < end) {
            const std::size_t lineStart = i;
            std::size_t level = 0;
            while (i < end && data[i] == Tab) {
                ++level;
                ++i;
            }
            const std::size_t captionStart = i;
            const void* cr = std::memchr(bytes + i, Cr, end - i);
            const std::size_t lineEnd =
                cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - bytes) : end;
            const void* ctrlZ = std::memchr(bytes + i, CtrlZ, lineEnd - i);
            i = ctrlZ ? static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - bytes) : lineEnd;
            const std::string_view caption = data.substr(captionStart, i - captionStart);
            if (ctrlZ) {
                if (i > lineStart)
                    line(level, caption);
                return;
            }
            line(level, caption);
            if (i < end) {
                ++i;
                if (i < end && data[i] == Lf)
                    ++i;
            }
        }
        blocks.Consume(end);
    }
}

} // namespace

bool OutlineFileAltersCaption(std::string_view caption) {
    return (!caption.empty() && caption.front() == Tab) ||
           std::any_of(caption.begin(), caption.end(),
                       [](char c) { return c == Cr || c == CtrlZ; });
}

std::string OutlineFileCaption(std::string_view caption) {
    // A CR would read back as a line end, Ctrl+Z as the end of the file, and a
    // leading TAB (also one that follows a dropped byte) as one more level.
    std::string written;
    written.reserve(caption.size());
    for (const char c : caption) {
        if (c == Cr || c == CtrlZ || (c == Tab && written.empty()))
            continue;
        written.push_back(c);
    }
    return written;
}

std::string OutlineFileBytes(TOutline& outline,
                             const std::function<void(const TOutlineNode&)>& visit,
                             const TOutlineNode* renamed, std::string_view caption) {
    const std::int32_t count = outline.ItemCount();
    std::string out;
    out.reserve(static_cast<std::size_t>(count) * 32);
    // In heading order a heading's parent is on the path to the heading before it,
    // so the path gives every heading's depth without walking up from each.
    std::vector<const TOutlineNode*> path;
    outline.ForEachItem([&](const TOutlineNode& node) {
        while (!path.empty() && path.back() != node.Parent())
            path.pop_back();
        out.append(path.size(), Tab);
        path.push_back(&node);
        const std::string_view text = &node == renamed ? caption : std::string_view(node.Text());
        if (OutlineFileAltersCaption(text))
            out += OutlineFileCaption(text);
        else
            out += text;
        out += "\r\n";
        if (visit)
            visit(node);
    });
    return out;
}

std::string TOutline::SaveToBytes() {
    return OutlineFileBytes(*this);
}

void TOutline::LoadFromSource(IByteSource& source, std::int32_t maxHeadings, ReadReport* report) {
    if (root_->kids_) {
        // Built aside and taken over whole, so that a failure leaves the outline as it was.
        TOutline aside;
        aside.LoadFromSource(source, maxHeadings, report);
        TakeHeadings(aside);
        return;
    }

    // An empty outline is built in place, each run of siblings getting its tree
    // as it ends; a failure leaves it empty.
    TOutlineNode* const root = root_.get();
    Building building;
    StartBuilding(building, root);
    // The headings come in item order: the walks' list is made as they come.
    Forget();
    order_.clear();
    std::size_t depth = 0; // of the heading read last
    std::int32_t made = 0;
    // Every heading read starts collapsed: the shown rows are the top-level
    // headings, measured as they come, while each is at hand.
    std::size_t longestTopLevel = 0;
    std::size_t topLevelRows = 0;
    std::vector<std::int32_t> topLevelLengths(sjis::MaxLineBytes + 1, 0);
    BlockReader blocks(source);
    try {
        ReadHeadingLines(blocks, maxHeadings, [&](std::size_t climbs, std::string_view caption) {
            depth = depth + 1 - climbs;
            // Enough bytes to tell whether the 255th byte starts a double-byte character.
            std::string kept = sjis::Cut(caption.substr(0, sjis::MaxLineBytes + 1));
            if (report && caption.size() > sjis::MaxLineBytes)
                report->cuts.push_back({static_cast<int>(made), caption.size(), kept.size()});
            const std::size_t bytes = kept.size();
            order_.push_back(BuildHeading(
                building, depth,
                std::unique_ptr<TOutlineNode>(new TOutlineNode(nullptr, std::move(kept)))));
            ++made;
            if (depth == 1) {
                ++topLevelRows;
                longestTopLevel = std::max(longestTopLevel, bytes);
                ++topLevelLengths[bytes];
            }
        });
        FinishBuilding(building);
    } catch (...) {
        Clear();
        throw;
    }
    widestAtLevel_.assign(1, -1);
    rowsOfLength_.assign(1, {});
    if (topLevelRows > 0) {
        widestAtLevel_.push_back(static_cast<int>(longestTopLevel));
        rowsOfLength_.push_back(std::move(topLevelLengths));
    }
    extentValid_ = true;
    orderValid_ = true;
    selected_ = FirstChild(root);
    Tell({OutlineChange::Kind::Reset});
    Changed();
}

void TOutline::LoadFromBytes(std::string_view data) {
    MemorySource source(data);
    LoadFromSource(source);
}

} // namespace moriso
