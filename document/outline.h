#pragma once
// TOutline: the outline model behind olTree. Headings form a tree under an
// invisible root; they are addressed by item number, 1 to ItemCount, in
// depth-first pre-order over all headings, children of collapsed headings
// included (the root is 0 and never addressed). Each heading's sub-headings form
// a balanced tree that counts the headings and the shown rows below each of its
// nodes, so that a lookup by number or row, a heading's number or row, and a
// heading made, removed, moved, expanded or collapsed cost O(level * log n), not
// the outline's size; a subtree made, removed or moved costs that plus its own
// size for the rows it shows. Asking again for the heading or row found last, or
// for the next heading in item order, costs O(1), and so does any lookup by
// number between a walk over all headings (ForEachItem) and the next change.
//
// Events are synchronous: OnClick fires from inside the operation that moves the
// highlighted row (the row of the selected heading among the shown headings),
// OnEnter from inside the focus change that gives the outline the keyboard focus,
// OnSelecting from inside a press or key that selects while the outline has it.
// A view only forwards what the user does (User* below) and draws the rows.

#include "document/note_range.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moriso {

class IFailureDisplay;
class IByteSource;
struct ReadReport;
class TOutline;
class TOutlineNode;

// One change as a view tells it to assistive technology, which follows the rows
// one by one where a redraw only needs to know that something changed.
struct OutlineChange {
    enum class Kind {
        Caption,      // `heading`'s caption
        Expanded,     // `heading` on `row` expanded: `rows` rows came below it
        Collapsed,    // `heading` on `row` collapsed: `rows` rows below it went
        RowsInserted, // `heading` came on a row of its own
        RowsRemoved,  // `rows` rows from `row` on went; `heading` is their parent, if any
        Levels,       // the `rows` rows from `row` on moved one level deeper under `heading`
        Reset         // every heading may have changed
    };
    Kind kind;
    const TOutlineNode* heading = nullptr;
    int row = -1;
    int rows = 0;
};

// Where on a heading's row a dragged heading is dropped: its upper, middle or
// lower third.
enum class DropZone : int { Before, Into, After };

// A place in the outline as MoveSubtree takes it: sub-heading `position` of
// heading `parent` (0: the top level).
struct OutlinePlace {
    std::int32_t parent = 0;
    std::size_t position = 0;
    bool operator==(const OutlinePlace&) const = default;
};

class TOutlineNode {
public:
    TOutlineNode(const TOutlineNode&) = delete;
    TOutlineNode& operator=(const TOutlineNode&) = delete;
    ~TOutlineNode();

    const std::string& Text() const { return text_; }
    // Any caption of 0 to 255 bytes; longer ones are cut to 255 bytes. Fires no OnClick.
    void SetText(std::string_view text);
    // Changes with every SetText, and no two headings ever share one: while it
    // stays the same, so does the caption, so a reader may keep what it derived
    // from the caption.
    std::uint64_t TextStamp() const { return textStamp_; }

    // The heading's range: none on a new heading. The heading keeps it in itself,
    // so that a document's headings cost one allocation each, and the pointer
    // stays good as long as the heading does; SetData replaces what it held.
    NoteRange* Data() { return data_ ? &*data_ : nullptr; }
    const NoteRange* Data() const { return data_ ? &*data_ : nullptr; }
    void SetData(const NoteRange& range) { data_ = range; }

    // Number of ancestors, the root not counted: top-level headings have level 1.
    int Level() const;
    // The parent heading, or nullptr for a top-level heading.
    TOutlineNode* Parent() const;
    int ChildCount() const { return kids_ ? kids_->count_ : 0; }
    // Sub-heading `i`, 0 to ChildCount()-1: O(log ChildCount()).
    TOutlineNode& Child(int i) const;
    bool HasChildren() const { return kids_ != nullptr; }
    // O(log ChildCount() of the parent), as PreviousSibling.
    bool IsLastChild() const;
    // The sibling just above, or nullptr for a first sub-heading or the first
    // top-level heading.
    TOutlineNode* PreviousSibling() const;
    bool Expanded() const { return expanded_; }
    // Shown: every ancestor is expanded.
    bool IsVisible() const;

