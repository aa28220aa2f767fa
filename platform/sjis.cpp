#include "platform/sjis.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace moriso::sjis {

std::size_t CutLength(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text.size();
    std::size_t i = 0;
    while (i < limit) {
        const std::size_t width =
            (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
        if (i + width > limit)
            break;
        i += width;
    }
    return i;
}

std::size_t PieceCount(std::string_view line, std::size_t limit) {
    if (line.size() <= limit)
        return 1;
    return ForEachPiece(line, [](std::string_view) {}, limit);
}

std::size_t StoredLineCount(std::string_view text) {
    std::size_t lines = 0;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines += PieceCount(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1));
    }
    return lines;
}

std::string Cut(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, CutLength(text, limit)));
}

namespace {

// The bytes no document can hold, and what stands in for them.
constexpr char Nul = '\0';
constexpr char CtrlZ = '\x1A';
constexpr char StoredInstead = '?';

} // namespace

std::string Storable(std::string text) {
    return Storable(std::move(text), nullptr);
}

std::string Storable(std::string text,
                     const std::function<void(std::size_t at, char was)>& replaced) {
    // Nearly every line holds neither byte: a search for each (memchr) finds
    // that out far faster than a byte-by-byte test, and only a line that holds
    // one is rewritten.
    const std::size_t first = std::min(text.find(Nul), text.find(CtrlZ));
    for (std::size_t i = first; i < text.size(); ++i) {
        const char was = text[i];
        if (was == Nul || was == CtrlZ) {
            text[i] = StoredInstead;
            if (replaced)
                replaced(i, was);
        }
    }
    return text;
}

int AppendWithLineBreaks(std::string& out, std::string_view text, std::string_view lineBreak) {
    if (!std::memchr(text.data(), '\n', text.size()) &&
        !std::memchr(text.data(), '\r', text.size())) {
        out.append(text);
        return 0;
    }
    int breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out.append(lineBreak);
            ++breaks;
        } else {
            out.push_back(c);
        }
    }
    return breaks;
}

std::string WithLineBreaks(std::string_view text, std::string_view lineBreak) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    AppendWithLineBreaks(out, text, lineBreak);
    return out;
}

} // namespace moriso::sjis
