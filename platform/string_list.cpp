#include "platform/string_list.h"

#include "platform/errors.h"
#include "platform/file_bytes.h"
#include "platform/sjis.h"

#include <cstring>

namespace moriso {

namespace {
constexpr std::size_t BlockSize = 4096;
constexpr char CtrlZ = 0x1A;

// Splits `data` into lines by the reading rules of LoadFromBytes, appending to `out`.
void ReadLines(std::string_view data, TStringList& out) {
    std::size_t pos = 0;
    std::string line;
    std::size_t rawLength = 0; // bytes of the current line seen, NULs included
    auto finishLine = [&] {
        out.Add(sjis::Cut(line));
        line.clear();
        rawLength = 0;
    };
    while (pos < data.size()) {
        std::size_t usableEnd = data.size();
        if (data.size() - pos >= BlockSize) {
            // A full block: it is usable up to and including its last LF after the first byte.
            const char* blockStart = data.data() + pos;
            std::size_t lastLf = std::string_view::npos;
            for (std::size_t i = BlockSize - 1; i >= 1; --i) {
                if (blockStart[i] == '\n') {
                    lastLf = i;
                    break;
                }
            }
            if (lastLf == std::string_view::npos)
                throw EStreamError(msg::LineTooLong);
            usableEnd = pos + lastLf + 1;
        }
        for (std::size_t i = pos; i < usableEnd; ++i) {
            const char c = data[i];
            if (c == '\r') {
                if (i + 1 < usableEnd && data[i + 1] == '\n')
                    ++i;
                finishLine();
            } else if (c == '\n') {
                finishLine();
            } else if (c == CtrlZ) {
                if (rawLength > 0)
                    finishLine();
                return;
            } else {
                ++rawLength;
                if (c != '\0' && line.size() < sjis::MaxLineBytes + 1)
                    line.push_back(c);
            }
        }
        pos = usableEnd;
    }
    if (rawLength > 0)
        finishLine();
}
} // namespace

const std::string& TStringList::Strings(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(msg::ListIndex);
    return lines_[static_cast<std::size_t>(index)];
}

void TStringList::Add(std::string line) {
    if (Count() >= MaxCount)
        throw EListError(msg::ListIndex);
    lines_.push_back(std::move(line));
}

void TStringList::AddStrings(const TStringList& other) {
    if (&other == this) {
        const TStringList copy = other;
        AddStrings(copy);
        return;
    }
    for (const auto& line : other.lines_)
        Add(line);
}

void TStringList::LoadFromBytes(std::string_view data) {
    TStringList read;
    ReadLines(data, read);
    Swap(read);
}

void TStringList::LoadFromFile(const std::string& fileName) {
    std::string data;
    if (!ReadWholeFile(fileName, data))
        throw EFOpenError(msg::CannotOpenFile(fileName));
    LoadFromBytes(data);
}

} // namespace moriso