    // This heading's item number: O(level * log n).
    std::int32_t Index() const;
    // Its place among its parent's sub-headings (the top-level headings for a
    // top-level heading), counted from 0: O(log ChildCount() of the parent).
    std::size_t Position() const;

    // Moves the heading with its subtree one level deeper (delta +1): it becomes
    // the last child of its previous sibling. Without a previous sibling raises
    // EOutlineError "不正な Level への代入です" and nothing changes. When the new
    // parent is at level 256 or deeper, shows "アウトラインの深さが限界を超えました"
    // through the outline's failure display, changes nothing and returns normally.
    // When the new parent is collapsed the moved heading is collapsed and hidden,
    // and a selection inside it passes to the new parent (OnClick, the row moves).
    // Any delta other than +1 raises "不正な Level への代入です".
    void ChangeLevelBy(int delta);

    // The user's expand and collapse. A selected heading that becomes hidden
    // yields the selection to its nearest shown ancestor.
    void Expand();
    void Collapse();

private:
    friend class TOutline;
    TOutlineNode(TOutlineNode* parent, std::string text);
    // The outline this heading is in, reached through its root.
    TOutline& Owner() const;

    // Set on the root only: a heading finds its outline through its root, so
    // that TakeHeadings can hand every heading over by passing the root on,
    // without visiting them.
    TOutline* owner_ = nullptr;
    TOutlineNode* parent_;
    // The sub-headings are the nodes of a treap: a binary search tree in
    // sibling order, kept balanced by a priority every heading derives from its
    // address (so nodes store none). kids_ is the top of the sub-headings' tree;
    // left_, right_ and up_ place this heading in its parent's tree (up_ is
    // nullptr at its top).
    TOutlineNode* kids_ = nullptr;
    TOutlineNode* left_ = nullptr;
    TOutlineNode* right_ = nullptr;
    TOutlineNode* up_ = nullptr;
    std::string text_;
    std::uint64_t textStamp_;
    std::optional<NoteRange> data_;
    // Over this node's part of its parent's tree (itself, left_'s and right_'s
    // parts): how many sub-headings, how many headings in their subtrees, and
    // how many rows those subtrees show when the parent is shown and expanded.
    std::int32_t count_ = 1;
    std::int32_t headings_ = 1;
    std::int32_t shownRows_ = 1;
    bool expanded_ = false;
};

class TOutline {
public:
    explicit TOutline(IFailureDisplay* failures = nullptr);
    TOutline(const TOutline&) = delete;
    TOutline& operator=(const TOutline&) = delete;
    ~TOutline();

    void SetFailureDisplay(IFailureDisplay* failures) { failures_ = failures; }

    std::int32_t ItemCount() const;
    // Heading `index`. 0 raises EOutlineError "アウトラインインデックスが不正です"; a
    // number no heading has raises EOutlineError "アウトラインインデックスが見つかりません".
    TOutlineNode& Items(std::int32_t index);

    // The selected heading's number; 0 only when the outline is empty. A selected
    // heading that has become hidden first yields to its nearest shown ancestor,
    // without OnClick.
    std::int32_t SelectedItem();
    // Selects heading `index` (a hidden heading's nearest shown ancestor in its
    // place); OnClick fires when the highlighted row moves. Errors as for Items.
    void SetSelectedItem(std::int32_t index);

    // Appends a new top-level heading after all others (index 0), or a new last
    // sibling of heading `index`; returns its number. No OnClick. The first heading
    // added to an empty outline becomes the selected one.
    std::int32_t Add(std::int32_t index, std::string_view caption);
    // A new heading immediately above heading `index` (at least 1), as its sibling;
    // returns `index`. The selected heading stays selected; when its row moves,
    // OnClick fires.
    std::int32_t Insert(std::int32_t index, std::string_view caption);
    // Removes heading `index` with all its descendants and their ranges.
    // A selection inside the removed subtree passes to the removed heading's
    // following sibling (no OnClick: it stands on the same row), else its previous
    // sibling, else its parent (OnClick, the row moves). A heading that loses its
    // last child becomes collapsed.
    void Delete(std::int32_t index);
    // Removes all headings with their ranges; no OnClick.
    void Clear();

