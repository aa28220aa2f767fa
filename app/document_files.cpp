// SaveDocument and LoadDocument: the whole document between the window and its
// three files.

#include "app/main.h"
#include "files/document_io.h"
#include "files/document_set.h"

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
    WriteDocument(files, basePath, doc_);

    memEdit.SetText(basePath);
    MarkUnmodified();
    history_.MarkClean();
    FocusNote();
    EndTypingRun();
}

void TMain::LoadDocument(const std::string& basePath) {
    WaitCursor wait(cursor);

    // The new document is read aside; only once all three files have been read
    // and checked does it take the old one's place, so a failure leaves the
    // document, its selection and the editor as they were.
    Document loaded;
    ReadDocument(files, basePath, loaded);
    doc_.TakeContents(loaded);

    memEdit.SetText(basePath);
    MarkUnmodified();
    NewHistory();
    ShowNote();
    FocusNote();
}

} // namespace moriso
