// Recovery and the set's stamps: the unsaved state of the window taken for a
// recovery file and put back from one, the check that another program has not
// changed the set before Save writes over it, and what the user's settings
// remember of each document (recent documents, expanded and selected headings).

#include "app/main.h"
#include "app/recent_documents.h"
#include "files/document_io.h"
#include "files/file_names.h"
#include "platform/memory_file_system.h"

#include <chrono>

namespace moriso {

bool TMain::HasUnsavedWork() const {
    return docModified_ != 0 || moNote.Modified();
}

RecoveryState TMain::TakeRecoveryState() {
    RecoveryState state;
    state.basePath = memEdit.Text();
    state.modified = HasUnsavedWork();
    state.takenAt = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    SetContents bytes = DocumentBytes(doc_);
    state.outlineBytes = std::move(bytes.outline);
    state.lineBytes = std::move(bytes.lines);
    state.rangeBytes = std::move(bytes.ranges);
    state.selected = doc_.olTree.SelectedItem();
    doc_.olTree.ForEachItem([&](const TOutlineNode& heading) {
        if (heading.Expanded())
            state.expanded.push_back(heading.Index());
    });
    state.editorPending = moNote.Modified();
    state.selStart = moNote.SelStart();
    state.selLength = moNote.SelLength();
    if (state.basePath == stampsBase_)
        state.stamps = stamps_;
    return state;
}

void TMain::RestoreRecoveryState(const RecoveryState& state) {
    // The set is read by the program's own readers, from the bytes in memory.
    constexpr const char* Base = "/recovered";
    MemoryFileSystem set;
    set.files[FormedName(Base, DocumentFile::Outline)] = state.outlineBytes;
    set.files[FormedName(Base, DocumentFile::Lines)] = state.lineBytes;
    set.files[FormedName(Base, DocumentFile::Ranges)] = state.rangeBytes;
    Document restored;
    ReadDocument(set, Base, restored);

    ClearDocument();
    doc_.TakeContents(restored);
    memEdit.SetText(state.basePath);
    if (state.basePath == NewFileName) {
        ForgetStamps();
    } else {
        stampsBase_ = state.basePath;
        stamps_ = state.stamps;
    }
    ApplyView(state.expanded, state.selected);
    ShowNote();
    MarkModified();
    FocusNote();
    if (state.basePath != NewFileName && onDocumentNamed)
        onDocumentNamed(state.basePath);
}

void TMain::TakeStamps(const std::string& basePath) {
    stampsBase_ = basePath;
    stamps_ = StampSet(files, basePath);
}

void TMain::ForgetStamps() {
    stampsBase_.clear();
    stamps_ = {};
}

// Whether Save may write the set under `basePath`: yes when this window read or
// wrote it last and no file of it is other than it was then (a file gone since
// loses nothing when written again), or when the user answers はい.
bool TMain::MayWriteOver(const std::string& basePath) {
    if (basePath != stampsBase_)
        return true;
    const SetStamps now = StampSet(files, basePath);
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i].exists && now[i] != stamps_[i])
            return messages.AskOverwrite();
    return true;
}

void TMain::Remember(const std::string& basePath) {
    RecentDocuments(settings).Note(basePath);
    if (onDocumentNamed)
        onDocumentNamed(basePath);
}

void TMain::KeepView() {
    if (Unnamed() || doc_.olTree.ItemCount() == 0)
        return;
    DocumentView view;
    view.selected = doc_.olTree.SelectedItem();
    doc_.olTree.ForEachItem([&](const TOutlineNode& heading) {
        if (heading.Expanded())
            view.expanded.push_back(heading.Index());
    });
    DocumentViews(settings).Keep(memEdit.Text(), view);
}

void TMain::ApplyView(const std::vector<std::int32_t>& expanded, std::int32_t selected) {
    TOutline& tree = doc_.olTree;
    const std::int32_t count = tree.ItemCount();
    // Numbers past the end come from a document changed since: they are passed over.
    for (const std::int32_t index : expanded)
        if (index >= 1 && index <= count && tree.Items(index).HasChildren())
            tree.Items(index).Expand();
    if (selected >= 1 && selected <= count)
        WithTreeClickSuppressed([&] { tree.SetSelectedItem(selected); });
}

} // namespace moriso
