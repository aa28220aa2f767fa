#include "platform/text_fold.h"

#include "platform/cp932.h"
#include "platform/sjis.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace moriso::fold {

namespace {

// A key is the UTF-8 of one code point, packed first byte lowest; its length
// follows from its first byte.
using Key = std::uint32_t;

constexpr std::size_t KeyBytes(Key key) {
    const auto first = static_cast<unsigned char>(key & 0xFF);
    return first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
}

Key Pack(char32_t c) {
    std::uint32_t b[4] = {};
    std::size_t n = 0;
    if (c < 0x80) {
        b[n++] = c;
    } else if (c < 0x800) {
        b[n++] = 0xC0 | (c >> 6);
        b[n++] = 0x80 | (c & 0x3F);
    } else if (c < 0x10000) {
        b[n++] = 0xE0 | (c >> 12);
        b[n++] = 0x80 | ((c >> 6) & 0x3F);
        b[n++] = 0x80 | (c & 0x3F);
    } else {
        b[n++] = 0xF0 | (c >> 18);
        b[n++] = 0x80 | ((c >> 12) & 0x3F);
        b[n++] = 0x80 | ((c >> 6) & 0x3F);
        b[n++] = 0x80 | (c & 0x3F);
    }
    return b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24);
}

// Keys of bytes that are no character: a plane of private use that no code
// page 932 text decodes to, one code point per byte or double-byte code.
constexpr char32_t Foreign = 0xF0000;

// Full-width katakana for the half-width letters U+FF61..U+FF9F.
constexpr std::array<char16_t, 63> HalfWidth{
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ',
    u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ',
    u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ',
    u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜'};

char32_t FoldCodePoint(char32_t c, bool kana) {
    if (c >= 0xFF01 && c <= 0xFF5E)
        c -= 0xFEE0;
    else if (c == 0x3000)
        c = u' ';
    else if (c >= 0xFF61 && c <= 0xFF9F)
        c = HalfWidth[c - 0xFF61];
    if (c >= u'A' && c <= u'Z')
        c += u'a' - u'A';
    if (kana && ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E))
        c += 0x60;
    return c;
}

// The one code point of UTF-8 `s`, or 0 when `s` is not exactly one character.
char32_t OneCodePoint(std::string_view s) {
    if (s.empty())
        return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t n = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (n == 0 || n != s.size())
        return 0;
    char32_t c = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t i = 1; i < n; ++i)
        c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return c == 0xFFFD ? 0 : c;
}

constexpr bool IsTrailByte(unsigned char b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// The half-width letters that take a voiced mark (ﾞ, 0xDE) or a semi-voiced
// one (ﾟ, 0xDF), and the full-width letter the pair is.
constexpr char16_t Voiced(unsigned char b) {
    switch (b) {
    case 0xA6: return u'ヺ';
    case 0xB3: return u'ヴ';
    case 0xDC: return u'ヷ';
    default: break;
    }
    if (b >= 0xB6 && b <= 0xC4) // ｶ..ﾄ: the voiced letter follows the plain one
        return static_cast<char16_t>(HalfWidth[b - 0xA1] + 1);
    if (b >= 0xCA && b <= 0xCE) // ﾊ..ﾎ
        return static_cast<char16_t>(HalfWidth[b - 0xA1] + 1);
    return 0;
}
constexpr char16_t SemiVoiced(unsigned char b) {
    return b >= 0xCA && b <= 0xCE ? static_cast<char16_t>(HalfWidth[b - 0xA1] + 2) : 0;
}

struct Table {
    Key single[256];
    Key voiced[256];     // 0: the byte takes no voiced mark
    Key semiVoiced[256]; // 0: the byte takes no semi-voiced mark
    std::vector<Key> pair; // by lead byte << 8 | trail byte
};

Table Build(bool kana) {
    Table t{};
    for (unsigned b = 0; b < 256; ++b) {
        char32_t c = Foreign + b;
        if (b < 0x80)
            c = b;
        else if (b >= 0xA1 && b <= 0xDF)
            c = 0xFF61 + (b - 0xA1);
        t.single[b] = Pack(FoldCodePoint(c, kana));
        const char16_t v = Voiced(static_cast<unsigned char>(b));
        const char16_t s = SemiVoiced(static_cast<unsigned char>(b));
        t.voiced[b] = v ? Pack(FoldCodePoint(v, kana)) : 0;
        t.semiVoiced[b] = s ? Pack(FoldCodePoint(s, kana)) : 0;
    }
    // Every double-byte code is decoded in one conversion, each followed by a
    // line feed: a code that is no character decodes to more than one
    // character, and the line feed keeps the rest in step.
    std::string codes;
    codes.reserve(std::size_t{60} * 188 * 3);
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!sjis::IsLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!IsTrailByte(static_cast<unsigned char>(trail)))
                continue;
            codes += static_cast<char>(lead);
            codes += static_cast<char>(trail);
            codes += '\n';
        }
    }
    const std::string decoded = cp932::ToUtf8(codes);
    t.pair.assign(65536, 0);
    std::size_t from = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!sjis::IsLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!IsTrailByte(static_cast<unsigned char>(trail)))
                continue;
            const std::size_t end = decoded.find('\n', from);
            const std::string_view one(decoded.data() + from,
                                       (end == std::string::npos ? decoded.size() : end) - from);
            from = end == std::string::npos ? decoded.size() : end + 1;
            const char32_t c = OneCodePoint(one);
            const unsigned code = lead << 8 | trail;
            t.pair[code] = Pack(c ? FoldCodePoint(c, kana) : Foreign + code);
        }
    }
    return t;
}

