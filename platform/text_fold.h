#pragma once
// Search keys of code page 932 text: the form in which find compares text. Each
// character becomes the UTF-8 bytes of one key, so that a byte search over keys
// finds only whole characters (UTF-8 never starts a character inside another)
// and never sees the second byte of a double-byte character as a character of
// its own. Characters that a reader takes as the same get the same key:
//   - Latin letters regardless of case, full-width forms as their ASCII letters
//     and signs (Ａ, ａ and a), the ideographic space as a space;
//   - half-width katakana as full-width katakana, a half-width letter followed
//     by its voiced or semi-voiced mark as the one voiced letter (ｶﾞ is ガ, and
//     ｶ alone does not match it);
//   - with the kana option, hiragana as katakana (あ is ア);
//   - a character with two codes in code page 932 (the NEC and IBM rows) as
//     the one character it is.
// A lead byte always takes the byte after it, as everywhere in the program. A
// byte that starts no character, and a double-byte code that is no character,
// keep a key of their own that nothing typed can produce.

#include <cstddef>
#include <string>
#include <string_view>

namespace moriso::fold {

// Appends the keys of `sjis`'s characters to `out`. Line breaks are characters
// like any other (CR and LF keep their bytes).
void Append(std::string& out, std::string_view sjis, bool kana);
std::string Keys(std::string_view sjis, bool kana);

// A stretch of `sjis` in bytes.
struct Span {
    std::size_t start = 0;
    std::size_t length = 0;
};
// The characters of `sjis` whose keys fill `keyLength` bytes from `keyStart` in
// Keys(sjis, kana). Both ends must fall between keys, as every match does.
Span SourceSpan(std::string_view sjis, bool kana, std::size_t keyStart, std::size_t keyLength);

} // namespace moriso::fold
