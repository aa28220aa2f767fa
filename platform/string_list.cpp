#include "platform/string_list.h"

#include "platform/errors.h"
#include "platform/file_bytes.h"
#include "platform/sjis.h"

#include <algorithm>
#include <cstring>
#include <string.h>

namespace moriso {

namespace {
constexpr std::size_t BlockSize = 4096;
constexpr char CtrlZ = 0x1A;

// Bytes that end a line, end the text or are skipped.
constexpr bool IsSpecial(char c) {
    return c == '\r' || c == '\n' || c == CtrlZ || c == '\0';
}

// Splits `data` into lines by the reading rules of LoadFromBytes, appending to `out`.
void ReadLines(std::string_view data, TStringList& out) {
    std::size_t pos = 0;
    std::string line;
    bool inLine = false; // bytes of a line without its break have been seen
    auto finishLine = [&] {
        out.Add(sjis::Cut(line));
        line.clear();
        inLine = false;
    };
    while (pos < data.size()) {
        std::size_t usableEnd = data.size();
        if (data.size() - pos >= BlockSize) {
            // A full block: it is usable up to and including its last LF after the first byte.
            const void* lf = ::memrchr(data.data() + pos + 1, '\n', BlockSize - 1);
            if (!lf)
                throw EStreamError(msg::LineTooLong);
            usableEnd = static_cast<std::size_t>(static_cast<const char*>(lf) - data.data()) + 1;
        }
        std::size_t i = pos;
        while (i < usableEnd) {
            // The run of ordinary bytes up to the next byte with a meaning.
            std::size_t j = i;
            while (j < usableEnd && !IsSpecial(data[j]))
                ++j;
            if (j > i) {
                inLine = true;
                if (line.size() <= sjis::MaxLineBytes)
                    line.append(data.data() + i,
                                std::min(j - i, sjis::MaxLineBytes + 1 - line.size()));
            }
            if (j == usableEnd)
                break;
            const char c = data[j];
            i = j + 1;
            if (c == '\r') {
                if (i < usableEnd && data[i] == '\n')
                    ++i;
                finishLine();
            } else if (c == '\n') {
                finishLine();
            } else if (c == CtrlZ) {
                if (inLine)
                    finishLine();
                return;
            }
            // A NUL byte is skipped.
        }
        pos = usableEnd;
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

std::string TStringList::Extract(int index) {
    if (index < 0 || index >= Count())
        throw EListError(msg::ListIndex);
    return std::move(lines_[static_cast<std::size_t>(index)]);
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
