#pragma once
// The undo history of one document. A step is what one user action changed: a
// run of typing, a paste, a command. It holds small items, each a change of the
// document that it can take back and make again, and the view before and after
// (the selected heading and the caret in its note). Items keep text and item
// numbers, never places in the note store, which is compacted whenever it fills.
// Item numbers stay right because the history is linear: an item is only ever
// applied to the document as it stood when the item was recorded.
//
// A command joins the history by recording its items between TMain::BeginStep
// and TMain::EndStep (app/main.h); the items below cover making, removing and
// moving subtrees, note text and captions, and expanded marks.

#include "document/document.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace moriso {

// Where the user was.
struct UndoView {
    std::int32_t selected = 1;
    int selStart = 0;
    int selLength = 0;
};

// What applying an item adds to the document: checked against its limits
// before anything of a step changes.
struct UndoNeeds {
    long long headings = 0;
    long long lines = 0;
};

class UndoItem {
public:
    virtual ~UndoItem() = default;
    virtual void Undo(Document& doc) = 0;
    virtual void Redo(Document& doc) = 0;
    virtual UndoNeeds Needs(Document& doc, bool undo) const = 0;
    // The memory the item holds, roughly, in bytes.
    virtual std::size_t Bytes() const = 0;
};

// Heading `item`'s note: lines first .. first + before.size() - 1 were `before`
// and became `after`; its caption went from captionBefore to captionAfter. With
// no lines on either side only the caption changed.
class NoteEdit : public UndoItem {
public:
    NoteEdit(std::int32_t item, std::size_t first, std::vector<std::string> before,
             std::vector<std::string> after, std::string captionBefore, std::string captionAfter);
    // The edit from one state of a note to another, trimmed to the lines that
    // differ; nullptr when nothing differs. `after` is taken apart.
    static std::unique_ptr<NoteEdit> Between(std::int32_t item,
                                             const std::vector<std::string>& before,
                                             std::vector<std::string> after,
                                             const std::string& captionBefore,
                                             const std::string& captionAfter);

    void Undo(Document& doc) override { Apply(doc, after_, before_, captionBefore_); }
    void Redo(Document& doc) override { Apply(doc, before_, after_, captionAfter_); }
    UndoNeeds Needs(Document& doc, bool undo) const override;
    std::size_t Bytes() const override;

    std::int32_t Item() const { return item_; }
    bool EditsLines() const { return !before_.empty() || !after_.empty(); }
    // The note this edit is taken back from, or made again from, when it is not
    // the one in the store (the editor's uncommitted text); nullptr for the store's.
    void SetCurrent(const std::vector<std::string>* lines) { current_ = lines; }

private:
    void Apply(Document& doc, const std::vector<std::string>& from,
               const std::vector<std::string>& to, const std::string& caption);
    std::int32_t item_;
    std::size_t first_;
    std::vector<std::string> before_;
    std::vector<std::string> after_;
    std::string captionBefore_;
    std::string captionAfter_;
    const std::vector<std::string>* current_ = nullptr;
};

// A subtree that the step made (`made`) or removed: its top is item `item`,
// sub-heading `position` of item `parent` (0: the top level). The parent's
// expanded mark before and after the step comes back with each direction.
class SubtreeEdit : public UndoItem {
public:
    SubtreeEdit(bool made, std::int32_t item, std::int32_t parent, std::size_t position,
                SubtreeCopy copy, bool parentExpandedBefore, bool parentExpandedAfter);
    void Undo(Document& doc) override;
    void Redo(Document& doc) override;
    UndoNeeds Needs(Document& doc, bool undo) const override;
    std::size_t Bytes() const override;

private:
    void Make(Document& doc, bool expanded);
    void Remove(Document& doc, bool expanded);
    bool made_;
    std::int32_t item_;
    std::int32_t parent_;
    std::size_t position_;
    SubtreeCopy copy_;
    bool parentExpandedBefore_;
    bool parentExpandedAfter_;
};

// A subtree moved from sub-heading fromPosition of fromParent, where its top
// was item itemBefore, to sub-heading toPosition of toParent, where it is item
// itemAfter; parents are numbered as the outline stands without the subtree.
// The expanded marks listed for each side are set once the subtree stands there.
struct SubtreeMove {
    std::int32_t itemBefore = 0;
    std::int32_t fromParent = 0;
    std::size_t fromPosition = 0;
    std::int32_t itemAfter = 0;
    std::int32_t toParent = 0;
    std::size_t toPosition = 0;
    std::vector<std::pair<std::int32_t, bool>> marksBefore;
    std::vector<std::pair<std::int32_t, bool>> marksAfter;
};

class MoveEdit : public UndoItem {
public:
    explicit MoveEdit(SubtreeMove move) : move_(std::move(move)) {}
    void Undo(Document& doc) override;
    void Redo(Document& doc) override;
    UndoNeeds Needs(Document&, bool) const override { return {}; }
    std::size_t Bytes() const override;

private:
    SubtreeMove move_;
};

struct UndoStep {
    std::vector<std::unique_ptr<UndoItem>> items;
    UndoView before;
    UndoView after;
    std::size_t Bytes() const;
};

class UndoHistory {
public:
    // The bounds: the oldest steps go once there are more than MaxSteps, or once
    // the steps hold more than MaxBytes; the newest step always stays.
    static constexpr std::size_t MaxSteps = 10000;
    static constexpr std::size_t MaxBytes = std::size_t{64} * 1024 * 1024;

    // A new history whose only state is the clean one.
    void Clear();
    // A new step after those done: the steps that could be redone go.
    void Push(UndoStep step);
    // The steps that could be redone go; a clean state among them is lost.
    void DropRedo();

    std::size_t Done() const { return done_; }
    std::size_t Size() const { return steps_.size(); }
    std::size_t Bytes() const { return bytes_; }
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    UndoStep& ToUndo() { return steps_[done_ - 1]; }
    UndoStep& ToRedo() { return steps_[done_]; }
    void Undone() { --done_; }
    void Redone() { ++done_; }
    // The last step done, which a late change of the same state joins.
    void Amend(std::unique_ptr<UndoItem> item);

    // The document as it stands is the one last saved or opened.
    void MarkClean() { clean_ = done_; }
    bool AtClean() const { return clean_ == done_; }

private:
    static constexpr std::size_t Lost = static_cast<std::size_t>(-1);
    void Trim();
    std::deque<UndoStep> steps_;
    std::size_t done_ = 0;
    std::size_t clean_ = 0;
    std::size_t bytes_ = 0;
};

} // namespace moriso