    // A heading to be made by InsertSubtree: `depth` 0 is the subtree's top, each
    // further heading at most one deeper than the one before it.
    struct NewHeading {
        int depth = 0;
        std::string caption;
        bool expanded = false;
        std::optional<NoteRange> data;
    };
    // Makes the headings, in pre-order, as sub-heading `position` of heading
    // `parent` (0: a top-level heading); returns the top's item number. The
    // selection stays on its heading and no OnClick fires. Costs the subtree's
    // size, not the outline's.
    std::int32_t InsertSubtree(std::int32_t parent, std::size_t position,
                               std::vector<NewHeading>& headings);
    // Moves heading `index` with its subtree, ranges and expanded marks to be
    // sub-heading `position` of heading `parent` (0: the top level), both numbered
    // as the outline stands without the moved subtree; returns its new item number.
    // The selection stays on its heading, or on its nearest shown ancestor when it
    // is hidden now; no OnClick. A heading that loses its last sub-heading becomes
    // collapsed.
    std::int32_t MoveSubtree(std::int32_t index, std::int32_t parent, std::size_t position);
    // Sets a heading's expanded mark as Expand and Collapse do, without moving the
    // selection away from a hidden heading until it is next read.
    void SetExpanded(std::int32_t index, bool expanded);
    // The number of headings in heading `index`'s subtree, itself included.
    std::int32_t SubtreeCount(std::int32_t index);
    // Where heading `index` stands, numbered as MoveSubtree takes a place.
    OutlinePlace PlaceOf(std::int32_t index);
    // The item number the outline gives now to `parent`, a parent numbered as
    // MoveSubtree takes it for moving heading `index` (0, the top level, stays 0).
    std::int32_t ParentNow(std::int32_t index, std::int32_t parent);
    // Where heading `index` goes when it is dropped on `zone` of heading
    // `target`, numbered as MoveSubtree takes it: before the target, after it as
    // its next sibling (as its first sub-heading when the target is expanded and
    // has sub-headings), or as its last sub-heading. Nothing when the drop is
    // refused: into the heading's own subtree, or under a parent already at the
    // deepest level a parent may have.
    std::optional<OutlinePlace> DropPlace(std::int32_t index, std::int32_t target, DropZone zone);
    // Whether a heading may go under `parent` (0: the top level) without passing
    // the deepest level.
    bool MayHoldChildren(std::int32_t parent);

    // Takes every heading of `other` in place of this outline's own (which are
    // removed as by Clear); `other` is left empty. Heading 1 becomes selected and
    // every heading keeps the expanded mark it had. No OnClick.
    void TakeHeadings(TOutline& other);

    std::function<void()> OnEnter;
    // Fires before a press, a double-click or a selection-moving key of the user
    // while the outline already has the keyboard focus, the old heading still
    // selected: such a press or key ends in OnClick like one that brings the focus,
    // so it gets the same chance to act first that OnEnter gives a press from
    // elsewhere. A failure refuses the press or key as a failed OnEnter does. It
    // does not fire while a press that moved the highlighted row awaits its release.
    std::function<void()> OnSelecting;
    std::function<void()> OnClick;
    // Fires after each keyboard move of the selection (in place of OnClick: the
    // keyboard browses, the focus stays in the outline).
    std::function<void()> OnKeyMove;
    // The user asked to go on to the note (Return, Tab, or a key that types).
    std::function<void()> OnLeave;
    // The user dropped heading `heading` on `zone` of heading `target`; fires after
    // the press that started the drag is settled (its OnClick). The handler
    // decides whether the drop is refused (see DropPlace).
    std::function<void(std::int32_t heading, std::int32_t target, DropZone zone)> OnDrop;
    // Fires after anything a view shows has changed: headings, captions, expanded
    // marks or the selection. For views only; never for the program's logic.
    std::function<void()> OnChanged;
    // Fires just before OnChanged for the changes that OutlineChange names, with the
    // outline already in its new state; selection moves are not among them. For
    // views only, like OnChanged; `heading` is valid during the call only.
    std::function<void(const OutlineChange&)> OnRowsChanged;

