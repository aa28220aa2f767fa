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

namespace {

// Reads `text` back as an import would and notices the first heading that does
// not come back as it is in `outline`: whatever a writer could not hold, noticed
// by it or not, is named, so that --strict refuses every export that loses a byte.
void CheckReadsBack(const Format& format, const DocOutline& outline, const std::string& text,
                    std::vector<Notice>& notices, std::size_t writersNotices) {
    std::vector<Notice> ignored;
    DocOutline back;
    try {
        back = ImportHeadings(format.Read(text), ignored);
    } catch (const ImportError& e) {
        notices.push_back({0, 0, std::string("the export does not read back: ") + e.what()});
        return;
    }
    const std::size_t common = std::min(back.headings.size(), outline.headings.size());
    for (std::size_t i = 0; i < common; ++i) {
        const DocHeading& want = outline.headings[i];
        const DocHeading& got = back.headings[i];
        const auto number = static_cast<int>(i + 1);
        // A heading the writer noticed already is not named twice.
        if (want == got ||
            std::any_of(notices.begin() + static_cast<long>(writersNotices), notices.end(),
                        [&](const Notice& n) { return n.heading == number; }))
            continue;
        if (want.level != got.level)
            notices.push_back({number, 0, "reads back at level " + std::to_string(got.level)});
        else if (want.caption != got.caption)
            notices.push_back({number, 0, "reads back as another caption"});
        else
            notices.push_back({number, 1, "the note reads back otherwise"});
        return;
    }
    if (back.headings.size() != outline.headings.size())
        notices.push_back({0, 0,
                           "the export reads back as " + std::to_string(back.headings.size()) +
                               " headings, not " + std::to_string(outline.headings.size())});
}

} // namespace

std::string WriteChecked(const Format& format, const DocOutline& outline,
                         std::vector<Notice>& notices) {
    const std::size_t before = notices.size();
    std::string text = format.Write(outline, notices);
    if (!format.CarriesEveryByte())
        CheckReadsBack(format, outline, text, notices, before);
    return text;
}

} // namespace moriso::doc
