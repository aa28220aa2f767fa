#include "platform/errors.h"

namespace moriso::msg {

std::string CannotOpenFile(const std::string& fileName) {
    return "ファイル " + fileName + " は開けません";
}

std::string CannotCreateFile(const std::string& fileName) {
    return "ファイル " + fileName + " を作成できません";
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
