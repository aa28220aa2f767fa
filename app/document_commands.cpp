// New, Open, Save, Save As and the close query: the commands that move a whole
// document between the window and its files, and the save question that guards
// unsaved changes. Failures of a save or a load are not caught here: they end
// the command where they happen and reach the failure display.

#include "app/main.h"
#include "files/document_set.h"
#include "files/file_names.h"
#include "platform/errors.h"

#include <memory>

namespace moriso {

namespace {

constexpr const char* DocumentFilter = "ファイル(*.Trr)|*.Trr";

} // namespace

bool TMain::Unnamed() const {
    return memEdit.Text() == NewFileName;
}

// Save As; false when the user cancelled the save dialog and nothing was written.
bool TMain::SaveAs() {
    dlSave.SetFilter(DocumentFilter);
    if (!dlSave.Execute())
        return false;
    const std::string basePath = BaseFromChosen(dlSave.FileName());
    if (!MayWriteOver(basePath))
        return false;
    SaveDocument(basePath);
    return true;
}

// Save: a document never saved asks for its name first. False when that was
// cancelled, or when the set changed on disk and the user kept it.
bool TMain::Save() {
    if (Unnamed())
        return SaveAs();
    if (!MayWriteOver(memEdit.Text()))
        return false;
    SaveDocument(memEdit.Text());
    return true;
}

void TMain::CommitAndFocus() {
    CommitNote(doc_.olTree.SelectedItem());
    FocusNote();
}

// Commits the editor before a save question. A commit that the document's
// limits refuse is shown and the question comes all the same, since the editor
// holds unsaved text: "いいえ" must still be able to drop it. Whether there is
// anything to ask about.
bool TMain::CommitBeforeQuestion() {
    try {
        CommitAndFocus();
    } catch (const ELimitError& refused) {
        failures.ShowFailure(refused.Message());
        FocusNote();
        return true;
    }
    return docModified_ != 0;
}

// New. False when the document stays in the window: the save question was
// answered Cancel, or its save dialog was cancelled. `saved`, when given, is
// told whether the document was saved on the way.
bool TMain::New(bool* saved) {
    if (CommitBeforeQuestion()) {
        switch (messages.AskSave()) {
        case SaveAnswer::Cancel:
            return false;
        case SaveAnswer::Yes:
            if (!Save())
                return false;
            if (saved)
                *saved = true;
            break;
        case SaveAnswer::No:
            break;
        }
    }
    ResetToNewDocument();
    return true;
}

// Reads the set under `base` aside, then runs New (with its question) and only
// then shows the set read. A set that cannot be read leaves the window exactly
// as it was: document, editor, selection, name and modified mark.
void TMain::OpenSet(const std::string& base) {
    auto loaded = std::make_unique<Document>();
    SetReadReport report;
    SetStamps stamps = ReadDocumentAside(base, *loaded, report);
    bool saved = false;
    if (!New(&saved))
        return;
    if (saved) {
        // The save may have written the very set just read: read what is there now.
        loaded = std::make_unique<Document>();
        report = SetReadReport();
        stamps = ReadDocumentAside(base, *loaded, report);
    }
    ShowLoadedDocument(base, *loaded, report, stamps);
}

void TMain::ResetToNewDocument() {
    ClearDocument();
    StartNewDocument();
    NewHistory();
    FocusNote();
}

void TMain::mnSaveClick() {
    Save();
}

void TMain::mnSaveAsClick() {
    SaveAs();
}

void TMain::mnNewClick() {
    New();
}

void TMain::mnOpenClick() {
    // Committing re-creates the editor, caret at the start: a failed open puts
    // the caret and selection back where the user left them.
    const int selStart = moNote.SelStart();
    const int selLength = moNote.SelLength();
    if (CommitBeforeQuestion()) {
        switch (messages.AskSave()) {
        case SaveAnswer::Cancel:
            return;
        case SaveAnswer::Yes:
            // A cancelled save dialog goes on to the open dialog: New asks again.
            Save();
            break;
        case SaveAnswer::No:
            break;
        }
    }
    dlOpen.SetFilter(DocumentFilter);
    if (!dlOpen.Execute())
        return;
    // The changes are only dropped with the user's answer: a Cancel at New's
    // question, or its save dialog cancelled, keeps the document and loads nothing.
    try {
        OpenSet(BaseFromChosen(dlOpen.FileName()));
    } catch (...) {
        moNote.SetSelStart(selStart);
        moNote.SetSelLength(selLength);
        throw;
    }
}

void TMain::FormCloseQuery(bool& CanClose) {
    if (!CommitBeforeQuestion())
        return;
    switch (messages.AskSave()) {
    case SaveAnswer::Cancel:
        CanClose = false;
        return;
    case SaveAnswer::Yes:
        // The user asked to save: the window closes only once the document is
        // saved, never after a cancelled save dialog or a failed save.
        CanClose = false;
        CanClose = Save();
        return;
    case SaveAnswer::No:
        return;
    }
}

void TMain::OpenFromCommandLine(const std::string& argument) {
    OpenSet(BaseFromArgument(argument));
}

} // namespace moriso