    // Calls `visit(heading)` for every heading in item order, 1 to ItemCount. Walks
    // over all headings should use it: it fetches the headings' memory ahead of
    // the visit. The first walk after a change of headings or their order
    // follows the trees and keeps the list it makes until the next such change.
    // `visit` must not add, remove or move headings.
    template <typename Visit> void ForEachItem(Visit&& visit) {
        const std::vector<TOutlineNode*>& order = ItemOrder();
        constexpr std::size_t Ahead = 8;
        const std::size_t count = order.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i + Ahead < count)
                __builtin_prefetch(order[i + Ahead]);
            if (i + Ahead / 2 < count) {
                const TOutlineNode* soon = order[i + Ahead / 2];
                __builtin_prefetch(soon->text_.data());
            }
            visit(*order[i]);
        }
    }

    // The keyboard focus has moved to the outline from another control: fires OnEnter.
    void Enter();

    // Shown headings, top to bottom (the rows a view draws).
    int RowCount();
    // The largest levelStep * level + byteStep * caption bytes over the shown
    // rows, 0 when there are none: how wide a view must scroll. Kept up to date
    // as rows come and captions grow, so a view asks it after every change
    // without a pass over every row each time.
    int WidestRow(int levelStep, int byteStep);
    TOutlineNode& Row(int row);
    // The heading's row, -1 when it is not shown.
    int RowOf(const TOutlineNode* node) const;
    // The highlighted row, -1 when the outline is empty.
    int SelectedRow();

    // What a view forwards. A press selects the heading on `row` (no OnClick). A
    // press that moved the highlighted row ends in OnClick when the button is
    // released, wherever the pointer is then: the outline holds the mouse from
    // press to release. Any other release fires OnClick when it is over a heading
    // row, also for the heading already selected. A double-click expands or
    // collapses the heading on `row`, and the release that follows it fires
    // nothing unless the double-click moved the highlighted row. A row outside
    // 0..RowCount()-1 means "not over a heading".
    //
    // `entering`: the press also gives the outline the keyboard focus, so OnEnter
    // fires first, before anything is selected; otherwise OnSelecting does. When
    // either fails, the failure goes on to the caller, the selection stays where it
    // was and the release of this press fires nothing.
    void UserPress(int row, bool entering = false);
    void UserRelease(int row);
    void UserDoubleClick(int row, bool entering = false);
    // The mouse left the outline's hold before the release came (the outline lost
    // the focus or the window its mouse): a press that moved the highlighted row
    // gets its OnClick now, so the note shown is the highlighted heading's.
    void UserPressLost();
    // A press has been forwarded and its release has not.
    bool PressPending() const { return press_ != Press::None; }
    // The selected heading is being dragged and was dropped on `zone` of `row`
    // (outside 0..RowCount()-1: nowhere): settles the press that started the drag
    // as UserPressLost does, then fires OnDrop when the drop is on a row.
    void UserDrop(int row, DropZone zone);
    enum class Key { Up, Down, PageUp, PageDown, Home, End, Expand, Collapse, Right, Left, Leave };
    // A keyboard move of the selection (OnSelecting before and OnKeyMove after each
    // move), the expand and collapse keys on the selected heading, or Leave
    // (OnLeave). Right expands a collapsed heading with sub-headings, or moves to
    // its first sub-heading; Left collapses an expanded one, or moves to its
    // parent. `pageRows` is how many rows a page holds.
    void UserKey(Key key, int pageRows = 1);

    // The outline file format: one line per heading in heading order, TABs for the
    // depth below the top level, the caption, CR LF.
    std::string SaveToBytes();
    // Reads the outline file format, replacing every heading (see outline_file.cpp
    // for the reading rules and their failures). Afterwards heading 1 is selected
    // and every heading is collapsed. On failure the outline is unchanged.
    void LoadFromBytes(std::string_view data);
    // The same over any source, read block by block: a line beyond the first
    // `maxHeadings` fails with EReadError "ファイル読み込みエラー" before its heading
    // is made, so no file builds more. `report`, when given, is told which
    // captions were cut.
    void LoadFromSource(IByteSource& source, std::int32_t maxHeadings = INT32_MAX,
                        ReadReport* report = nullptr);

