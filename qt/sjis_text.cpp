#include "qt/sjis_text.h"

#include "platform/cp932.h"
#include "platform/sjis.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace moriso {

namespace {

// What code page 932 makes of each BMP character, learned on first use: bits
// 0-15 its code (the byte itself, or lead byte << 8 | trail byte), bits 16-17
// its byte length, bit 18 set when it becomes "?" (0: not yet known).
constexpr std::uint32_t LostBit = 1u << 18;
std::array<std::uint32_t, 0x10000> codeTable{};

std::uint32_t LearnCode(char16_t c) {
    std::uint32_t& known = codeTable[c];
    if (c == 0x1A || c == 0 || (c >= 0xD800 && c <= 0xDFFF)) {
        known = '?' | 1u << 16 | LostBit;
    } else if (c < 0x80) {
        known = c | 1u << 16;
    } else {
        const QByteArray utf8 = QString(QChar(c)).toUtf8();
        const std::string bytes = cp932::FromUtf8(std::string_view(utf8.data(), utf8.size()));
        const auto byte = [&](std::size_t i) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
        };
        if (bytes.size() == 2)
            known = (byte(0) << 8 | byte(1)) | 2u << 16;
        else if (bytes == "?")
            known = '?' | 1u << 16 | LostBit;
        else
            known = byte(0) | 1u << 16;
    }
    return known;
}

inline std::uint32_t BmpCode(char16_t c) {
    const std::uint32_t known = codeTable[c];
    return known != 0 ? known : LearnCode(c);
}

int BmpBytes(char16_t c) {
    return static_cast<int>(BmpCode(c) >> 16 & 3);
}

bool BmpLost(char16_t c) {
    return (BmpCode(c) & LostBit) != 0;
}

// Code page 932 decoded: every single byte taken once from the converter, and
// each lead/trail pair on its first use (0: not yet asked; no pair reads as
// NUL). Asking for all pairs up front would cost the first heading painted
// thousands of conversions. A sequence that is no character reads as U+FFFD for
// its first byte, as the converter reads it.
struct DecodeTable {
    std::array<char16_t, 256> single{};
    std::array<bool, 256> lead{};
    std::vector<char16_t> pair = std::vector<char16_t>(0x10000, u'\0');

    static bool DecodeOne(std::string_view bytes, char16_t& out) {
        const QString text = QString::fromStdString(cp932::ToUtf8(bytes));
        if (text.size() != 1 || text[0] == QChar(0xFFFD))
            return false;
        out = text[0].unicode();
        return true;
    }

    DecodeTable() {
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            if (!DecodeOne(std::string_view(&byte, 1), single[b])) {
                single[b] = u'\uFFFD';
                lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            }
        }
    }

    char16_t Pair(unsigned leadByte, unsigned trailByte) {
        char16_t& known = pair[static_cast<std::size_t>(leadByte << 8 | trailByte)];
        if (known == u'\0') {
            const char bytes[2] = {static_cast<char>(leadByte), static_cast<char>(trailByte)};
            if (trailByte < 0x40 || trailByte > 0xFC || !DecodeOne(std::string_view(bytes, 2), known))
                known = u'\uFFFD';
        }
        return known;
    }
};

DecodeTable& SharedDecodeTable() {
    static DecodeTable table;
    return table;
}

} // namespace

QString FromSjis(std::string_view sjis) {
    DecodeTable& table = SharedDecodeTable();
    const auto* in = reinterpret_cast<const unsigned char*>(sjis.data());
    const std::size_t size = sjis.size();
    // At most one character per byte; the rest is cut off at the end.
    QString text(static_cast<qsizetype>(size), Qt::Uninitialized);
    char16_t* const start = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = start;
    for (std::size_t i = 0; i < size;) {
        const unsigned b = in[i];
        if (b < 0x80) {
            *out++ = static_cast<char16_t>(b);
            ++i;
        } else if (table.lead[b] && i + 1 < size) {
            const char16_t c = table.Pair(b, in[i + 1]);
            *out++ = c;
            i += c == u'\uFFFD' ? 1 : 2;
        } else {
            *out++ = table.single[b];
            ++i;
        }
    }
    text.truncate(out - start);
    return text;
}

std::string ToSjis(QStringView text) {
    // Ctrl+Z marks the end of a document's files and NUL is not read back: a
    // note holding one would save a document that no longer reads back. They can
    // only arrive pasted, and read as "?" like any other character a document
    // cannot hold (sjis::Storable, the rule where text enters a document).
    const qsizetype size = text.size();
    std::string sjis(static_cast<std::size_t>(size) * 2, '\0');
    char* out = sjis.data();
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        if (c < 0x80 && c != 0x1A && c != 0) {
            *out++ = static_cast<char>(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            *out++ = '?'; // nothing beyond the Basic Multilingual Plane
            ++i;
            continue;
        }
        const std::uint32_t code = BmpCode(c);
        if ((code >> 16 & 3) == 2) {
            out[0] = static_cast<char>(code >> 8 & 0xFF);
            out[1] = static_cast<char>(code & 0xFF);
            out += 2;
        } else {
            *out++ = static_cast<char>(code & 0xFF);
        }
    }
    sjis.resize(static_cast<std::size_t>(out - sjis.data()));
    return sjis::Storable(std::move(sjis));
}

std::string ToSjisCrLf(QStringView text) {
    return sjis::WithLineBreaks(ToSjis(text), "\r\n");
}

QString CharactersReplaced(QStringView text) {
    QString found;
    for (qsizetype i = 0; i < text.size();) {
        const SjisChar ch = SjisCharAt(text, i);
        const QStringView one = text.mid(i, ch.units);
        i += ch.units;
        const bool lost = ch.units == 2 || BmpLost(one[0].unicode());
        if (lost && !found.contains(one))
            found += one;
    }
    return found;
}

SjisChar SjisCharAt(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    if (c == u'\n')
        return {2, 1};
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text[i + 1].unicode()))
        return {1, 2};
    return {BmpBytes(c), 1};
}

std::size_t SjisLength(QStringView text) {
    std::size_t bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const SjisChar ch = SjisCharAt(text, i);
        bytes += static_cast<std::size_t>(ch.bytes);
        i += ch.units;
    }
    return bytes;
}

QString CutToSjisBytes(const QString& text, std::size_t limit) {
    std::size_t bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const SjisChar ch = SjisCharAt(text, i);
        if (bytes + static_cast<std::size_t>(ch.bytes) > limit)
            break;
        bytes += static_cast<std::size_t>(ch.bytes);
        i += ch.units;
    }
    return text.left(i);
}

} // namespace moriso
