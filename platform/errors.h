#pragma once
// The program's failure classes. Every failure is an exception that carries the
// message shown to the user; messages are UTF-8 program texts (they may embed a
// file name, which is a native UTF-8 path).

#include <stdexcept>
#include <cstdint>
#include <string>
#include <vector>

namespace moriso {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// The silent failure: dropped by the failure display without a message.
class EAbort : public Exception {
public:
    EAbort() : Exception("") {}
};

class EListError : public Exception {
    using Exception::Exception;
};
class EOutlineError : public Exception {
    using Exception::Exception;
};
class EOutOfResources : public Exception {
    using Exception::Exception;
};
class EStreamError : public Exception {
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
    using EStreamError::EStreamError;
};

// A command or commit refused because the document would pass one of its
// limits; nothing has changed. The message names the limit and what to do.
class ELimitError : public Exception {
    using Exception::Exception;
};

// A file-system failure of the record file; carries the error number it maps from.
class EInOutError : public Exception {
public:
    EInOutError(int errorCode, const std::string& message)
        : Exception(message), ErrorCode(errorCode) {}
    int ErrorCode;
};

// Message texts, exactly as the user sees them (before the display adds "。").
namespace msg {
inline constexpr const char* ListIndex = "リストのインデックスが範囲を超えています";
inline constexpr const char* OutlineIndexInvalid = "アウトラインインデックスが不正です";
inline constexpr const char* OutlineIndexNotFound = "アウトラインインデックスが見つかりません";
inline constexpr const char* InvalidLevel = "不正な Level への代入です";
inline constexpr const char* OutlineTooDeep = "アウトラインの深さが限界を超えました";
inline constexpr const char* CannotInsertLine = "行を挿入できません";
inline constexpr const char* LineTooLong = "行が長すぎます";
inline constexpr const char* FileReadError = "ファイル読み込みエラー";
inline constexpr const char* StreamWriteError = "ストリーム書き込みエラー";
inline constexpr const char* StreamReadError = "ストリーム読み込みエラー";
inline constexpr const char* ReadBeyondEnd = "ファイルの末尾以降を読み込みました";
inline constexpr const char* DiskFull = "ディスクがいっぱいです";
inline constexpr const char* FileNotFound = "ファイルが見つかりません";
inline constexpr const char* InvalidFileName = "不正なファイル名です";
inline constexpr const char* TooManyOpenFiles = "オープンしたファイルが多すぎます";
inline constexpr const char* AccessDenied = "ファイルへのアクセスが拒否されました";
inline constexpr const char* InvalidDrive = "無効なドライブです";
inline constexpr const char* OutOfMemory = "メモリが不足しています";

// "ファイル %s は開けません"
std::string CannotOpenFile(const std::string& fileName);
// "ファイル %s が見つかりません"
std::string FileNotFoundNamed(const std::string& fileName);
// "ファイル %s を作成できません"
std::string CannotCreateFile(const std::string& fileName);
// A note store full at its 16,368 lines.
inline constexpr const char* DocumentLinesFull =
    "文書の行数が上限 16,368 行を超えるため追加できません。ノートの行を減らすか、"
    "文書を分けて保存してください";
// "長い行を %d 行に分けました"
std::string LongLinesSplit(long long lines);
// "見出し 3, 7 の長い行は 255 バイトで切れています…": headings of a document
// just opened whose files held longer lines.
std::string LinesCutAtOpen(const std::vector<std::int32_t>& headings);
// "I/O エラー (%d)"
std::string IoError(int errorCode);
// "文書 %s は他のプログラムが使用中です": the set's lock stayed taken.
std::string SetInUse(const std::string& base);
// "文書 %s の保存が途中で止まっています。ファイル %s を確かめてください": an
// interrupted save that can be neither finished nor undone.
std::string UnfinishedSave(const std::string& base, const std::string& fileName);
} // namespace msg

} // namespace moriso
