// Undo and redo, and the runs of typing they step over. The history keeps the
// document as a save would write it: the editor's uncommitted text counts as the
// selected heading's note. A run of typing becomes one step at the next safe
// point (a caret move, a pause, a command, a commit); undo and redo store the
// note they bring back and show it again, so afterwards the editor holds no
// uncommitted text, and the store may hold its lines elsewhere than a save would
// put them: compaction at the save makes the files the same.

#include "app/main.h"
#include "files/document_io.h"
#include "platform/errors.h"
#include "platform/sjis.h"

#include <algorithm>
#include <utility>

namespace moriso {

namespace {

// Places `start` <= `end` in the editor's text as the same places in the note
// as the store holds it, in one walk: a line longer than a stored line is stored
// in pieces, so each piece's end before a place is a line break more before it.
// A place at a piece's end stays at that end.
std::pair<int, int> StoredOffsets(const TMemo& memo, int start, int end) {
    int lineStart = 0;
    int beforeStart = 0;
    int beforeEnd = 0;
    const int count = memo.LinesCount();
    for (int j = 0; j < count && lineStart <= end; ++j) {
        const std::string line = memo.Line(j);
        const int length = static_cast<int>(line.size());
        if (line.size() > sjis::MaxLineBytes) {
            int pieceEnd = lineStart;
            sjis::ForEachPiece(line, [&](std::string_view piece) {
                pieceEnd += static_cast<int>(piece.size());
                if (pieceEnd < lineStart + length) {
                    beforeStart += pieceEnd < start ? 2 : 0;
                    beforeEnd += pieceEnd < end ? 2 : 0;
                }
            });
        }
        lineStart += length + 2;
    }
    return {start + beforeStart, end + beforeEnd};
}

bool HasLongLines(const TMemo& memo) {
    const int count = memo.LinesCount();
    for (int j = 0; j < count; ++j)
        if (memo.Line(j).size() > sjis::MaxLineBytes)
            return true;
    return false;
}

} // namespace

SubtreeCopy TMain::CopyAsSaved(std::int32_t index) {
    SubtreeCopy copy = doc_.CopySubtree(index);
    const std::int32_t selected = doc_.olTree.SelectedItem();
    if (moNote.Modified() && selected >= index &&
        selected < index + static_cast<std::int32_t>(copy.size())) {
        HeadingCopy& pending = copy[static_cast<std::size_t>(selected - index)];
        pending.lines = EditorLines();
        pending.caption = PendingCaption();
    }
    return copy;
}

UndoView TMain::CurrentView() {
    return ViewOf(moNote.SelStart(), moNote.SelLength());
}

UndoView TMain::ViewOf(int selStart, int selLength) {
    if (doc_.olTree.ItemCount() == 0)
        return {};
    // Undo and redo show the note from the store: where the editor's lines are
    // not the store's, its places are turned into the store's. Whether the
    // editor holds a line too long for the store is looked at once per change
    // of its text, not at every caret move.
    const std::int32_t selected = doc_.olTree.SelectedItem();
    if (!moNote.Modified() && !editorLinesUnsplit_)
        return {selected, selStart, selLength};
    if (longLinesAt_ != moNote.EditCount()) {
        longLines_ = HasLongLines(moNote);
        longLinesAt_ = moNote.EditCount();
    }
    if (!longLines_)
        return {selected, selStart, selLength};
    const auto [start, end] = StoredOffsets(moNote, selStart, selStart + selLength);
    return {selected, start, end - start};
}

void TMain::ShowView(const UndoView& view) {
    const std::int32_t count = doc_.olTree.ItemCount();
    const std::int32_t selected = std::clamp(view.selected, 1, count);
    // A heading collapsed away since the step is opened again, so that the
    // selection comes back where it was.
    std::vector<TOutlineNode*> closed;
    for (TOutlineNode* p = doc_.olTree.Items(selected).Parent(); p; p = p->Parent())
        if (!p->Expanded())
            closed.push_back(p);
    for (auto p = closed.rbegin(); p != closed.rend(); ++p)
        (*p)->Expand();
    doc_.olTree.SetSelectedItem(selected);
    ShowNoteOf(true);
    moNote.SetSelStart(view.selStart);
    moNote.SetSelLength(view.selLength);
}

void TMain::ResetTypingBase() {
    if (doc_.olTree.ItemCount() == 0)
        return;
    base_.edits = moNote.EditCount();
    base_.item = doc_.olTree.SelectedItem();
    base_.stored = !moNote.Modified();
    if (base_.stored)
        base_.lines.clear();
    else
        base_.lines = EditorLines();
    base_.caption = PendingCaption();
    const UndoView view = CurrentView();
    base_.selStart = view.selStart;
    base_.selLength = view.selLength;
}

const std::vector<std::string>& TMain::BaseLines() {
    // Nothing has changed the heading's stored note since: every commit and every
    // step ends the run first.
    if (base_.stored) {
        base_.lines = doc_.NoteLines(base_.item);
        base_.stored = false;
    }
    return base_.lines;
}

void TMain::EndTypingRun() {
    if (inStep_ || doc_.olTree.ItemCount() == 0)
        return;
    if (moNote.EditCount() != base_.edits) {
        std::vector<std::string> lines = EditorLines();
        std::string caption = PendingCaption();
        if (auto edit = NoteEdit::Between(base_.item, BaseLines(), lines, base_.caption, caption)) {
            UndoStep step;
            step.before = {base_.item, base_.selStart, base_.selLength};
            // The caret as the typing left it: a caret move may be what ends the run.
            const TMemo::Selection typed = moNote.EditedSelection();
            step.after = ViewOf(typed.start, typed.length);
            step.items.push_back(std::move(edit));
            history_.Push(std::move(step));
        }
        base_.lines = std::move(lines);
        base_.caption = std::move(caption);
        base_.edits = moNote.EditCount();
    }
    const UndoView view = CurrentView();
    base_.selStart = view.selStart;
    base_.selLength = view.selLength;
}

void TMain::NewHistory() {
    history_.Clear();
    step_.reset();
    inStep_ = false;
    ResetTypingBase();
}

void TMain::BeginStep() {
    EndTypingRun();
    step_.emplace();
    step_->before = CurrentView();
    inStep_ = true;
}

void TMain::Record(std::unique_ptr<UndoItem> item) {
    if (step_ && item)
        step_->items.push_back(std::move(item));
}

void TMain::EndStep(bool failed) {
    inStep_ = false;
    const bool recorded = step_ && !step_->items.empty();
    if (recorded) {
        step_->after = CurrentView();
        history_.Push(std::move(*step_));
    }
    step_.reset();
    if (!failed || recorded)
        ResetTypingBase();
}

void TMain::moNoteIdle() {
    EndTypingRun();
}

void TMain::ApplyStep(bool undo) {
    UndoStep& step = undo ? history_.ToUndo() : history_.ToRedo();
    const std::int32_t selected = doc_.olTree.SelectedItem();
    // The editor's uncommitted text: the step whose first item edits that note
    // takes it from the editor, so that a note too long for the store (a paste of
    // more lines than it holds) can still be taken back; any other step finds
    // it committed.
    std::vector<std::string> pending;
    auto* first = dynamic_cast<NoteEdit*>(undo ? step.items.back().get() : step.items.front().get());
    if (first && (first->Item() != selected || !first->EditsLines()))
        first = nullptr;
    if (moNote.Modified()) {
        if (first) {
            pending = EditorLines();
            first->SetCurrent(&pending);
        } else {
            CommitNote(selected);
        }
    }
    UndoNeeds needs;
    for (const auto& item : step.items) {
        const UndoNeeds more = item->Needs(doc_, undo);
        needs.headings += more.headings;
        needs.lines += more.lines;
    }
    if (doc_.olTree.ItemCount() + needs.headings > MaxHeadings || !doc_.MakeRoom(needs.lines)) {
        if (first)
            first->SetCurrent(nullptr);
        throw Exception(undo ? msg::UndoPastLimits : msg::RedoPastLimits);
    }

    inStep_ = true;
    try {
        WithTreeClickSuppressed([&] {
            if (undo) {
                for (auto item = step.items.rbegin(); item != step.items.rend(); ++item)
                    (*item)->Undo(doc_);
                ShowView(step.before);
            } else {
                for (const auto& item : step.items)
                    item->Redo(doc_);
                ShowView(step.after);
            }
        });
    } catch (...) {
        // Part of the step is applied: the history no longer fits the document.
        inStep_ = false;
        history_.Clear();
        MarkModified();
        ResetTypingBase();
        throw;
    }
    inStep_ = false;
    if (undo)
        history_.Undone();
    else
        history_.Redone();
    if (history_.AtClean())
        MarkUnmodified();
    else
        MarkModified();
    ResetTypingBase();
}

namespace {

constexpr const char* NothingToUndo = "元に戻す変更はありません";
constexpr const char* NothingToRedo = "やり直す変更はありません";

} // namespace

void TMain::mnUndoClick() {
    EndTypingRun();
    if (!history_.CanUndo()) {
        beep.Refuse(NothingToUndo);
        return;
    }
    ApplyStep(true);
}

void TMain::mnRedoClick() {
    EndTypingRun();
    if (!history_.CanRedo()) {
        beep.Refuse(NothingToRedo);
        return;
    }
    ApplyStep(false);
}

std::size_t TMain::UndoableSteps() {
    std::size_t steps = history_.Done();
    if (!inStep_ && doc_.olTree.ItemCount() > 0 && moNote.EditCount() != base_.edits &&
        NoteEdit::Between(base_.item, BaseLines(), EditorLines(), base_.caption, PendingCaption()))
        ++steps;
    return steps;
}

TMain::SavedFiles TMain::FilesAsSaved() {
    const bool pending = moNote.Modified() && doc_.olTree.ItemCount() > 0;
    const std::int32_t selected = pending ? doc_.olTree.SelectedItem() : 0;
    const std::vector<std::string> lines = pending ? EditorLines() : std::vector<std::string>();
    const std::string caption = pending ? PendingCaption() : std::string();
    DocumentFiles files = DocumentBytes(doc_, selected, caption, lines);
    return {std::move(files.outline), std::move(files.lines), std::move(files.ranges)};
}

} // namespace moriso
