// New, Open, Save, Save As and the close query: the commands that move a whole
// document between the window and its files, and the save question that guards
// unsaved changes. Failures of a save or a load are not caught here: they end
// the command where they happen and reach the failure display.

#include "app/main.h"
#include "files/file_names.h"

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
    SaveDocument(BaseFromChosen(dlSave.FileName()));
    return true;
}

// Save: a document never saved asks for its name first. False when that was
// cancelled.
bool TMain::Save() {
    if (Unnamed())
        return SaveAs();
    SaveDocument(memEdit.Text());
    return true;
}

void TMain::CommitAndFocus() {
    CommitNote(doc_.olTree.SelectedItem());
    FocusNote();
}

// The save question before the document leaves the window. False when it stays:
// the question was answered Cancel, or its save dialog was cancelled.
bool TMain::MayReplace() {
    CommitAndFocus();
    if (docModified_ != 0) {
        switch (messages.AskSave()) {
        case SaveAnswer::Cancel:
            return false;
        case SaveAnswer::Yes:
            if (!Save())
                return false;
            break;
        case SaveAnswer::No:
            break;
        }
    }
    return true;
}

// New. False when the document stays in the window.
bool TMain::New() {
    if (!MayReplace())
        return false;
    ResetToNewDocument();
    return true;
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
    CommitAndFocus();
    if (docModified_ != 0) {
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
    // The changes are only dropped with the user's answer: a Cancel at the second
    // question, or its save dialog cancelled, keeps the document and loads nothing.
    // The load reads the new document aside, so one that fails keeps this
    // document in the window, with its undo history.
    if (!MayReplace())
        return;
    LoadDocument(BaseFromChosen(dlOpen.FileName()));
}

void TMain::FormCloseQuery(bool& CanClose) {
    CommitAndFocus();
    if (docModified_ == 0)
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
    if (!MayReplace())
        return;
    LoadDocument(BaseFromArgument(argument));
}

} // namespace moriso