const Table& TableFor(bool kana) {
    static const Table plain = Build(false);
    static const Table withKana = Build(true);
    return kana ? withKana : plain;
}

// Calls `each(sourceStart, sourceLength, key)` for every character of `sjis`.
template <class Each> void ForEachCharacter(const Table& t, std::string_view sjis, Each&& each) {
    const auto* p = reinterpret_cast<const unsigned char*>(sjis.data());
    const std::size_t n = sjis.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        const unsigned char next = i + 1 < n ? p[i + 1] : 0;
        // A lead byte takes the byte after it, whatever it is, as everywhere
        // in the program (sjis::CutLength, the editors' offsets).
        if (sjis::IsLeadByte(b) && i + 1 < n) {
            const unsigned code = static_cast<unsigned>(b) << 8 | next;
            each(i, 2, IsTrailByte(next) ? t.pair[code] : Pack(Foreign + code));
            i += 2;
            continue;
        }
        // A half-width letter and its mark make one letter.
        const Key marked = next == 0xDE ? t.voiced[b] : next == 0xDF ? t.semiVoiced[b] : 0;
        if (marked) {
            each(i, 2, marked);
            i += 2;
            continue;
        }
        each(i, 1, t.single[b]);
        ++i;
    }
}

} // namespace

void Append(std::string& out, std::string_view sjis, bool kana) {
    const Table& t = TableFor(kana);
    const std::size_t before = out.size();
    // A key takes at most three bytes a source byte, and each key is written
    // as four bytes before its length is known.
    out.resize(before + sjis.size() * 3 + 4);
    char* const base = out.data();
    std::size_t at = before;
    ForEachCharacter(t, sjis, [&](std::size_t, std::size_t, Key key) {
        std::memcpy(base + at, &key, 4);
        at += KeyBytes(key);
    });
    out.resize(at);
}

std::string Keys(std::string_view sjis, bool kana) {
    std::string out;
    Append(out, sjis, kana);
    return out;
}

Span SourceSpan(std::string_view sjis, bool kana, std::size_t keyStart, std::size_t keyLength) {
    Span span{sjis.size(), 0};
    const std::size_t keyEnd = keyStart + keyLength;
    std::size_t at = 0;
    bool started = false;
    std::size_t end = sjis.size();
    bool ended = false;
    ForEachCharacter(TableFor(kana), sjis, [&](std::size_t start, std::size_t, Key key) {
        if (!started && at >= keyStart) {
            span.start = start;
            started = true;
        }
        if (!ended && at >= keyEnd) {
            end = start;
            ended = true;
        }
        at += KeyBytes(key);
    });
    if (!started)
        span.start = sjis.size();
    span.length = end > span.start ? end - span.start : 0;
    return span;
}

} // namespace moriso::fold
