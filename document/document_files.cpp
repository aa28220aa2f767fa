// SaveDocument and LoadDocument: the whole document between the window and its
// three files.

#include "app/main.h"
#include "document/document_set.h"
#include "platform/errors.h"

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
    std::vector<NoteRange> ranges;
    ranges.reserve(static_cast<std::size_t>(headings));
    for (std::int32_t i = 1; i <= headings; ++i)
        ranges.push_back(RangeOf(i));

    WriteDocumentSet(ActiveFileSystem(), basePath, olTree, *NoteStore, ranges);

    memEdit.SetText(basePath);
    DocModified = 0;
    FocusNote();
}

void TMain::LoadDocument(const std::string& basePath) {
    WaitCursor wait(parts.cursor);

    // Everything is read and checked aside; the window's document changes only
    // once all three files have been read.
    auto doc = std::make_unique<LoadedDocument>();
    ReadDocumentSet(ActiveFileSystem(), basePath, *doc);
    std::vector<std::unique_ptr<NoteRange>> ranges;
    ranges.reserve(doc->ranges.size());
    for (const NoteRange& range : doc->ranges)
        ranges.push_back(std::make_unique<NoteRange>(range));
    auto store = std::make_unique<TStringList>();
    store->Swap(doc->lines);

    FreeAllRanges();
    olTree.TakeHeadings(doc->outline);
    NoteStore = std::move(store);
    for (std::size_t i = 0; i < ranges.size(); ++i)
        olTree.Items(static_cast<std::int32_t>(i + 1)).SetData(ranges[i].release());

    memEdit.SetText(basePath);
    DocModified = 0;
    ShowNote();
    FocusNote();
}

} // namespace moriso
