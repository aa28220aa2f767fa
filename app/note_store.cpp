// The note store and the node ranges: how a note travels between the outline and
// the note editor. The store's own operations are the document's (document/document.h).

#include "app/main.h"
#include "platform/errors.h"
#include "platform/sjis.h"

#include <string>
#include <string_view>
#include <vector>

namespace moriso {

void TMain::FocusNote() {
    moNote.SetFocus();
}

void TMain::StartNewDocument() {
    memEdit.SetText(NewFileName);
    ForgetStamps();
    dragging_ = 0;
    suppressTreeClick_ = 0;
    MarkUnmodified();
    const std::int32_t index = doc_.olTree.Add(0, " ");
    doc_.AttachNewRange(static_cast<std::int16_t>(index));
}

void TMain::ClearDocument() {
    // The view of a named document is remembered for its next opening.
    KeepView();
    moNote.Clear();
    doc_.Clear();
}

namespace {

// The editor's lines as the store holds them: a line longer than a store line
// is kept whole as several lines, the bytes a document cannot carry replaced.
struct StoredNote {
    std::vector<std::string> lines;
    long long splitInto = 0; // lines the long lines became
};

StoredNote ReadStoredNote(const TMemo& memo) {
    StoredNote note;
    const int count = memo.LinesCount();
    note.lines.reserve(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) {
        std::string line = sjis::Storable(memo.Line(j));
        if (line.size() <= sjis::MaxLineBytes) {
            note.lines.push_back(std::move(line));
            continue;
        }
        note.splitInto += static_cast<long long>(sjis::ForEachPiece(
            line, [&](std::string_view piece) { note.lines.emplace_back(piece); }));
    }
    return note;
}

} // namespace

std::vector<std::string> TMain::EditorLines() const {
    return ReadStoredNote(moNote).lines;
}

std::string TMain::PendingCaption() {
    if (!moNote.Modified())
        return doc_.olTree.Items(doc_.olTree.SelectedItem()).Text();
    // The caption a commit gives: the first line stored, the first piece of a
    // long one.
    std::string first = sjis::Storable(moNote.Line(0));
    if (first.size() <= sjis::MaxLineBytes)
        return first;
    std::string caption;
    bool taken = false;
    sjis::ForEachPiece(first, [&](std::string_view piece) {
        if (!taken)
            caption = piece;
        taken = true;
    });
    return caption;
}

void TMain::RefuseUnlessNoteFits(long long lines) {
    if (lines > TStringList::MaxCount ||
        doc_.LiveLinesExcept(doc_.olTree.SelectedItem()) + lines > TStringList::MaxCount)
        throw ELimitError(msg::DocumentLinesFull);
}

void TMain::CommitNote(std::int32_t index) {
    EndTypingRun();
    if (!moNote.Modified())
        return;
    TOutlineNode& heading = doc_.olTree.Items(index);
    NoteRange& range = doc_.RangeOf(index);

    // A commit that cannot be stored leaves the editor as it found it.
    const bool wrapBefore = moNote.WordWrap();
    const int selStart = moNote.SelStart();
    const int selLength = moNote.SelLength();
    moNote.SetWordWrap(false);
    long long splitInto = 0;
    try {
        // What the editor hands over enters the document here, as the document
        // can hold it, whichever front end it came from.
        StoredNote note = ReadStoredNote(moNote);
        const auto count = static_cast<long long>(note.lines.size());
        if (count > TStringList::MaxCount)
            throw ELimitError(msg::DocumentLinesFull);
        if (!doc_.NoteStore->HasRoomFor(note.lines.size())) {
            // Stale copies fill the store: drop them, this heading's current copy
            // too, since the commit replaces it. Only when the other live notes and
            // this one together exceed the store is the commit refused, and then
            // before anything has changed.
            if (doc_.LiveLinesExcept(index) + count > TStringList::MaxCount)
                throw ELimitError(msg::DocumentLinesFull);
            const std::int16_t countBefore = range.Count;
            range.Count = 0;
            try {
                doc_.CompactStore();
            } catch (...) {
                range.Count = countBefore;
                throw;
            }
        }
        heading.SetText(note.lines.empty() ? std::string() : note.lines.front());
        range.Start = static_cast<std::int16_t>(doc_.NoteStore->Count());
        range.Count = static_cast<std::int16_t>(count);
        for (std::string& line : note.lines)
            doc_.NoteStore->Add(std::move(line));
        splitInto = note.splitInto;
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
    if (splitInto > 0) {
        moNote.Notify(msg::LongLinesSplit(splitInto));
        editorLinesUnsplit_ = true;
    }
    // The note now in the store is the one the run of typing ended with.
    if (!inStep_) {
        base_.edits = moNote.EditCount();
        const UndoView view = CurrentView();
        base_.selStart = view.selStart;
        base_.selLength = view.selLength;
    }
}

void TMain::ShowNote() {
    ShowNoteOf(false);
}

void TMain::ShowNoteOf(bool keepCaption) {
    TStringList lines;
    moNote.SetWordWrap(false);
    moNote.Clear();
    editorLinesUnsplit_ = false;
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

void TMain::CommitComposition() {
    moNote.CommitComposition();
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
