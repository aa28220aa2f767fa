#include "cli/formats.h"

#include <algorithm>

namespace moriso::doc {

namespace {

// Reads `text` back as an import would and notices the first heading that does
// not come back as it is in `outline`: whatever a writer could not hold, noticed
// by it or not, is named, so that --strict refuses every export that loses a byte.
void CheckReadsBack(Format format, const DocOutline& outline, const std::string& text,
                    std::vector<Notice>& notices, std::size_t writersNotices) {
    std::vector<Notice> ignored;
    DocOutline back;
    try {
        back = ImportHeadings(Read(format, text), ignored);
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

std::string Write(Format format, const DocOutline& outline, std::vector<Notice>& notices) {
    std::string text;
    const std::size_t before = notices.size();
    switch (format) {
    case Format::Json:
        return WriteJson(outline);
    case Format::Opml:
        text = WriteOpml(outline, notices);
        break;
    case Format::Markdown:
        text = WriteMarkdown(outline, notices);
        break;
    }
    CheckReadsBack(format, outline, text, notices, before);
    return text;
}

std::vector<SourceHeading> Read(Format format, std::string_view text) {
    switch (format) {
    case Format::Json:
        return ReadJson(text);
    case Format::Opml:
        return ReadOpml(text);
    case Format::Markdown:
        break;
    }
    return ReadMarkdown(text);
}

} // namespace moriso::doc
