// SaveDocument and LoadDocument: the whole document between the window and its
// three files.

#include "app/main.h"
#include "app/recent_documents.h"
#include "files/document_io.h"
#include "files/document_set.h"
#include "platform/errors.h"

#include <algorithm>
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
    WaitCursor wait(cursor);

    const int caret = moNote.SelStart();
    CommitNote(doc_.olTree.SelectedItem());
    moNote.SetSelStart(caret);

    static_assert(MaxDocumentHeadings == MaxHeadings);
    WriteDocument(
        files, basePath, doc_, [&] { CheckSetUnderLock(basePath); },
        [&] { TakeStamps(basePath); });

    memEdit.SetText(basePath);
    MarkUnmodified();
    Remember(basePath);
    history_.MarkClean();
    FocusNote();
    EndTypingRun();
}

SetStamps TMain::ReadDocumentAside(const std::string& basePath, Document& loaded,
                                   SetReadReport& report) {
    WaitCursor wait(cursor);
    report.measureRangeFile = false;
    report.takeStamps = true;
    ReadDocument(files, basePath, loaded, &report);
    return report.stamps;
}

void TMain::ShowLoadedDocument(const std::string& basePath, Document& loaded,
                               const SetReadReport& report, const SetStamps& stamps) {
    doc_.TakeContents(loaded);
    memEdit.SetText(basePath);
    MarkUnmodified();
    stampsBase_ = basePath;
    stamps_ = stamps;
    if (const std::optional<DocumentView> view = DocumentViews(settings).Find(basePath))
        ApplyView(view->expanded, view->selected);
    NewHistory();
    ShowNote();
    Remember(basePath);
    FocusNote();
    if (report.lines.cuts.empty())
        return;
    // Lines the files held longer than a line can be were cut as the files were
    // read: the user learns which headings, before a save makes it final.
    const std::vector<ReadReport::Cut>& cuts = report.lines.cuts; // in line order
    std::vector<std::int32_t> headings;
    const std::int32_t count = doc_.olTree.ItemCount();
    for (std::int32_t i = 1; i <= count; ++i) {
        const NoteRange& range = doc_.RangeOf(i);
        if (range.Count <= 0)
            continue;
        const auto first = std::lower_bound(
            cuts.begin(), cuts.end(), static_cast<int>(range.Start),
            [](const ReadReport::Cut& c, int line) { return c.index < line; });
        if (first != cuts.end() && first->index < range.Start + range.Count)
            headings.push_back(i);
    }
    moNote.Notify(msg::LinesCutAtOpen(headings));
}

void TMain::LoadDocument(const std::string& basePath) {
    // The new document is read aside; only once all three files have been read
    // and checked does it take the old one's place, so a failure leaves the
    // document, its selection and the editor as they were.
    Document loaded;
    SetReadReport report;
    const SetStamps stamps = ReadDocumentAside(basePath, loaded, report);
    ShowLoadedDocument(basePath, loaded, report, stamps);
}

} // namespace moriso
