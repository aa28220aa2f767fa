// SaveDocument and LoadDocument: the whole document between the window and its
// three files.

#include "app/main.h"
#include "document/document_set.h"
#include "platform/errors.h"
#include "platform/outline_file.h"

#include <memory>
#include <vector>

namespace moriso {

namespace {

// The wait cursor from construction to destruction, whatever happens between.
class WaitCursor {
public:
    explicit WaitCursor(IScreenCursor& cursor) : cursor_(cursor) { cursor_.SetWait(); }
    ~WaitCursor() { cursor_.SetDefault(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    IScreenCursor& cursor_;
};

} // namespace

void TMain::SaveDocument(const std::string& basePath) {
    WaitCursor wait(parts.cursor);

    const int caret = moNote.SelStart();
    CommitNote(olTree.SelectedItem());
    moNote.SetSelStart(caret);

    CompactStore();

    const std::int32_t headings = olTree.ItemCount();
    static_assert(MaxDocumentHeadings == MaxHeadings);
    // A set of more headings could be written but never read back.
    if (headings > MaxDocumentHeadings)
        throw EWriteError(msg::StreamWriteError);
    // One pass over the headings gives the outline file and the range records.
    std::vector<NoteRange> ranges;
    ranges.reserve(static_cast<std::size_t>(headings));
    const std::string outline = OutlineFileBytes(olTree, [&](const TOutlineNode& heading) {
        const auto* range = static_cast<const NoteRange*>(heading.Data());
        if (!range)
            throw EOutlineError(msg::OutlineIndexNotFound);
        ranges.push_back(*range);
    });

    WriteDocumentSet(ActiveFileSystem(), basePath, outline, *NoteStore, ranges);

    memEdit.SetText(basePath);
    DocModified = 0;
    FocusNote();
}

void TMain::LoadDocument(const std::string& basePath) {
    WaitCursor wait(parts.cursor);

    // The old headings wait aside, their ranges attached, while the new ones are
    // read straight into the emptied outline; until all three files have been
    // read and checked, any failure puts them back and the document is as it was.
    const std::int32_t selected = olTree.SelectedItem();
    TOutline previous;
    previous.TakeHeadings(olTree);
    auto store = std::make_unique<TStringList>();
    std::vector<NoteRange> read;
    std::int32_t attached = 0;
    try {
        ReadDocumentSet(ActiveFileSystem(), basePath, olTree, *store, read);
        for (const NoteRange& range : read) {
            ++attached;
            olTree.Items(attached).SetData(new NoteRange(range));
        }
    } catch (...) {
        for (std::int32_t i = 1; i < attached; ++i)
            delete static_cast<NoteRange*>(olTree.Items(i).Data());
        olTree.Clear();
        olTree.TakeHeadings(previous);
        if (selected > 0) {
            // The heading shown in the editor is selected again, its note left as it is.
            const std::int16_t suppressed = SuppressTreeClick;
            SuppressTreeClick = 1;
            olTree.SetSelectedItem(selected);
            SuppressTreeClick = suppressed;
        }
        throw;
    }

    const std::int32_t released = previous.ItemCount();
    for (std::int32_t i = 1; i <= released; ++i)
        delete static_cast<NoteRange*>(previous.Items(i).Data());
    NoteStore = std::move(store);

    memEdit.SetText(basePath);
    DocModified = 0;
    ShowNote();
    FocusNote();
}

} // namespace moriso
