#include "cli/doc_set.h"

#include "files/document_io.h"
#include "files/file_names.h"
#include "document/document.h"

#include <cstdint>
#include <memory>

namespace moriso::doc {

DocOutline ReadDocumentSet(IFileSystem& fs, const std::string& base) {
    Document document;
    ReadDocument(fs, base, document);

    DocOutline outline;
    outline.name = base;
    const std::int32_t count = document.olTree.ItemCount();
    outline.headings.reserve(static_cast<std::size_t>(count));
    // In pre-order a heading's parent is on the path to the heading before it, so
    // the levels come in one pass.
    std::vector<const TOutlineNode*> path;
    for (std::int32_t i = 1; i <= count; ++i) {
        const TOutlineNode& node = document.olTree.Items(i);
        while (!path.empty() && path.back() != node.Parent())
            path.pop_back();
        path.push_back(&node);
        DocHeading heading;
        heading.level = static_cast<int>(path.size());
        heading.caption = node.Text();
        const NoteRange& range = document.RangeOf(i);
        heading.note.reserve(static_cast<std::size_t>(range.Count));
        for (int j = 0; j < range.Count; ++j)
            heading.note.push_back(document.NoteStore->Strings(range.Start + j));
        outline.headings.push_back(std::move(heading));
    }
    return outline;
}

void WriteDocumentSet(IFileSystem& fs, const DocOutline& outline, const std::string& base) {
    Document document;
    // The outline reader builds the nesting from the levels; the captions are put
    // in afterwards, since a caption's bytes are not always what its outline
    // file line would read back as.
    std::string shape;
    for (const DocHeading& heading : outline.headings)
        shape.append(static_cast<std::size_t>(heading.level - 1), '\t').append("x\r\n");
    document.olTree.LoadFromBytes(shape);
    std::int32_t item = 0;
    for (const DocHeading& heading : outline.headings) {
        TOutlineNode& node = document.olTree.Items(++item);
        node.SetText(heading.caption);
        NoteRange range;
        range.Start = static_cast<std::int16_t>(document.NoteStore->Count());
        range.Count = static_cast<std::int16_t>(heading.note.size());
        node.SetData(range);
        for (const std::string& line : heading.note)
            document.NoteStore->Add(line);
    }
    WriteDocument(fs, base, document);
}

std::string ExistingSetFile(IFileSystem& fs, const std::string& base) {
    for (DocumentFile file : AllDocumentFiles) {
        std::string found = FindDocumentFile(fs, base, file);
        FileInfo info;
        if (fs.Lstat(found, info) == 0)
            return found;
    }
    return {};
}

} // namespace moriso::doc
