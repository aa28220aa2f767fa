// The outline file: its writer, and its reader with the block rules that decide
// when a line counts as too long.

#include "platform/outline_file.h"

#include "platform/errors.h"
#include "platform/file_bytes.h"
#include "platform/outline.h"
#include "platform/sjis.h"

#include <utility>

namespace moriso {

namespace {

constexpr std::size_t BlockSize = 4096;
constexpr char Tab = '\t';
constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr char CtrlZ = 0x1A;

// Where the usable part of the block starting at `pos` ends. A block that reaches
// the end of the data is usable to its end; a full block ends after its last CR
// among bytes 2 to 4095 (after the LF that follows that CR, if one does).
std::size_t UsableEnd(std::string_view data, std::size_t pos) {
    if (data.size() - pos < BlockSize)
        return data.size();
    for (std::size_t i = BlockSize - 2; i >= 1; --i) {
        if (data[pos + i] == Cr)
            return pos + i + 1 + (data[pos + i + 1] == Lf ? 1 : 0);
    }
    throw EStreamError(msg::LineTooLong);
}

} // namespace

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

std::string TOutline::SaveToBytes() {
    std::string out;
    std::vector<std::pair<const TOutlineNode*, std::size_t>> stack;
    for (auto it = root_->children_.rbegin(); it != root_->children_.rend(); ++it)
        stack.emplace_back(it->get(), 0);
    while (!stack.empty()) {
        const auto [node, tabs] = stack.back();
        stack.pop_back();
        out.append(tabs, Tab);
        out += OutlineFileCaption(node->text_);
        out += "\r\n";
        for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
            stack.emplace_back(it->get(), tabs + 1);
    }
    return out;
}

void TOutline::LoadFromBytes(std::string_view data) {
    TOutline aside;
    TOutlineNode* const root = aside.Root();
    TOutlineNode* previous = root;
    std::size_t previousLevel = 0;
    bool first = true;

    auto place = [&](std::size_t level, std::string_view caption) {
        TOutlineNode* parent;
        if (first || level > previousLevel) {
            if (level > previousLevel + 1)
                throw EStreamError(msg::FileReadError);
            parent = previous;
        } else {
            parent = previous;
            for (std::size_t climbs = previousLevel - level + 1; climbs > 0; --climbs) {
                if (parent == root)
                    throw EStreamError(msg::FileReadError);
                parent = parent->parent_;
            }
        }
        // Enough bytes to tell whether the 255th byte starts a double-byte character.
        previous =
            aside.AppendChildNode(parent, sjis::Cut(caption.substr(0, sjis::MaxLineBytes + 1)));
        previousLevel = level;
        first = false;
    };

    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::size_t end = UsableEnd(data, pos);
        std::size_t i = pos;
        while (i < end) {
            const std::size_t lineStart = i;
            std::size_t level = 0;
            while (i < end && data[i] == Tab) {
                ++level;
                ++i;
            }
            const std::size_t captionStart = i;
            while (i < end && data[i] != Cr && data[i] != CtrlZ)
                ++i;
            const std::string_view caption = data.substr(captionStart, i - captionStart);
            if (i < end && data[i] == CtrlZ) {
                if (i > lineStart)
                    place(level, caption);
                TakeHeadings(aside);
                return;
            }
            place(level, caption);
            if (i < end) {
                ++i;
                if (i < end && data[i] == Lf)
                    ++i;
            }
        }
        pos = end;
    }
    TakeHeadings(aside);
}

void TOutline::LoadFromFile(const std::string& fileName) {
    std::string data;
    if (!ReadWholeFile(fileName, data))
        throw EFOpenError(msg::CannotOpenFile(fileName));
    LoadFromBytes(data);
}

} // namespace moriso
