// The note store and the node ranges: how a note travels between the outline and
// the note editor. The store's own operations are the document's (document/document.h).

#include "app/main.h"
#include "platform/errors.h"
#include "platform/sjis.h"

namespace moriso {

void TMain::FocusNote() {
    moNote.SetFocus();
}

void TMain::StartNewDocument() {
    memEdit.SetText(NewFileName);
    dragging_ = 0;
    suppressTreeClick_ = 0;
    MarkUnmodified();
    const std::int32_t index = doc_.olTree.Add(0, " ");
    doc_.AttachNewRange(static_cast<std::int16_t>(index));
}

void TMain::ClearDocument() {
    moNote.Clear();
    doc_.Clear();
}

void TMain::CommitNote(std::int32_t index) {
    EndTypingRun();
    if (!moNote.Modified())
        return;
    TOutlineNode& heading = doc_.olTree.Items(index);
    // A heading without its range fails here, before the editor changes.
    doc_.RangeOf(index);

    // A commit that cannot be stored leaves the editor as it found it.
    const bool wrapBefore = moNote.WordWrap();
    const int selStart = moNote.SelStart();
    const int selLength = moNote.SelLength();
    moNote.SetWordWrap(false);
    try {
        // What the editor hands over enters the document here, as the document
        // can hold it, whichever front end it came from (EditorLines). Stale
        // copies that fill the store are dropped first; only when the other live
        // notes and this one together exceed the store does the commit fail, and
        // then before anything has changed.
        std::string caption = sjis::Storable(moNote.Line(0));
        doc_.SetNote(index, EditorLines());
        heading.SetText(caption);
    } catch (...) {
        moNote.SetWordWrap(wrapBefore);
        moNote.SetModified(true);
        moNote.SetSelStart(selStart);
        moNote.SetSelLength(selLength);
        throw;
    }
    moNote.SetWordWrap(true);
    moNote.SetModified(false);
    MarkModified();
    // The note now in the store is the one the run of typing ended with.
    if (!inStep_) {
        base_.edits = moNote.EditCount();
        base_.selStart = moNote.SelStart();
        base_.selLength = moNote.SelLength();
    }
}

void TMain::ShowNote() {
    ShowNoteOf(false);
}

void TMain::ShowNoteOf(bool keepCaption) {
    TStringList lines;
    moNote.SetWordWrap(false);
    moNote.Clear();
    try {
        const std::int32_t selected = doc_.olTree.SelectedItem();
        const NoteRange& range = doc_.RangeOf(selected);
        TOutlineNode& heading = doc_.olTree.Items(selected);
        if (range.Count == 0 && !keepCaption && heading.Text() != " ") {
            // The caption a save writes changes: the current step, or the state
            // the last one left, takes the change with it.
            auto edit = std::make_unique<NoteEdit>(selected, 0, std::vector<std::string>(),
                                                   std::vector<std::string>(), heading.Text(), " ");
            if (inStep_) {
                Record(std::move(edit));
            } else {
                history_.DropRedo();
                history_.Amend(std::move(edit));
            }
            heading.SetText(" ");
        }
        for (int j = 0; j < range.Count; ++j)
            lines.Add(doc_.NoteStore->Strings(range.Start + j));
        moNote.SetLines(lines);
    } catch (...) {
        // The editor stays empty with its mark clear, so nothing it held can be
        // committed into the heading now selected.
        moNote.SetWordWrap(true);
        throw;
    }
    moNote.SetWordWrap(true);
    if (!inStep_)
        ResetTypingBase();
}

void TMain::olTreeEnter() {
    CommitNote(doc_.olTree.SelectedItem());
}

void TMain::olTreeClick() {
    if (suppressTreeClick_ != 0)
        return;
    ShowNote();
    moNote.SetFocus();
}

void TMain::olTreeKeyMove() {
    if (suppressTreeClick_ != 0)
        return;
    ShowNote();
}

} // namespace moriso
