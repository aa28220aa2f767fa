/*
 * Builds the message texts that embed a run-time value by plain concatenation: names go in as
 * given, so a caller must pass UTF-8, and numbers go through std::to_string, without digit
 * grouping.
 */
#include "platform/errors.h"

namespace moriso::msg {

std::string CannotOpenFile(const std::string& fileName) {
    return "ファイル " + fileName + " は開けません";
}

std::string FileNotFoundNamed(const std::string& fileName) {
    return "ファイル " + fileName + " が見つかりません";
}

std::string CannotCreateFile(const std::string& fileName) {
    return "ファイル " + fileName + " を作成できません";
}

std::string LongLinesSplit(long long lines) {
    return "長い行を " + std::to_string(lines) + " 行に分けました";
}

std::string LinesCutAtOpen(const std::vector<std::int32_t>& headings) {
    constexpr std::size_t Named = 20;
    std::string list;
    for (std::size_t i = 0; i < headings.size() && i < Named; ++i)
        list += (i == 0 ? "" : ", ") + std::to_string(headings[i]);
    // With 23 headings the loop lists the first 20, joined by ", ", and this adds the other 3 as a
    // count; exactly 20 headings add nothing.
    if (headings.size() > Named)
        list += " ほか " + std::to_string(headings.size() - Named) + " 件";
    return "ファイルの行が長すぎたため、見出し " + list +
           " の長い行は 255 バイトで切れています。上書き保存の前に確かめてください";
}

std::string IoError(int errorCode) {
    return "I/O エラー (" + std::to_string(errorCode) + ")";
}

std::string SetInUse(const std::string& base) {
    return "文書 " + base + " は他のプログラムが使用中です";
}

std::string UnfinishedSave(const std::string& base, const std::string& fileName) {
    return "文書 " + base + " の保存が途中で止まっています。ファイル " + fileName +
           " を確かめてください";
}

} // namespace moriso::msg
