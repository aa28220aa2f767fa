#include "cli/formats.h"

#include <algorithm>

namespace moriso::doc {

// Each format's file defines its function.
#define MORISO_FORMAT(function) const Format& function();
#include "cli/format_list.h"
#undef MORISO_FORMAT

std::span<const Format* const> Formats() {
    static const Format* const all[] = {
#define MORISO_FORMAT(function) &function(),
#include "cli/format_list.h"
#undef MORISO_FORMAT
    };
    return all;
}

const Format* FormatNamed(std::string_view name) {
    for (const Format* format : Formats())
        if (format->Name() == name)
            return format;
    return nullptr;
}

const Format* FormatOfFile(std::string_view path) {
    const std::string_view file = path.substr(path.rfind('/') + 1);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (const Format* format : Formats()) {
        for (const std::string_view extension : format->Extensions()) {
            // A file named only ".md" is a hidden file without an extension.
            if (file.size() > extension.size() &&
                std::equal(extension.begin(), extension.end(),
                           file.end() - static_cast<std::ptrdiff_t>(extension.size()),
                           [&](char e, char f) { return e == lower(f); }))
                return format;
        }
    }
    return nullptr;
}

} // namespace moriso::doc
