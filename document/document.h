#pragma once
// Document: the document itself, without any window. The outline holds the
// headings, each heading's data slot owns its NoteRange, and NoteStore holds the
// note lines the ranges point into. NoteStore only grows by appending; a commit
// points a heading's range at a fresh copy of its note, and CompactStore drops
// the stale copies.

#include "document/note_range.h"
#include "document/outline.h"
#include "platform/string_list.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace moriso {

class IFailureDisplay;

// A heading with its note as text: what an undo step keeps of a subtree it
// removed or made. `depth` is 0 for the subtree's top.
struct HeadingCopy {
    int depth = 0;
    std::string caption;
    bool expanded = false;
    std::vector<std::string> lines;
    bool operator==(const HeadingCopy&) const = default;
};
using SubtreeCopy = std::vector<HeadingCopy>;

class Document {
public:
    // An empty outline and an empty store. `failures` shows the outline's own
    // failures (see TOutlineNode::ChangeLevelBy).
    explicit Document(IFailureDisplay* failures = nullptr);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    TOutline olTree;
    // Null only between the window's FormDestroy and its end.
    std::unique_ptr<TStringList> NoteStore;

    // The range in heading `index`'s data slot; EOutlineError
    // "アウトラインインデックスが見つかりません" when the heading has none yet, and the
    // outline's errors for a number no heading has.
    NoteRange& RangeOf(std::int32_t index);
    // The range in the slot, or nullptr for a heading whose range is not attached
    // yet (Split commits before it gives its new heading one).
    NoteRange* AttachedRange(std::int32_t index);

    // Gives the heading just made, `index` (16 bits, as the program passes it), an
    // empty range at the end of the store. A heading that has a range already is
    // refused with EOutlineError "アウトラインインデックスが見つかりません".
    void AttachNewRange(std::int16_t index);
    // Removes every heading with its range.
    void FreeAllRanges();
    // Empties the store and the outline.
    void Clear();
    // Lines the attached ranges hold, heading `except` left out.
    long long LiveLinesExcept(std::int32_t except);

    // Rebuilds the store from the live notes, in heading order, and points every
    // range at its new place. Every range is checked first: one that reaches past
    // the store, or more lines than a store holds, raises EListError "リストの
    // インデックスが範囲を超えています" with every range and line as they were.
    void CompactStore();

    // Heading `index`'s note as the store holds it.
    std::vector<std::string> NoteLines(std::int32_t index);
    // Heading `index` and its sub-headings, in pre-order, with their notes.
    SubtreeCopy CopySubtree(std::int32_t index);
    // Whether the store can take `lines` more lines, once its stale lines are
    // dropped if they are in the way (which changes no note).
    bool MakeRoom(long long lines);
    // Makes the copied headings, their notes appended to the store, as
    // sub-heading `position` of heading `parent` (0: the top level); returns the
    // top's item number. Without room in the store (MakeRoom) raises EListError
    // "リストのインデックスが範囲を超えています" before anything changes.
    std::int32_t InsertSubtree(std::int32_t parent, std::size_t position, const SubtreeCopy& copy);
    // Points heading `index`'s range at a fresh copy of `lines` at the end of the
    // store; fails as InsertSubtree does, before anything changes.
    void SetNote(std::int32_t index, std::vector<std::string> lines);

    // Takes every heading (with its range) and the store of `other` in place of
    // this document's own, which go; `other` is left empty, without a store.
    // Heading 1 becomes selected. No OnClick.
    void TakeContents(Document& other);
};

} // namespace moriso
