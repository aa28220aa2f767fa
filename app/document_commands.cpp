// New, Open, Save, Save As and the close query: the commands that move a whole
// document between the window and its files, and the save question that guards
// unsaved changes. Failures of a save or a load are not caught here: they end
// the command where they happen and reach the failure display.

#include "app/main.h"
#include "files/file_names.h"

namespace moriso {

namespace {

constexpr const char* DocumentFilter = "ファイル(*.Trr)|*.Trr";

bool Unnamed(const TMain& main) {
    return main.memEdit.Text() == TMain::NewFileName;
}

// Save As; false when the user cancelled the save dialog and nothing was written.
bool SaveAs(TMain& main) {
    main.dlSave.SetFilter(DocumentFilter);
    if (!main.dlSave.Execute())
        return false;
    main.SaveDocument(BaseFromChosen(main.dlSave.FileName()));
    return true;
}

// Save: a document never saved asks for its name first. False when that was
// cancelled.
bool Save(TMain& main) {
    if (Unnamed(main))
        return SaveAs(main);
    main.SaveDocument(main.memEdit.Text());
    return true;
}

void CommitAndFocus(TMain& main) {
    main.CommitNote(main.Doc().olTree.SelectedItem());
    main.FocusNote();
}

// The save question before the document leaves the window. False when it stays:
// the question was answered Cancel, or its save dialog was cancelled.
bool MayReplace(TMain& main) {
    CommitAndFocus(main);
    if (main.DocModified != 0) {
        switch (main.messages.AskSave()) {
        case SaveAnswer::Cancel:
            return false;
        case SaveAnswer::Yes:
            if (!Save(main))
                return false;
            break;
        case SaveAnswer::No:
            break;
        }
    }
    return true;
}

// New. False when the document stays in the window.
bool New(TMain& main) {
    if (!MayReplace(main))
        return false;
    main.ResetToNewDocument();
    return true;
}

} // namespace

void TMain::ResetToNewDocument() {
    ClearDocument();
    StartNewDocument();
    NewHistory();
    FocusNote();
}

void TMain::mnSaveClick() {
    Save(*this);
}

void TMain::mnSaveAsClick() {
    SaveAs(*this);
}

void TMain::mnNewClick() {
    New(*this);
}

void TMain::mnOpenClick() {
    CommitAndFocus(*this);
    if (DocModified != 0) {
        switch (messages.AskSave()) {
        case SaveAnswer::Cancel:
            return;
        case SaveAnswer::Yes:
            // A cancelled save dialog goes on to the open dialog: New asks again.
            Save(*this);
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
    if (!MayReplace(*this))
        return;
    LoadDocument(BaseFromChosen(dlOpen.FileName()));
}

void TMain::FormCloseQuery(bool& CanClose) {
    CommitAndFocus(*this);
    if (DocModified == 0)
        return;
    switch (messages.AskSave()) {
    case SaveAnswer::Cancel:
        CanClose = false;
        return;
    case SaveAnswer::Yes:
        // The user asked to save: the window closes only once the document is
        // saved, never after a cancelled save dialog or a failed save.
        CanClose = false;
        CanClose = Save(*this);
        return;
    case SaveAnswer::No:
        return;
    }
}

void TMain::OpenFromCommandLine(const std::string& argument) {
    if (!MayReplace(*this))
        return;
    LoadDocument(BaseFromArgument(argument));
}

} // namespace moriso