private:
    friend class TOutlineNode;
    // Implementation state; see outline.cpp.
    void Changed();
    void Tell(const OutlineChange& change);
    // The heading's item number, -1 when it is not in the outline.
    std::int32_t NumberOf(const TOutlineNode* node) const;
    // Finds the number and the row (-1 when hidden) of a heading other than the
    // root by one climb, and keeps both as found last; false when the heading is
    // not in the outline.
    bool Locate(const TOutlineNode* node) const;
    // The shown headings below `node` in row order, as they are when `node` is expanded.
    static void ShownBelow(const TOutlineNode* node, std::vector<TOutlineNode*>& out);
    static TOutlineNode* Visible(TOutlineNode* node);
    // Fires OnClick when the selected heading's row differs from `rowBefore`.
    void ClickIfRowMoved(int rowBefore);
    void SelectNode(TOutlineNode* node);
    // Clear without OnChanged.
    void Empty();
    // Takes the subtree of `node` out of the tree; the selection is not touched.
    std::unique_ptr<TOutlineNode> Detach(TOutlineNode& node);
    // Puts a detached subtree in as sub-heading `position` of `parent`; returns it.
    TOutlineNode* Attach(TOutlineNode* parent, std::size_t position,
                         std::unique_ptr<TOutlineNode> node);
    TOutlineNode* ParentOrRoot(std::int32_t index);
    TOutlineNode* Root() const { return root_.get(); }
    // The shown heading on `row`, nullptr outside 0..RowCount()-1.
    TOutlineNode* RowNode(int row) const;

    // The sibling trees (see TOutlineNode). A change to a tree counts its nodes
    // again where it rotated them, and adds what it changed to the nodes above,
    // up through the parents to the root.
    // Headings, rows and sub-headings in `node`'s subtree of a sibling tree, 0 for none.
    static std::int32_t Headings(const TOutlineNode* node) { return node ? node->headings_ : 0; }
    static std::int32_t ShownRows(const TOutlineNode* node) { return node ? node->shownRows_ : 0; }
    static std::int32_t Count(const TOutlineNode* node) { return node ? node->count_ : 0; }
    // The heading's own subtree: its headings, itself included, and the rows it
    // shows when shown.
    static std::int32_t OwnHeadings(const TOutlineNode* node) { return 1 + Headings(node->kids_); }
    static std::int32_t OwnRows(const TOutlineNode* node) {
        return 1 + (node->expanded_ ? ShownRows(node->kids_) : 0);
    }
    // `part` (what the node above `node` and its left part hold) when `node` is
    // the right child, else 0: climbs to find a place add it at each step. Without
    // a branch, since the way up turns left or right at random.
    static std::int32_t Before(const TOutlineNode* node, std::int32_t part) {
        return part & -static_cast<std::int32_t>(node->up_->right_ == node);
    }
    // Sets `node`'s counts from its children's.
    static void Tally(TOutlineNode* node);
    // Adds to the counts of every node above `node`, up through the parents to
    // the root: `count` sub-headings to its own tree, `headings` headings, and
    // `rows` rows as far up as they are shown.
    static void AddAbove(TOutlineNode* node, std::int32_t count, std::int32_t headings,
                         std::int32_t rows);
    // Makes `node` (detached, its counts right) sub-heading `position` of
    // `parent`, or the sub-heading just before `before` (nullptr: the last).
    void Link(TOutlineNode* parent, std::size_t position, TOutlineNode* node);
    void LinkBefore(TOutlineNode* parent, TOutlineNode* before, TOutlineNode* node);
    // Puts `node` in its tree's place of the node above it, which becomes its child.
    static void RotateUp(TOutlineNode* node);
    // Sub-heading `position` of `parent`, nullptr past the last.
    static TOutlineNode* ChildAt(const TOutlineNode* parent, std::size_t position);
    static TOutlineNode* Leftmost(TOutlineNode* node);
    static TOutlineNode* Rightmost(TOutlineNode* node);
    // Deletes the headings of the part of a sibling tree at `top` with their subtrees.
    static void DeleteTree(TOutlineNode* top);
    // Takes `node` out of its parent's tree; it keeps its own sub-headings.
    void Unlink(TOutlineNode* node);
    // The sibling after `node` (before it), nullptr when there is none.
    static TOutlineNode* NextSibling(const TOutlineNode* node);
    static TOutlineNode* PrevSibling(const TOutlineNode* node);
    static TOutlineNode* FirstChild(const TOutlineNode* node);
    // The heading after `node` in item order, nullptr after the last one.
    static TOutlineNode* NextItem(const TOutlineNode* node);
    // A sibling tree for `nodes` in their order (their own sub-headings already in
    // place), made in time linear in their number; returns its top and leaves
    // `nodes` empty. `edge` is room to work in.
    static TOutlineNode* MakeTree(TOutlineNode* parent,
                                  std::vector<std::unique_ptr<TOutlineNode>>& nodes,
                                  std::vector<TOutlineNode*>& edge);
    // Headings made in pre-order, each at most one level deeper than the one
    // before it, get their sibling trees as each run of siblings ends.
    struct Building {
        // open[d]: the last heading at depth d (open[0]: the heading they go under);
        // pending[d], d < live: the siblings at depth d still waiting for their
        // tree. The lists past `live` are empty and kept, as is `edge`, so that a
        // large outline does not allocate and free them again for every run of
        // siblings.
        std::vector<TOutlineNode*> open;
        std::vector<std::vector<std::unique_ptr<TOutlineNode>>> pending;
        std::size_t live = 0;
        std::vector<TOutlineNode*> edge;
    };
    static void StartBuilding(Building& building, TOutlineNode* top);
    // `depth` is 1 to one more than the depth of the heading added last.
    static TOutlineNode* BuildHeading(Building& building, std::size_t depth,
                                      std::unique_ptr<TOutlineNode> node);
    static void FinishBuilding(Building& building);

    IFailureDisplay* failures_;
    std::unique_ptr<TOutlineNode> root_;
    TOutlineNode* selected_ = nullptr;
    // The two headings found last, by number, by row or by a climb, with their
    // number and row (-1 when hidden, RowUnknown when not found yet), until the
    // outline changes (Forget): asking again for either, or for the heading
    // after one of them in item order, as walks and the commands do, costs no
    // descent. Two, since a command often asks in turn about the selected
    // heading and the one it acts on.
    static constexpr int RowUnknown = -2;
    struct Found {
        TOutlineNode* node = nullptr;
        std::int32_t number = 0;
        int row = RowUnknown;
    };
    mutable Found found_[2];
    mutable int lastFound_ = 0;
    // Keeps what was found about `node`, in its own slot if it has one, else in
    // place of the older one.
    void Keep(const TOutlineNode* node, std::int32_t number, int row) const;
    const Found* FoundOf(const TOutlineNode* node) const {
        for (const Found& found : found_)
            if (found.node == node)
                return &found;
        return nullptr;
    }
    // Every heading in item order, made by a walk when asked for after a
    // change of headings or of their order, so that walks after the first one
    // fetch the headings' memory ahead as they go.
    mutable std::vector<TOutlineNode*> order_;
    mutable bool orderValid_ = false;
    const std::vector<TOutlineNode*>& ItemOrder() const;
    // Every change of headings or their order calls it; a change of expanded
    // marks forgets the row found last only.
    void Forget() {
        found_[0] = found_[1] = Found{};
        orderValid_ = false;
    }
    // Expanded marks changed: the rows found are no longer known.
    void ForgetRows() {
        found_[0].row = found_[1].row = RowUnknown;
    }
    // The longest caption in bytes of the shown rows at each level (index 0
    // unused, -1 where no row has that level), and how many shown rows at each
    // level have captions of each length (0 to 255 bytes), while extentValid_:
    // so that rows leaving, even the longest, cost no pass over the others.
    std::vector<int> widestAtLevel_;
    std::vector<std::vector<std::int32_t>> rowsOfLength_;
    bool extentValid_ = false;
    // A shown row at `level` with a caption of `bytes` has come.
    void RowGrew(int level, std::size_t bytes);
    // One has gone (or its caption is changing).
    void RowGone(int level, std::size_t bytes);
    // These shown headings are about to stop being shown where they are.
    void RowsLeaving(const std::vector<TOutlineNode*>& rows);
    // The press whose release is still to come. Moved: it moved the highlighted
    // row and owes OnClick. Refused: its OnEnter failed. DoubleClicked: the
    // release after a double-click that stayed on its row.
    enum class Press { None, Pressed, Moved, Refused, DoubleClicked };
    Press press_ = Press::None;
    // Every OnClick goes through here: it pays a pending press's click.
    void Click();
    // What comes before a user's press or key selects: OnEnter when it brings the
    // focus, OnSelecting when the outline had it.
    void BeforeUserSelects(bool entering);
};

} // namespace moriso
