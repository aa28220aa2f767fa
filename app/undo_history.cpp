/*
 * Keeps the changes of one document as steps that can be taken back and made again, bounded in
 * number and memory. The items change the document; the history holds the steps, a position among
 * them and the position of the clean state, so whoever applies a step reports it afterwards with
 * Undone or Redone. Steps below done_ can be undone, those from done_ on can be redone. An item
 * that fails halfway does not roll back, which is why Needs is asked before a step is applied.
 */
#include "app/undo_history.h"

#include "platform/errors.h"

#include <algorithm>

namespace moriso {

namespace {

// An estimate: a line shorter than the string object is taken to live inside it, a longer one to
// have its own buffer. With 32-byte string objects, a 10-byte line counts 32 and a line of size
// and capacity 40 counts 72.
std::size_t LinesBytes(const std::vector<std::string>& lines) {
    std::size_t bytes = lines.size() * sizeof(std::string);
    for (const std::string& line : lines)
        if (line.size() >= sizeof(std::string))
            bytes += line.capacity();
    return bytes;
}

} // namespace

// ---- NoteEdit ----

NoteEdit::NoteEdit(std::int32_t item, std::size_t first, std::vector<std::string> before,
                   std::vector<std::string> after, std::string captionBefore,
                   std::string captionAfter)
    : item_(item), first_(first), before_(std::move(before)), after_(std::move(after)),
      captionBefore_(std::move(captionBefore)), captionAfter_(std::move(captionAfter)) {}

std::unique_ptr<NoteEdit> NoteEdit::Between(std::int32_t item,
                                            const std::vector<std::string>& before,
                                            std::vector<std::string> after,
                                            const std::string& captionBefore,
                                            const std::string& captionAfter) {
    std::size_t head = 0;
    const std::size_t shorter = std::min(before.size(), after.size());
    while (head < shorter && before[head] == after[head])
        ++head;
    std::size_t tail = 0;
    // The tail may not reach into the head, or a repeated line would be counted twice: from {a, a}
    // to {a}, head is 1 and tail must stay 0, leaving the second a as the removed line.
    while (tail < shorter - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    if (head == before.size() && head == after.size() && captionBefore == captionAfter)
        return nullptr;
    const auto b = static_cast<std::ptrdiff_t>(head);
    const auto t = static_cast<std::ptrdiff_t>(tail);
    // The end goes first, while the tail is still counted from the full list.
    after.erase(after.end() - t, after.end());
    after.erase(after.begin(), after.begin() + b);
    return std::make_unique<NoteEdit>(
        item, head, std::vector<std::string>(before.begin() + b, before.end() - t),
        std::move(after), captionBefore, captionAfter);
}

void NoteEdit::Apply(Document& doc, const std::vector<std::string>& from,
                     const std::vector<std::string>& to, const std::string& caption) {
    if (!from.empty() || !to.empty()) {
        // The text given by SetCurrent serves one application. The pointer is dropped at once, so
        // a later undo or redo reads the store and not a list that may be gone.
        std::vector<std::string> lines = current_ ? *current_ : doc.NoteLines(item_);
        current_ = nullptr;
        // Checked before the erase, so a note too short for the edit raises an error with this
        // item's heading unchanged.
        if (first_ + from.size() > lines.size())
            throw EListError(msg::ListIndex);
        const auto at = lines.begin() + static_cast<std::ptrdiff_t>(first_);
        lines.erase(at, at + static_cast<std::ptrdiff_t>(from.size()));
        // The position is worked out again because the erase invalidates the earlier iterator.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first_), to.begin(), to.end());
        doc.SetNote(item_, std::move(lines));
    }
    doc.olTree.Items(item_).SetText(caption);
}

UndoNeeds NoteEdit::Needs(Document& doc, bool undo) const {
    if (before_.empty() && after_.empty())
        return {};
    const auto& from = undo ? after_ : before_;
    const auto& to = undo ? before_ : after_;
    // A heading that an earlier item of the step makes has no note yet to count.
    long long current = static_cast<long long>(first_) + static_cast<long long>(from.size());
    if (current_)
        current = static_cast<long long>(current_->size());
    else if (item_ <= doc.olTree.ItemCount())
        current = doc.RangeOf(item_).Count;
    // The whole length of the resulting note, not the difference: a note of 10 lines where 2
    // become 5 needs 13.
    return {0, current - static_cast<long long>(from.size()) + static_cast<long long>(to.size())};
}

std::size_t NoteEdit::Bytes() const {
    return sizeof(*this) + LinesBytes(before_) + LinesBytes(after_) + captionBefore_.capacity() +
           captionAfter_.capacity();
}

// ---- SubtreeEdit ----

SubtreeEdit::SubtreeEdit(bool made, std::int32_t item, std::int32_t parent, std::size_t position,
                         SubtreeCopy copy, bool parentExpandedBefore, bool parentExpandedAfter)
    : made_(made), item_(item), parent_(parent), position_(position), copy_(std::move(copy)),
      parentExpandedBefore_(parentExpandedBefore), parentExpandedAfter_(parentExpandedAfter) {}

void SubtreeEdit::Make(Document& doc, bool expanded) {
    doc.InsertSubtree(parent_, position_, copy_);
    // The mark is set after the insertion, so the recorded value has the last word. The top level,
    // parent 0, has no mark.
    if (parent_ != 0)
        doc.olTree.SetExpanded(parent_, expanded);
}

void SubtreeEdit::Remove(Document& doc, bool expanded) {
    doc.olTree.Delete(item_);
    if (parent_ != 0)
        doc.olTree.SetExpanded(parent_, expanded);
}

void SubtreeEdit::Undo(Document& doc) {
    if (made_)
        Remove(doc, parentExpandedBefore_);
    else
        Make(doc, parentExpandedBefore_);
}

void SubtreeEdit::Redo(Document& doc) {
    if (made_)
        Make(doc, parentExpandedAfter_);
    else
        Remove(doc, parentExpandedAfter_);
}

UndoNeeds SubtreeEdit::Needs(Document&, bool undo) const {
    // Undoing a making and redoing a removal both remove the subtree, which needs no room. In the
    // other two cases the copy goes back in: three headings with 2, 0 and 5 lines need 3 headings
    // and 7 lines.
    if (made_ == undo)
        return {};
    long long lines = 0;
    for (const HeadingCopy& heading : copy_)
        lines += static_cast<long long>(heading.lines.size());
    return {static_cast<long long>(copy_.size()), lines};
}

std::size_t SubtreeEdit::Bytes() const {
    std::size_t bytes = sizeof(*this) + copy_.capacity() * sizeof(HeadingCopy);
    for (const HeadingCopy& heading : copy_)
        bytes += heading.caption.capacity() + LinesBytes(heading.lines);
    return bytes;
}

// ---- MoveEdit ----

namespace {

void SetMarks(Document& doc, const std::vector<std::pair<std::int32_t, bool>>& marks) {
    for (const auto& [item, expanded] : marks)
        doc.olTree.SetExpanded(item, expanded);
}

} // namespace

void MoveEdit::Undo(Document& doc) {
    // The subtree is named by the number it has where it stands now; the marks use the numbers of
    // the outline after the move, so they must come second.
    doc.olTree.MoveSubtree(move_.itemAfter, move_.fromParent, move_.fromPosition);
    SetMarks(doc, move_.marksBefore);
}

void MoveEdit::Redo(Document& doc) {
    doc.olTree.MoveSubtree(move_.itemBefore, move_.toParent, move_.toPosition);
    SetMarks(doc, move_.marksAfter);
}

std::size_t MoveEdit::Bytes() const {
    return sizeof(*this) +
           (move_.marksBefore.capacity() + move_.marksAfter.capacity()) *
               sizeof(std::pair<std::int32_t, bool>);
}

// ---- UndoStep and UndoHistory ----

std::size_t UndoStep::Bytes() const {
    // sizeof does not evaluate items[0], so a step without items is fine here.
    std::size_t bytes = sizeof(*this) + items.capacity() * sizeof(items[0]);
    for (const auto& item : items)
        bytes += item->Bytes();
    return bytes;
}

void UndoHistory::Clear() {
    steps_.clear();
    done_ = 0;
    // Equal to done_, so AtClean holds for the empty history.
    clean_ = 0;
    bytes_ = 0;
}

void UndoHistory::DropRedo() {
    // Saved after step 5, undone to 3, then changed: state 5 can't be reached again. Without Lost,
    // two more steps would bring done_ back to 5 and pass for the saved state.
    if (clean_ != Lost && clean_ > done_)
        clean_ = Lost;
    while (steps_.size() > done_) {
        bytes_ -= steps_.back().Bytes();
        steps_.pop_back();
    }
}

void UndoHistory::Push(UndoStep step) {
    DropRedo();
    // Measured before the move empties the step. DropRedo has run already, so the new step lands
    // right at index done_.
    bytes_ += step.Bytes();
    steps_.push_back(std::move(step));
    ++done_;
    Trim();
}

void UndoHistory::Amend(std::unique_ptr<UndoItem> item) {
    if (done_ == 0)
        return;
    UndoStep& last = steps_[done_ - 1];
    // The step is taken out of the total and measured anew, because the item list may grow its
    // capacity by more than one place.
    bytes_ -= last.Bytes();
    last.items.push_back(std::move(item));
    bytes_ += last.Bytes();
}

// Runs right after a push, when done_ equals the number of steps; since one step stays, done_
// can't fall below 1.
void UndoHistory::Trim() {
    while (steps_.size() > 1 && (steps_.size() > MaxSteps || bytes_ > MaxBytes)) {
        bytes_ -= steps_.front().Bytes();
        steps_.pop_front();
        --done_;
        // Positions shift down with the dropped step: a clean state at 3 becomes 2. At 0 it was
        // the state before the dropped step, which undo no longer reaches.
        if (clean_ != Lost)
            clean_ = clean_ == 0 ? Lost : clean_ - 1;
    }
}

} // namespace moriso
