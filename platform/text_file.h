#pragma once
// Reading a text file to add it to a note: in the encoding the file is really
// written in, converted to code page 932, then cut into lines by the line
// reader's rules (TStringList::LoadFromSource) applied to the converted text.

#include "platform/record_file.h"
#include "platform/string_list.h"

#include <string>
#include <string_view>

namespace moriso {

enum class TextEncoding { ShiftJis, Utf8, Utf16LE, Utf16BE, Iso2022Jp, EucJp };

// "UTF-8", "UTF-16LE", ...: the name shown to the user.
const char* EncodingName(TextEncoding encoding);

// Which encoding `bytes` are written in:
//  - a byte-order mark decides: UTF-8, UTF-16 LE or BE;
//  - bytes that are valid UTF-8 and not all ASCII are UTF-8;
//  - 7-bit bytes with the escape sequences of ISO-2022-JP are ISO-2022-JP;
//  - bytes that are valid EUC-JP and not valid code page 932 are EUC-JP;
//  - everything else is Shift-JIS (code page 932), as the program always read.
TextEncoding DetectEncoding(std::string_view bytes);

// The bytes of a text file in code page 932, and what the conversion changed.
struct ConvertedText {
    TextEncoding encoding = TextEncoding::ShiftJis;
    std::string sjis;
    // Characters (UTF-8, each once, in order) that code page 932 cannot hold,
    // stored as "?".
    std::string replaced;
};

// `bytes` converted from the encoding DetectEncoding finds (its byte-order mark
// dropped). Shift-JIS bytes are given back as they are.
ConvertedText ConvertText(std::string_view bytes);

// Reads `fileName`, through `calls`, for Add text into `lines`: whole lines, however long (the
// note splits them when it stores them), in the file's own encoding. The line
// reader's rules and failures apply to the converted text: Ctrl+Z ends it, NUL
// is skipped, "行が長すぎます", the 16369th line; a file that cannot be opened
// raises "ファイル %s は開けません". A Shift-JIS file is read straight from the
// disk, block by block; a file in another encoding is converted whole, and
// only a file of at most MaxConvertedBytes is: a larger one could never fit in
// a note. On any failure `lines` is unchanged.
ConvertedText ReadTextFile(IFileCalls& calls, const std::string& fileName, TStringList& lines);

inline constexpr std::size_t MaxConvertedBytes = std::size_t{16} * 1024 * 1024;

} // namespace moriso
