#pragma once
// An outline given as text, for tests: one line per heading, its leading tabs
// the depth below the top level.

#include "app/main.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace moriso {

// Adds the headings of `text` to `outline`, calling `added(number, caption)`
// for each before it moves to its level.
template <class Added> void AddHeadings(TOutline& outline, const std::string& text, Added added) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t depth = 0;
        while (depth < line.size() && line[depth] == '\t')
            ++depth;
        const std::string caption = line.substr(depth);
        const std::int32_t n = outline.Add(0, caption);
        added(n, caption);
        for (std::size_t i = 0; i < depth; ++i)
            outline.Items(n).ChangeLevelBy(1);
    }
}

// Replaces the document's headings with those of `text`; each heading's note is
// the one line `note(caption)`. Selects and shows nothing.
template <class Note> void BuildOutline(TMain& main, const std::string& text, Note note) {
    main.ClearDocument();
    AddHeadings(main.Doc().olTree, text, [&](std::int32_t n, const std::string& caption) {
        main.Doc().AttachNewRange(static_cast<std::int16_t>(n));
        main.Doc().RangeOf(n) =
            NoteRange{static_cast<std::int16_t>(main.Doc().NoteStore->Count()), 1};
        main.Doc().NoteStore->Add(note(caption));
    });
}

} // namespace moriso
