#include "platform/text_file.h"

#include "platform/cp932.h"
#include "platform/record_file.h"
#include "platform/text_source.h"

#include <algorithm>

namespace moriso {

namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LEBom = "\xFF\xFE";
constexpr std::string_view Utf16BEBom = "\xFE\xFF";

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. Sets
// `wide` when some character is not ASCII.
bool IsUtf8(std::string_view bytes, bool& wide) {
    wide = false;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        wide = true;
        std::size_t n = 0;
        unsigned low = 0x80;
        unsigned high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            if (c == 0xE0)
                low = 0xA0;
            if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (i + n >= size)
            return false;
        if (b[i + 1] < low || b[i + 1] > high)
            return false;
        for (std::size_t k = 2; k <= n; ++k)
            if ((b[i + k] & 0xC0) != 0x80)
                return false;
        i += n + 1;
    }
    return true;
}

bool IsIso2022Jp(std::string_view bytes) {
    if (std::any_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return false;
    for (const std::string_view escape : {"\x1B$B", "\x1B$@", "\x1B(J", "\x1B(I"})
        if (bytes.find(escape) != std::string_view::npos)
            return true;
    return false;
}

// Whether every byte from 0x80 up stands where EUC-JP puts it: a pair of
// 0xA1-0xFE, 0x8E before a half-width kana, 0x8F before a pair. A Shift-JIS
// text fails this at its first lead byte of 0x81-0x9F, before any converter runs.
bool LooksLikeEucJp(std::string_view bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    const auto high = [](unsigned c) { return c >= 0xA1 && c <= 0xFE; };
    for (std::size_t i = 0; i < size;) {
        const unsigned c = b[i];
        if (c < 0x80) {
            ++i;
        } else if (i + 1 < size && ((high(c) && high(b[i + 1])) ||
                                    (c == 0x8E && b[i + 1] >= 0xA1 && b[i + 1] <= 0xDF))) {
            i += 2;
        } else if (c == 0x8F && i + 2 < size && high(b[i + 1]) && high(b[i + 2])) {
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

bool HasHighBytes(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// How much of a file is looked at before deciding whether to read it whole.
constexpr std::size_t SniffBytes = std::size_t{64} * 1024;

// Whether `start`, the beginning of a longer file, already rules out every
// encoding but Shift-JIS: no byte-order mark, a byte of 0x80 or more (so no
// ISO-2022-JP), and neither UTF-8 nor EUC-JP up to a character that may be
// cut off at its end.
bool SurelyShiftJis(std::string_view start) {
    if (StartsWith(start, Utf8Bom) || StartsWith(start, Utf16LEBom) ||
        StartsWith(start, Utf16BEBom) || start.size() <= 4)
        return false;
    const std::string_view whole = start.substr(0, start.size() - 3);
    bool wide = false;
    return HasHighBytes(whole) && !IsUtf8(whole, wide) && !LooksLikeEucJp(whole);
}

const char* IconvName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return "UTF-16LE";
    case TextEncoding::Utf16BE:
        return "UTF-16BE";
    case TextEncoding::Iso2022Jp:
        return "ISO-2022-JP";
    case TextEncoding::EucJp:
        return "EUC-JP";
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::ShiftJis:
        break;
    }
    return "CP932";
}

std::string ReadAtMost(IFileCalls& calls, const std::string& fileName, std::size_t limit) {
    FileSource source(calls, fileName, fileName);
    std::string bytes;
    std::size_t used = 0;
    for (;;) {
        bytes.resize(std::min(limit + 1, std::max<std::size_t>(used * 2, std::size_t{64} * 1024)));
        const std::size_t n = source.ReadSome(bytes.data() + used, bytes.size() - used);
        used += n;
        if (n == 0 || used > limit)
            break;
    }
    bytes.resize(used);
    return bytes;
}

} // namespace

const char* EncodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::ShiftJis:
        return "Shift-JIS";
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Utf16LE:
        return "UTF-16 LE";
    case TextEncoding::Utf16BE:
        return "UTF-16 BE";
    case TextEncoding::Iso2022Jp:
        return "ISO-2022-JP";
    case TextEncoding::EucJp:
        return "EUC-JP";
    }
    return "Shift-JIS";
}

TextEncoding DetectEncoding(std::string_view bytes) {
    if (StartsWith(bytes, Utf8Bom))
        return TextEncoding::Utf8;
    if (StartsWith(bytes, Utf16LEBom))
        return TextEncoding::Utf16LE;
    if (StartsWith(bytes, Utf16BEBom))
        return TextEncoding::Utf16BE;
    if (IsIso2022Jp(bytes))
        return TextEncoding::Iso2022Jp;
    if (!HasHighBytes(bytes))
        return TextEncoding::ShiftJis;
    bool wide = false;
    if (IsUtf8(bytes, wide) && wide)
        return TextEncoding::Utf8;
    if (LooksLikeEucJp(bytes) && cp932::IsValidIn(bytes, "EUC-JP") &&
        !cp932::IsValidIn(bytes, "CP932"))
        return TextEncoding::EucJp;
    return TextEncoding::ShiftJis;
}

ConvertedText ConvertText(std::string_view bytes) {
    ConvertedText converted;
    converted.encoding = DetectEncoding(bytes);
    if (converted.encoding == TextEncoding::ShiftJis) {
        converted.sjis = std::string(bytes);
        return converted;
    }
    std::string utf8;
    switch (converted.encoding) {
    case TextEncoding::Utf8:
        utf8 = StartsWith(bytes, Utf8Bom) ? std::string(bytes.substr(Utf8Bom.size()))
                                          : std::string(bytes);
        break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        utf8 = cp932::ToUtf8From(bytes.substr(2), IconvName(converted.encoding));
        break;
    default:
        utf8 = cp932::ToUtf8From(bytes, IconvName(converted.encoding));
        break;
    }
    converted.sjis = cp932::FromUtf8(utf8, [&](std::string_view character) {
        if (converted.replaced.find(character) == std::string::npos)
            converted.replaced.append(character);
    });
    return converted;
}

ConvertedText ReadTextFile(IFileCalls& calls, const std::string& fileName, TStringList& lines) {
    // The start of the file nearly always settles it: a Shift-JIS file, the
    // common case, is then read from the disk block by block as it always was,
    // without being held whole.
    const std::string start = ReadAtMost(calls, fileName, SniffBytes);
    if (start.size() > SniffBytes && SurelyShiftJis(start)) {
        FileSource source(calls, fileName, fileName);
        lines.LoadFromSource(source, nullptr, LongLines::Keep);
        return {};
    }
    std::string bytes =
        start.size() > SniffBytes ? ReadAtMost(calls, fileName, MaxConvertedBytes) : start;
    if (bytes.size() > MaxConvertedBytes || DetectEncoding(bytes) == TextEncoding::ShiftJis) {
        // Too large for any note in whatever encoding, or Shift-JIS: read as it
        // always was, so that the reader's own limits refuse a file too large.
        bytes = std::string();
        FileSource source(calls, fileName, fileName);
        lines.LoadFromSource(source, nullptr, LongLines::Keep);
        return {};
    }
    ConvertedText converted = ConvertText(bytes);
    lines.LoadFromBytes(converted.sjis, nullptr, LongLines::Keep);
    return converted;
}

} // namespace moriso
