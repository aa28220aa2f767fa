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

} // namespace moriso::msg
