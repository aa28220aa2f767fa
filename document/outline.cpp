/*
 * Keeps headings in a tree where siblings form a binary tree balanced by priority, so that item
 * numbers, rows and positions are found by descent. Nodes carry sums of siblings, headings and
 * shown rows, and a change passes its difference up to the root. An edit takes shown rows out of
 * the width counts while their old levels still hold, relinks, counts them in again, then reports
 * through Tell and Changed. Lookups share a two-heading cache that structural changes must drop.
 * Mouse and keys share a press state deciding whether a release owes a click.
 */
#include "document/outline.h"

#include "platform/errors.h"
#include "platform/interfaces.h"
#include "platform/sjis.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace moriso {

namespace {

// A new parent at this level or deeper is refused by ChangeLevelBy.
constexpr int MaxParentLevel = 255;
// A caption is cut to this many bytes.
constexpr std::size_t MaxCaptionBytes = 255;

// A heading counts as part of its own subtree. The climb uses Parent(), which hides the root, so
// `top` has to be a real heading.
bool IsInSubtree(const TOutlineNode* node, const TOutlineNode* top) {
    for (const TOutlineNode* p = node; p; p = p->Parent())
        if (p == top)
            return true;
    return false;
}

// A heading's priority in its parent's tree: higher ones stand nearer its
// top. Mixed from the address, which is as good as random for the balance and
// costs no memory.
std::uint64_t Priority(const TOutlineNode* node) {
    // The shifts and the multiplications by odd numbers can be undone, so two different addresses
    // give two different priorities. Without ties, the priorities alone fix the shape of a sibling
    // tree.
    auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node));
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// A stamp names one version of one caption's text, so equal stamps mean unchanged text. Relaxed
// order is enough because the number has to be unique but orders no other memory. Counting starts
// at 1, which leaves 0 for "no caption seen yet", as in CaptionSeen.
std::uint64_t NextTextStamp() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

// ---- TOutlineNode ----

TOutlineNode::TOutlineNode(TOutlineNode* parent, std::string text)
    : parent_(parent), text_(std::move(text)), textStamp_(NextTextStamp()) {}

// Climbs to the topmost node, since owner_ is set on an outline's root alone. It may be called
// only while the heading hangs in an outline; the top of a detached subtree has no owner to
// return.
TOutline& TOutlineNode::Owner() const {
    const TOutlineNode* root = this;
    while (root->parent_)
        root = root->parent_;
    return *root->owner_;
}

TOutlineNode::~TOutlineNode() {
    // The sibling links are not followed here: whoever deletes a node must already have unlinked
    // it or have taken over its siblings, as DeleteTree does.
    TOutline::DeleteTree(kids_);
}

void TOutlineNode::SetText(std::string_view text) {
    // The old length is saved before the text goes, because RowGone must take away exactly the
    // length that was counted in.
    const std::size_t before = text_.size();
    text_ = sjis::Cut(text);
    textStamp_ = NextTextStamp();
    TOutline& outline = Owner();
    // Hidden captions are not in the width counts, so changing one leaves them alone. If RowGone
    // finds the counts wrong it marks them invalid, and RowGrew then does nothing.
    if (outline.extentValid_ && parent_ && IsVisible()) {
        const int level = Level();
        outline.RowGone(level, before);
        outline.RowGrew(level, text_.size());
    }
    outline.Tell({OutlineChange::Kind::Caption, this});
    outline.Changed();
}

// The root is level 0 and a top heading level 1, so a level is one more than the number of
// headings above.
int TOutlineNode::Level() const {
    int level = 0;
    for (const TOutlineNode* p = this; p->parent_; p = p->parent_)
        ++level;
    return level;
}

// Null for a top heading, whose parent_ is the root: callers outside see no root. Code in here
// that relinks or counts uses parent_ itself.
TOutlineNode* TOutlineNode::Parent() const {
    return (parent_ && parent_->parent_) ? parent_ : nullptr;
}

TOutlineNode& TOutlineNode::Child(int i) const {
    TOutlineNode* child = i >= 0 ? TOutline::ChildAt(this, static_cast<std::size_t>(i)) : nullptr;
    assert(child && "a sub-heading number below ChildCount()");
    return *child;
}

bool TOutlineNode::IsLastChild() const {
    if (!parent_)
        return true;
    // A right subtree holds later siblings. Without one, this is the last sibling only if each
    // step up the sibling tree comes from a right child; arriving from a left child means the node
    // above comes later.
    if (right_)
        return false;
    for (const TOutlineNode* t = this; t->up_; t = t->up_)
        if (t->up_->right_ != t)
            return false;
    return true;
}

TOutlineNode* TOutlineNode::PreviousSibling() const {
    return parent_ ? TOutline::PrevSibling(this) : nullptr;
}

// The heading's own expanded_ plays no part, only those of the headings above it. The loop ends
// before the root, so the root's flag is not asked.
bool TOutlineNode::IsVisible() const {
    for (const TOutlineNode* p = parent_; p && p->parent_; p = p->parent_)
        if (!p->expanded_)
            return false;
    return true;
}

std::int32_t TOutlineNode::Index() const {
    return Owner().NumberOf(this);
}

// Counts the siblings before this one: its left subtree, then, for each step up from a right
// child, the node above with that node's left subtree. With 2 on the left and one such step from a
// node of count 4 to one of count 9, the position is 2 + (9 - 4) = 7.
std::size_t TOutlineNode::Position() const {
    if (!parent_)
        return 0;
    auto at = static_cast<std::size_t>(TOutline::Count(left_));
    for (const TOutlineNode* t = this; t->up_; t = t->up_)
        at += static_cast<std::size_t>(TOutline::Before(t, t->up_->count_ - t->count_));
    return at;
}

// Moves the heading one level deeper, as the last child of its previous sibling; another delta, or
// a first sibling, throws before anything is touched. A parent that is too deep is reported
// through failures_ instead, and the outline stays as it was.
void TOutlineNode::ChangeLevelBy(int delta) {
    if (delta != 1 || !parent_)
        throw EOutlineError(msg::InvalidLevel);
    TOutlineNode* newParent = TOutline::PrevSibling(this);
    if (!newParent)
        throw EOutlineError(msg::InvalidLevel);
    // Level() gives 1 for a top heading, hence the + 1: a new parent at Level() 255 is accepted
    // and its child gets 256, while one at 256 is refused.
    if (newParent->Level() >= MaxParentLevel + 1) {
        if (TOutline& outline = Owner(); outline.failures_)
            outline.failures_->ShowFailure(msg::OutlineTooDeep);
        return;
    }
    TOutline& outline = Owner();
    const int rowBefore = outline.SelectedRow();
    // The heading's shown rows: they go when the new parent is collapsed, and move
    // one level deeper when it is expanded.
    const int row = outline.RowOf(this);
    std::vector<TOutlineNode*> shown;
    // A row of -1 means the heading is hidden. Then `shown` stays empty, the width counts need no
    // change and no row change is told.
    if (row >= 0) {
        shown.push_back(this);
        if (expanded_)
            TOutline::ShownBelow(this, shown);
        // Must come before Unlink: RowsLeaving reads the levels through the parent links, and
        // these rows were counted in at the old levels.
        outline.RowsLeaving(shown);
    }
    const int shownRows = static_cast<int>(shown.size());
    // In pre-order the subtree keeps its place: it followed the new parent's
    // subtree and now ends it. Only its rows go, when the new parent is collapsed.
    outline.Unlink(this);
    // Set between Unlink and LinkBefore on purpose. Unlink has to subtract the rows the heading
    // had while expanded, and LinkBefore tallies it anew with the flag it has by then.
    if (!newParent->expanded_) {
        expanded_ = false;
        shown.clear();
    }
    outline.LinkBefore(newParent, nullptr, this);
    for (const TOutlineNode* moved : shown)
        outline.RowGrew(moved->Level(), moved->text_.size());
    // Under a collapsed new parent the selection may now be hidden; it then moves up to the
    // topmost collapsed heading above it.
    if (outline.selected_)
        outline.selected_ = TOutline::Visible(outline.selected_);
    if (row >= 0)
        outline.Tell(
            {newParent->expanded_ ? OutlineChange::Kind::Levels : OutlineChange::Kind::RowsRemoved,
             newParent, row, shownRows});
    outline.Changed();
    outline.ClickIfRowMoved(rowBefore);
}

// Sets the flag even on a heading without sub-headings; no rows are added then. The item numbers
// stay valid, as expanding moves rows only.
void TOutlineNode::Expand() {
    if (expanded_)
        return;
    TOutline& outline = Owner();
    // Asked before the flag and the cached rows change. The heading's own row stays the same, so
    // it still fits the notification below.
    const int row = outline.RowOf(this);
    expanded_ = true;
    outline.ForgetRows();
    // AddAbove starts above this node, so the node's own sum is raised separately. Hidden headings
    // pass the difference up too, but it stops at the first collapsed parent.
    shownRows_ += TOutline::ShownRows(kids_);
    TOutline::AddAbove(this, 0, 0, TOutline::ShownRows(kids_));
    if (row >= 0) {
        std::vector<TOutlineNode*> below;
        TOutline::ShownBelow(this, below);
        for (const TOutlineNode* coming : below)
            outline.RowGrew(coming->Level(), coming->text_.size());
        outline.Tell({OutlineChange::Kind::Expanded, this, row, static_cast<int>(below.size())});
    }
    outline.Changed();
}

void TOutlineNode::Collapse() {
    if (!expanded_)
        return;
    TOutline& outline = Owner();
    // The rows below are listed and taken from the width counts while expanded_ is still true, for
    // the counts to match what was on show.
    const int row = outline.RowOf(this);
    int rowsGone = 0;
    if (row >= 0) {
        std::vector<TOutlineNode*> below;
        TOutline::ShownBelow(this, below);
        rowsGone = static_cast<int>(below.size());
        outline.RowsLeaving(below);
    }
    expanded_ = false;
    outline.ForgetRows();
    shownRows_ -= TOutline::ShownRows(kids_);
    TOutline::AddAbove(this, 0, 0, -TOutline::ShownRows(kids_));
    // A selection below the heading would be left without a row. Visible may pick a heading
    // further up than this one, when one of those is collapsed as well.
    if (outline.selected_ && outline.selected_ != this && IsInSubtree(outline.selected_, this))
        outline.selected_ = TOutline::Visible(outline.selected_);
    if (row >= 0)
        outline.Tell({OutlineChange::Kind::Collapsed, this, row, rowsGone});
    outline.Changed();
}

// ---- The sibling trees ----

void TOutline::Tally(TOutlineNode* node) {
    // Right only when both sibling subtrees, and the tree of sub-headings below the node, have
    // been tallied already. Callers therefore work from the bottom up.
    node->count_ = Count(node->left_) + 1 + Count(node->right_);
    node->headings_ = Headings(node->left_) + OwnHeadings(node) + Headings(node->right_);
    node->shownRows_ = ShownRows(node->left_) + OwnRows(node) + ShownRows(node->right_);
}

// Adds the differences to the nodes above `node`, first up its sibling tree, then to the parent
// and on through the parent's siblings. `node` itself is left out, so a caller that changed it
// updates it separately.
void TOutline::AddAbove(TOutlineNode* node, std::int32_t count, std::int32_t headings,
                        std::int32_t rows) {
    for (;;) {
        if (node->up_) {
            node = node->up_;
        } else {
            // Up to the parent: the sibling count stays in the tree below it, and
            // rows count only where the parent shows what is below it.
            node = node->parent_;
            if (!node)
                return;
            count = 0;
            if (!node->expanded_)
                rows = 0;
        }
        // Nothing left to add, as when only rows changed and a collapsed parent swallowed them:
        // the nodes further up are right already.
        if (count == 0 && headings == 0 && rows == 0)
            return;
        node->count_ += count;
        node->headings_ += headings;
        node->shownRows_ += rows;
    }
}

// Swaps a node with the one above it without changing the order of the siblings. `node` must have
// an up_. Sums further up stay right, because the part as a whole holds the same siblings as
// before.
void TOutline::RotateUp(TOutlineNode* node) {
    TOutlineNode* above = node->up_;
    TOutlineNode* top = above->up_;
    if (above->left_ == node) {
        above->left_ = node->right_;
        if (node->right_)
            node->right_->up_ = above;
        node->right_ = above;
    } else {
        above->right_ = node->left_;
        if (node->left_)
            node->left_->up_ = above;
        node->left_ = above;
    }
    above->up_ = node;
    node->up_ = top;
    // The top of a sibling tree is reached through the parent's kids_, which must follow when the
    // top changes.
    if (!top)
        node->parent_->kids_ = node;
    else if (top->left_ == above)
        top->left_ = node;
    else
        top->right_ = node;
    // `above` now lies under `node`, so it has to be tallied first.
    Tally(above);
    Tally(node);
}

TOutlineNode* TOutline::Leftmost(TOutlineNode* node) {
    while (node && node->left_)
        node = node->left_;
    return node;
}

TOutlineNode* TOutline::Rightmost(TOutlineNode* node) {
    while (node && node->right_)
        node = node->right_;
    return node;
}

// Positions count from 0. One at or past the number of siblings gives null, which LinkBefore takes
// as "after the last".
TOutlineNode* TOutline::ChildAt(const TOutlineNode* parent, std::size_t position) {
    TOutlineNode* node = parent->kids_;
    while (node) {
        const auto left = static_cast<std::size_t>(Count(node->left_));
        if (position < left) {
            node = node->left_;
        } else if (position == left) {
            return node;
        } else {
            // Skips the left subtree and the node itself. Looking for position 5 with 3 on the
            // left goes right and looks for position 1 there.
            position -= left + 1;
            node = node->right_;
        }
    }
    return nullptr;
}

// The node must not be in a sibling tree, but may bring sub-headings, whose sums it keeps. Its
// expanded_ must be final by now, since Tally reads it to count rows.
void TOutline::LinkBefore(TOutlineNode* parent, TOutlineNode* before, TOutlineNode* node) {
    Forget();
    node->parent_ = parent;
    node->left_ = nullptr;
    node->right_ = nullptr;
    node->up_ = nullptr;
    Tally(node);
    if (!parent->kids_) {
        parent->kids_ = node;
    } else {
        // A new leaf just before `before` (after the last sibling), then up to
        // where its priority belongs.
        if (before && !before->left_) {
            before->left_ = node;
            node->up_ = before;
        } else {
            // The place just before `before` is the right end of its left subtree. There right_ is
            // free, so a new leaf fits without moving others.
            TOutlineNode* above = Rightmost(before ? before->left_ : parent->kids_);
            above->right_ = node;
            node->up_ = above;
        }
        while (node->up_ && Priority(node) > Priority(node->up_))
            RotateUp(node);
    }
    // The rotations have tallied the nodes now below the new one with it included. Those still
    // above it have not counted it yet.
    AddAbove(node, 1, OwnHeadings(node), OwnRows(node));
}

void TOutline::Link(TOutlineNode* parent, std::size_t position, TOutlineNode* node) {
    LinkBefore(parent, ChildAt(parent, position), node);
}

// Takes the node out with its sub-headings, which stay in kids_. parent_ also stays set, so a
// caller that detaches the subtree for good clears it.
void TOutline::Unlink(TOutlineNode* node) {
    Forget();
    // Down to where it has at most one child, then that child takes its place.
    while (node->left_ && node->right_)
        RotateUp(Priority(node->left_) > Priority(node->right_) ? node->left_ : node->right_);
    // Subtracted while up_ and parent_ still lead to the nodes that counted it. Only the node's
    // own share goes: a remaining sibling below it is still counted further up.
    AddAbove(node, -1, -OwnHeadings(node), -OwnRows(node));
    TOutlineNode* child = node->left_ ? node->left_ : node->right_;
    TOutlineNode* above = node->up_;
    TOutlineNode* parent = node->parent_;
    if (child)
        child->up_ = above;
    if (!above)
        parent->kids_ = child;
    else if (above->left_ == node)
        above->left_ = child;
    else
        above->right_ = child;
    node->left_ = nullptr;
    node->right_ = nullptr;
    node->up_ = nullptr;
    Tally(node);
}

// With no right subtree, the next sibling is the first node above that is reached from its left
// side. At the end of the siblings the climb runs out and gives null.
TOutlineNode* TOutline::NextSibling(const TOutlineNode* node) {
    if (node->right_)
        return Leftmost(node->right_);
    while (node->up_ && node->up_->right_ == node)
        node = node->up_;
    return node->up_;
}

TOutlineNode* TOutline::PrevSibling(const TOutlineNode* node) {
    if (node->left_)
        return Rightmost(node->left_);
    while (node->up_ && node->up_->left_ == node)
        node = node->up_;
    return node->up_;
}

TOutlineNode* TOutline::FirstChild(const TOutlineNode* node) {
    return Leftmost(node->kids_);
}

// Walks in item order and enters collapsed headings too. Without sub-headings it climbs until a
// heading on the way has a next sibling; null after the last heading. Given the root, it returns
// item 1.
TOutlineNode* TOutline::NextItem(const TOutlineNode* node) {
    if (node->kids_)
        return Leftmost(node->kids_);
    for (; node->parent_; node = node->parent_)
        if (TOutlineNode* next = NextSibling(node))
            return next;
    return nullptr;
}

// Builds one parent's sibling tree from nodes in order, in linear time, as a node enters and
// leaves the edge at most once. The parent's own sums are not updated; its caller tallies it
// later.
TOutlineNode* TOutline::MakeTree(TOutlineNode* parent,
                                 std::vector<std::unique_ptr<TOutlineNode>>& nodes,
                                 std::vector<TOutlineNode*>& edge) {
    // The tree's right edge, top first: each new node goes at its end, above
    // the nodes there with lower priorities, which become its left subtree and
    // are complete.
    edge.clear();
    // With the room reserved, push_back below cannot fail between release() and the link, when no
    // pointer owns the node.
    edge.reserve(nodes.size());
    for (std::unique_ptr<TOutlineNode>& owned : nodes) {
        TOutlineNode* node = owned.release();
        node->parent_ = parent;
        node->right_ = nullptr;
        node->left_ = nullptr;
        node->up_ = nullptr;
        while (!edge.empty() && Priority(edge.back()) < Priority(node)) {
            // The last one taken off is the highest of them and remains as the left child. They
            // leave from the bottom up, so the right subtree of each has been tallied before it.
            node->left_ = edge.back();
            edge.pop_back();
            Tally(node->left_);
        }
        if (node->left_)
            node->left_->up_ = node;
        if (!edge.empty()) {
            edge.back()->right_ = node;
            node->up_ = edge.back();
        }
        edge.push_back(node);
    }
    nodes.clear();
    // What is left on the edge was not tallied above, and a node needs its right child's sums
    // first, hence the backward walk.
    for (auto it = edge.rbegin(); it != edge.rend(); ++it)
        Tally(*it);
    parent->kids_ = edge.empty() ? nullptr : edge.front();
    return parent->kids_;
}

// After this, open[d] is the latest heading at depth d, with `top` at 0, and pending[d] collects
// the siblings at depth d until their run ends. `live` is the number of depths in use. The vectors
// are reused between builds.
void TOutline::StartBuilding(Building& building, TOutlineNode* top) {
    building.open.assign(1, top);
    for (auto& siblings : building.pending)
        siblings.clear();
    if (building.pending.empty())
        building.pending.emplace_back();
    building.live = 1;
}

// Takes headings in item order, at most one level deeper than the one before. At depths 1, 2, 3
// and then 1, the runs at depths 3 and 2 are turned into trees under their parents, while the run
// at 1 stays open for the new heading.
TOutlineNode* TOutline::BuildHeading(Building& building, std::size_t depth,
                                     std::unique_ptr<TOutlineNode> node) {
    assert(depth >= 1 && depth <= building.open.size());
    // The runs of siblings deeper than the new heading have ended.
    while (building.live > depth + 1) {
        const std::size_t deepest = building.live - 1;
        // Must run before open is shortened below, as open still names the parent of the run. The
        // deepest run goes first, so that headings have their sub-headings when they are tallied
        // themselves.
        MakeTree(building.open[deepest - 1], building.pending[deepest], building.edge);
        --building.live;
    }
    if (building.live == depth) {
        if (building.pending.size() == depth)
            building.pending.emplace_back();
        ++building.live;
    }
    TOutlineNode* made = node.get();
    made->parent_ = building.open[depth - 1];
    building.pending[depth].push_back(std::move(node));
    building.open.resize(depth);
    building.open.push_back(made);
    return made;
}

void TOutline::FinishBuilding(Building& building) {
    while (building.live > 1) {
        const std::size_t deepest = building.live - 1;
        MakeTree(building.open[deepest - 1], building.pending[deepest], building.edge);
        --building.live;
    }
    // MakeTree leaves the parent's sums alone, and the top heading is in no run, so it is tallied
    // last.
    Tally(building.open.front());
}

void TOutline::DeleteTree(TOutlineNode* top) {
    // Iterative, so that an outline thousands of levels deep cannot exhaust the stack.
    std::vector<TOutlineNode*> pending;
    if (top)
        pending.push_back(top);
    while (!pending.empty()) {
        TOutlineNode* node = pending.back();
        pending.pop_back();
        for (TOutlineNode* next : {node->kids_, node->left_, node->right_})
            if (next)
                pending.push_back(next);
        // Cleared after its sub-headings were put on the list; otherwise the destructor would
        // delete them a second time.
        node->kids_ = nullptr;
        // Its own destructor finds no sub-headings left.
        std::unique_ptr<TOutlineNode> doomed(node);
    }
}

// ---- TOutline ----

TOutline::TOutline(IFailureDisplay* failures)
    : failures_(failures), root_(new TOutlineNode(nullptr, std::string())) {
    // The root is marked as owned and expanded, so its children, the top headings, have rows. It
    // counts as no heading itself and has number 0.
    root_->owner_ = this;
    root_->expanded_ = true;
    Tally(root_.get());
}

TOutline::~TOutline() = default;

void TOutline::Changed() {
    if (OnChanged)
        OnChanged();
}

void TOutline::Tell(const OutlineChange& change) {
    if (OnRowsChanged)
        OnRowsChanged(change);
}

// Appends the shown headings below `node` in row order and leaves what `out` already holds. The
// node's own expanded_ is not checked, so callers check it where it matters.
void TOutline::ShownBelow(const TOutlineNode* node, std::vector<TOutlineNode*>& out) {
    TOutlineNode* shown = FirstChild(node);
    while (shown) {
        out.push_back(shown);
        if (shown->expanded_ && shown->kids_) {
            shown = Leftmost(shown->kids_);
            continue;
        }
        // At the end of a branch, climbs to the nearest heading with a next sibling, but not past
        // `node`, so that headings after its subtree stay out.
        const TOutlineNode* done = shown;
        shown = nullptr;
        for (; done != node; done = done->parent_) {
            if (TOutlineNode* next = NextSibling(done)) {
                shown = next;
                break;
            }
        }
    }
}

bool TOutline::Locate(const TOutlineNode* node) const {
    // Each heading up the way adds itself and the subtrees of the siblings before
    // it, both as headings and as rows; the rows count while every parent on the
    // way is expanded.
    std::int32_t number = 0;
    int row = -1;
    bool shown = true;
    const TOutlineNode* heading = node;
    for (; heading->parent_; heading = heading->parent_) {
        number += 1 + Headings(heading->left_);
        row += 1 + ShownRows(heading->left_);
        for (const TOutlineNode* t = heading; t->up_; t = t->up_) {
            number += Before(t, t->up_->headings_ - t->headings_);
            row += Before(t, t->up_->shownRows_ - t->shownRows_);
        }
        shown = shown && heading->parent_->expanded_;
    }
    // Fails for the root and for a heading whose top is not this outline's root, such as one in a
    // detached subtree.
    if (heading != root_.get() || node == heading)
        return false;
    Keep(node, number, shown ? row : -1);
    return true;
}

// Two headings are remembered. A new one replaces the older entry, while one already remembered is
// overwritten in its own slot, so no heading stands in both.
void TOutline::Keep(const TOutlineNode* node, std::int32_t number, int row) const {
    if (found_[lastFound_].node != node)
        lastFound_ ^= 1;
    found_[lastFound_] = {const_cast<TOutlineNode*>(node), number, row};
}

// 0 for the root and -1 for a heading not in this outline.
std::int32_t TOutline::NumberOf(const TOutlineNode* node) const {
    if (const Found* found = FoundOf(node))
        return found->number;
    if (node == root_.get())
        return 0;
    return Locate(node) ? found_[lastFound_].number : -1;
}

int TOutline::RowOf(const TOutlineNode* node) const {
    if (const Found* found = FoundOf(node); found && found->row != RowUnknown)
        return found->row;
    // Hidden headings are settled by a short climb, without the sums that Locate gathers.
    // RowUnknown in the cache means that the number alone was known, so the row is worked out
    // here.
    if (!node->IsVisible())
        return -1;
    return Locate(node) ? found_[lastFound_].row : -1;
}

TOutlineNode* TOutline::Visible(TOutlineNode* node) {
    // The nearest shown heading is the topmost collapsed ancestor, if there is one.
    TOutlineNode* shown = node;
    for (TOutlineNode* p = node->parent_; p && p->parent_; p = p->parent_)
        if (!p->expanded_)
            shown = p;
    return shown;
}

const std::vector<TOutlineNode*>& TOutline::ItemOrder() const {
    if (!orderValid_) {
        order_.clear();
        // The list is made once and kept until the structure changes; while it is valid, Items
        // reads straight from it.
        for (TOutlineNode* node = NextItem(root_.get()); node; node = NextItem(node))
            order_.push_back(node);
        orderValid_ = true;
    }
    return order_;
}

std::int32_t TOutline::ItemCount() const {
    return Headings(root_->kids_);
}

// Numbers run from 1 in outline order, with sub-headings right after their parent. 0 has its own
// error, as elsewhere it stands for the root.
TOutlineNode& TOutline::Items(std::int32_t index) {
    if (index == 0)
        throw EOutlineError(msg::OutlineIndexInvalid);
    if (index < 0 || index > ItemCount())
        throw EOutlineError(msg::OutlineIndexNotFound);
    if (orderValid_)
        return *order_[static_cast<std::size_t>(index - 1)];
    for (const Found& found : found_) {
        if (!found.node)
            continue;
        if (index == found.number)
            return *found.node;
        // A loop over rising numbers thus takes one step per heading instead of a descent. Its row
        // is left unknown, since finding it would cost more than the step.
        if (index == found.number + 1) {
            TOutlineNode* next = NextItem(found.node);
            Keep(next, index, RowUnknown);
            return *next;
        }
    }
    // Down by the counts: `index` counts from 1 over the part of the tree at
    // `node`, `row` is the first row of that part while every parent on the way
    // is expanded.
    const std::int32_t number = index;
    int row = 0;
    bool shown = true;
    TOutlineNode* node = root_->kids_;
    for (;;) {
        const std::int32_t left = Headings(node->left_);
        const std::int32_t own = node->headings_ - left - Headings(node->right_);
        const std::int32_t leftRows = ShownRows(node->left_);
        // This node and its sub-headings have the numbers left + 1 to left + own. With left 3 and
        // own 4, number 4 is the node and 5 to 7 lie below it, so 6 becomes number 2 among its
        // sub-headings.
        if (index > left && index <= left + own) {
            if (index == left + 1) {
                Keep(node, number, shown ? row + leftRows : -1);
                return *node;
            }
            index -= left + 1;
            row += leftRows + 1;
            shown = shown && node->expanded_;
            node = node->kids_;
            continue;
        }
        // Left or right at random: chosen without a branch.
        const std::int32_t right = -static_cast<std::int32_t>(index > left);
        index -= (left + own) & right;
        row += (node->shownRows_ - ShownRows(node->right_)) & right;
        node = right ? node->right_ : node->left_;
    }
}

// Null for a row outside the outline, including one below the last heading, as a mouse position
// may be.
TOutlineNode* TOutline::RowNode(int row) const {
    if (row < 0 || row >= ShownRows(root_->kids_))
        return nullptr;
    for (const Found& found : found_)
        if (found.node && row == found.row)
            return found.node;
    // As Items, over rows, from 0.
    const int number = row;
    TOutlineNode* node = root_->kids_;
    for (;;) {
        const std::int32_t left = ShownRows(node->left_);
        if (row < left) {
            node = node->left_;
            continue;
        }
        row -= left;
        if (row == 0) {
            // The row is remembered only for a heading whose number is known already: an entry
            // needs a number, and this descent does not find one.
            if (const Found* found = FoundOf(node))
                Keep(node, found->number, number);
            return node;
        }
        const std::int32_t below = OwnRows(node) - 1;
        // Rows 1 to `below` belong to the sub-headings. With 2 rows on the left and 3 below the
        // node, row 5 becomes 3 and then row 2 under kids_.
        if (row <= below) {
            row -= 1;
            node = node->kids_;
        } else {
            row -= below + 1;
            node = node->right_;
        }
    }
}

std::int32_t TOutline::SelectedItem() {
    if (!selected_)
        return 0;
    TOutlineNode* shown = Visible(selected_);
    // The selection may have become hidden since it was set. It is put right here, and told
    // through Changed, before its number is given out.
    if (shown != selected_) {
        selected_ = shown;
        Changed();
    }
    return selected_->Index();
}

// An invalid number throws before the selection changes. A hidden heading selects the nearest
// shown one above it, and the click follows only if the row differs from before.
void TOutline::SetSelectedItem(std::int32_t index) {
    TOutlineNode* node = Visible(&Items(index));
    const int rowBefore = SelectedRow();
    SelectNode(node);
    ClickIfRowMoved(rowBefore);
}

void TOutline::SelectNode(TOutlineNode* node) {
    if (selected_ == node)
        return;
    selected_ = node;
    Changed();
}

void TOutline::ClickIfRowMoved(int rowBefore) {
    if (!selected_)
        return;
    if (SelectedRow() != rowBefore)
        Click();
}

void TOutline::Click() {
    // This click is the one a press that moved the row still owed. Its release is then treated as
    // that of a plain press.
    if (press_ == Press::Moved)
        press_ = Press::Pressed;
    if (OnClick)
        OnClick();
}

int TOutline::SelectedRow() {
    if (!selected_)
        return -1;
    // Moves a hidden selection up to a shown heading without telling anyone, so the methods that
    // take rowBefore also settle the selection first.
    selected_ = Visible(selected_);
    return RowOf(selected_);
}

// Appends the heading after the last sibling of `index`, not right after it; 0 appends a top
// heading. The first heading in an empty outline becomes the selection, without a click.
std::int32_t TOutline::Add(std::int32_t index, std::string_view caption) {
    TOutlineNode* parent = index == 0 ? root_.get() : Items(index).parent_;
    auto node = std::unique_ptr<TOutlineNode>(new TOutlineNode(parent, sjis::Cut(caption)));
    TOutlineNode* added = node.release();
    LinkBefore(parent, nullptr, added);
    if (!selected_)
        selected_ = added;
    if (added->IsVisible()) {
        RowGrew(added->Level(), added->text_.size());
        Tell({OutlineChange::Kind::RowsInserted, added, -1, 1});
    }
    Changed();
    return added->Index();
}

std::int32_t TOutline::Insert(std::int32_t index, std::string_view caption) {
    TOutlineNode& below = Items(index);
    const int rowBefore = SelectedRow();
    // Asked before the link changes the numbering. The new heading takes over the row and the
    // number of the one it is put before, which is why `index` is returned unchanged.
    const int rowBelow = RowOf(&below);
    auto node = std::unique_ptr<TOutlineNode>(new TOutlineNode(nullptr, sjis::Cut(caption)));
    TOutlineNode* inserted = node.release();
    LinkBefore(below.parent_, &below, inserted);
    if (rowBelow >= 0) {
        RowGrew(inserted->Level(), inserted->text_.size());
        Tell({OutlineChange::Kind::RowsInserted, inserted, rowBelow, 1});
    }
    Changed();
    ClickIfRowMoved(rowBefore);
    return index;
}

void TOutline::Delete(std::int32_t index) {
    TOutlineNode& node = Items(index);
    const int rowBefore = SelectedRow();
    TOutlineNode* parent = node.parent_;
    // Chosen while the node still has its siblings: the next one, else the previous one, else the
    // parent. SelectedRow above has made the selection a shown heading, so these are shown too.
    if (selected_ && IsInSubtree(selected_, &node)) {
        if (TOutlineNode* next = NextSibling(&node))
            selected_ = next;
        else if (TOutlineNode* previous = PrevSibling(&node))
            selected_ = previous;
        else if (parent != root_.get())
            selected_ = parent;
        else
            selected_ = nullptr;
    }
    Detach(node);
    Changed();
    // If the selected heading itself was deleted and its next sibling slid into the same row, the
    // row has not moved and no click follows.
    ClickIfRowMoved(rowBefore);
}

// Takes a subtree out and hands it to the caller. It leaves selected_ alone, so callers must
// settle the selection themselves, and reports rows through Tell but does not call Changed.
std::unique_ptr<TOutlineNode> TOutline::Detach(TOutlineNode& node) {
    TOutlineNode* parent = node.parent_;
    const int row = RowOf(&node);
    int rowsGone = 0;
    if (row >= 0) {
        std::vector<TOutlineNode*> shown{&node};
        if (node.expanded_)
            ShownBelow(&node, shown);
        rowsGone = static_cast<int>(shown.size());
        // Before Unlink, while the headings still have their levels for the width counts.
        RowsLeaving(shown);
    }
    Unlink(&node);
    std::unique_ptr<TOutlineNode> taken(&node);
    taken->parent_ = nullptr;
    // No sub-headings, no rows below: the counts stay as they are.
    if (parent != root_.get() && !parent->kids_)
        parent->expanded_ = false;
    if (row >= 0)
        Tell({OutlineChange::Kind::RowsRemoved, parent == root_.get() ? nullptr : parent, row,
              rowsGone});
    return taken;
}

// The counterpart of Detach: the subtree keeps its inner structure and expanded flags, and its
// rows are counted in at their new levels. A position past the last sibling appends it.
TOutlineNode* TOutline::Attach(TOutlineNode* parent, std::size_t position,
                               std::unique_ptr<TOutlineNode> node) {
    TOutlineNode* top = node.release();
    Link(parent, position, top);
    if (top->IsVisible()) {
        std::vector<TOutlineNode*> shown{top};
        if (top->expanded_)
            ShownBelow(top, shown);
        for (const TOutlineNode* coming : shown)
            RowGrew(coming->Level(), coming->text_.size());
        Tell({OutlineChange::Kind::RowsInserted, top, RowOf(top), static_cast<int>(shown.size())});
    }
    return top;
}

TOutlineNode* TOutline::ParentOrRoot(std::int32_t index) {
    return index == 0 ? root_.get() : &Items(index);
}

std::int32_t TOutline::InsertSubtree(std::int32_t parentIndex, std::size_t position,
                                     std::vector<NewHeading>& headings) {
    TOutlineNode* parent = ParentOrRoot(parentIndex);
    // All arguments, and in the loop below all depths, are checked while the new subtree is still
    // on its own. An error thus frees it and leaves the outline as it was.
    if (position > static_cast<std::size_t>(parent->ChildCount()) || headings.empty() ||
        headings.front().depth != 0)
        throw EOutlineError(msg::OutlineIndexNotFound);
    std::unique_ptr<TOutlineNode> top;
    Building building;
    for (NewHeading& heading : headings) {
        const auto depth = static_cast<std::size_t>(heading.depth);
        // Only the first heading has depth 0, and a later one may go at most one level below the
        // heading before it: depths 0, 1, 3 are refused, 0, 1, 2, 1 are not.
        if (heading.depth < 0 || (depth == 0 && top) || (top && depth > building.open.size()))
            throw EOutlineError(msg::OutlineIndexNotFound);
        auto node = std::unique_ptr<TOutlineNode>(
            new TOutlineNode(nullptr, sjis::Cut(heading.caption)));
        // Set before the heading is built in, since the row sums are made from this flag.
        node->expanded_ = heading.expanded;
        node->data_ = heading.data;
        if (depth == 0) {
            top = std::move(node);
            StartBuilding(building, top.get());
        } else {
            BuildHeading(building, depth, std::move(node));
        }
    }
    FinishBuilding(building);
    TOutlineNode* attached = Attach(parent, position, std::move(top));
    if (!selected_)
        selected_ = attached;
    Changed();
    return NumberOf(attached);
}

// `parentIndex` and `position` are numbered as if the subtree were already gone, which is the form
// DropPlace returns. They can be checked only after Detach, so a bad one needs the subtree put
// back.
std::int32_t TOutline::MoveSubtree(std::int32_t index, std::int32_t parentIndex,
                                   std::size_t position) {
    TOutlineNode& node = Items(index);
    TOutlineNode* oldParent = node.parent_;
    const std::size_t oldPosition = node.Position();
    const bool oldParentExpanded = oldParent->expanded_;
    std::unique_ptr<TOutlineNode> taken = Detach(node);
    TOutlineNode* parent = nullptr;
    try {
        parent = ParentOrRoot(parentIndex);
        if (position > static_cast<std::size_t>(parent->ChildCount()))
            throw EOutlineError(msg::OutlineIndexNotFound);
    } catch (...) {
        // Detach collapses a parent left empty. The flag has to be back before Attach, which uses
        // it to decide whether the returning rows are shown.
        oldParent->expanded_ = oldParentExpanded;
        Attach(oldParent, oldPosition, std::move(taken));
        throw;
    }
    TOutlineNode* moved = Attach(parent, position, std::move(taken));
    // The new parent, or one above it, may be collapsed and hide the selection.
    if (selected_)
        selected_ = Visible(selected_);
    Changed();
    return NumberOf(moved);
}

void TOutline::SetExpanded(std::int32_t index, bool expanded) {
    TOutlineNode& node = Items(index);
    if (expanded)
        node.Expand();
    else
        node.Collapse();
}

std::int32_t TOutline::SubtreeCount(std::int32_t index) {
    return OwnHeadings(&Items(index));
}

// A heading comes after its parent and its earlier siblings, so this place reads the same with and
// without the subtree. MoveSubtree can take it as it is to bring the heading back.
OutlinePlace TOutline::PlaceOf(std::int32_t index) {
    TOutlineNode& node = Items(index);
    return {node.parent_ == root_.get() ? 0 : NumberOf(node.parent_), node.Position()};
}

// Turns a parent numbered without the subtree into its number with the subtree in place. If
// headings 2 to 4 are the subtree, parent 4 becomes 4 + 3 = 7, while 1 stays 1.
std::int32_t TOutline::ParentNow(std::int32_t index, std::int32_t parent) {
    // Without the subtree, the headings after it are numbered from `index` on: a
    // parent numbered `index` is the heading right after the subtree.
    return parent >= index ? parent + SubtreeCount(index) : parent;
}

bool TOutline::MayHoldChildren(std::int32_t parent) {
    return parent == 0 || Items(parent).Level() < MaxParentLevel + 1;
}

std::optional<OutlinePlace> TOutline::DropPlace(std::int32_t index, std::int32_t target,
                                                DropZone zone) {
    TOutlineNode& node = Items(index);
    TOutlineNode& over = Items(target);
    // A subtree cannot go next to or into one of its own headings, nor onto itself.
    if (IsInSubtree(&over, &node))
        return std::nullopt;
    TOutlineNode* parent = over.parent_;
    std::size_t position = over.Position();
    switch (zone) {
    case DropZone::Before:
        break;
    case DropZone::After:
        // Below an expanded heading the next row is its first child, so the gap after it lies
        // among its sub-headings.
        if (over.expanded_ && over.HasChildren()) {
            parent = &over;
            position = 0;
        } else {
            ++position;
        }
        break;
    case DropZone::Into:
        parent = &over;
        position = static_cast<std::size_t>(over.ChildCount());
        break;
    }
    const bool top = parent == root_.get();
    if (!top && parent->Level() >= MaxParentLevel + 1)
        return std::nullopt;
    // Numbered as the outline stands without the moved subtree.
    if (node.parent_ == parent && node.Position() < position)
        --position;
    std::int32_t parentNumber = top ? 0 : NumberOf(parent);
    // The subtree's headings stand before the parent and drop out of its number: parent 7 becomes
    // 4 when headings 2 to 4 move. ParentNow does the reverse.
    if (parentNumber > index)
        parentNumber -= SubtreeCount(index);
    return OutlinePlace{parentNumber, position};
}

void TOutline::Clear() {
    Empty();
    Tell({OutlineChange::Kind::Reset});
    Changed();
}

// Cuts the headings off and sets the root's sums to match before deleting them. It reports
// nothing, so the callers send the Reset.
void TOutline::Empty() {
    Forget();
    selected_ = nullptr;
    extentValid_ = false;
    TOutlineNode* doomed = root_->kids_;
    root_->kids_ = nullptr;
    Tally(root_.get());
    DeleteTree(doomed);
}

void TOutline::TakeHeadings(TOutline& other) {
    if (&other == this)
        return;
    // Done first, so that what `other` receives in the exchange is an outline without headings.
    Empty();
    // The roots change places with their headings, and the counts and the
    // walks' list go with them, still right: nothing visits the headings.
    std::swap(root_, other.root_);
    std::swap(order_, other.order_);
    std::swap(orderValid_, other.orderValid_);
    // The cached headings changed owner, and a leftover entry would let an outline answer for a
    // heading it no longer has.
    found_[0] = found_[1] = Found{};
    other.found_[0] = other.found_[1] = Found{};
    // Headings find their outline through the root, so this alone makes all of them belong here.
    root_->owner_ = this;
    other.root_->owner_ = &other;
    other.selected_ = nullptr;
    std::swap(widestAtLevel_, other.widestAtLevel_);
    std::swap(rowsOfLength_, other.rowsOfLength_);
    std::swap(extentValid_, other.extentValid_);
    selected_ = FirstChild(root_.get());
    other.Tell({OutlineChange::Kind::Reset});
    other.Changed();
    Tell({OutlineChange::Kind::Reset});
    Changed();
}

void TOutline::Enter() {
    if (OnEnter)
        OnEnter();
}

int TOutline::RowCount() {
    return ShownRows(root_->kids_);
}

// Counts a row that came into view. Per level it keeps how many rows have each caption length and
// the longest one, so that a leaving row does not force a new measurement.
void TOutline::RowGrew(int level, std::size_t bytes) {
    if (!extentValid_)
        return;
    const auto at = static_cast<std::size_t>(level);
    if (widestAtLevel_.size() <= at) {
        widestAtLevel_.resize(at + 1, -1);
        rowsOfLength_.resize(at + 1);
    }
    std::vector<std::int32_t>& counts = rowsOfLength_[at];
    if (counts.empty())
        counts.assign(MaxCaptionBytes + 1, 0);
    ++counts[std::min(bytes, MaxCaptionBytes)];
    widestAtLevel_[at] = std::max(widestAtLevel_[at], static_cast<int>(bytes));
}

void TOutline::RowGone(int level, std::size_t bytes) {
    if (!extentValid_)
        return;
    const auto at = static_cast<std::size_t>(level);
    bytes = std::min(bytes, MaxCaptionBytes);
    if (at >= rowsOfLength_.size() || rowsOfLength_[at].empty() || rowsOfLength_[at][bytes] == 0) {
        // Not counted: measure again from the rows.
        extentValid_ = false;
        return;
    }
    std::vector<std::int32_t>& counts = rowsOfLength_[at];
    --counts[bytes];
    // The longest went: the next shorter length any row at the level has.
    int widest = widestAtLevel_[at];
    // Rows of 12, 12 and 8 bytes keep 12 as the widest after one 12 goes, and fall back to 8 after
    // the second. With no row left at the level it ends at -1.
    while (widest >= 0 && counts[static_cast<std::size_t>(widest)] == 0)
        --widest;
    widestAtLevel_[at] = widest;
}

void TOutline::RowsLeaving(const std::vector<TOutlineNode*>& rows) {
    for (const TOutlineNode* row : rows) {
        if (!extentValid_)
            return;
        RowGone(row->Level(), row->text_.size());
    }
}

// A deeper level with a shorter caption can still be the wider one: with steps of 20 and 8, 10
// bytes at level 2 make 120, but 12 bytes at level 1 only 116. 0 without rows.
int TOutline::WidestRow(int levelStep, int byteStep) {
    if (!extentValid_) {
        widestAtLevel_.assign(1, -1);
        rowsOfLength_.assign(1, {});
        // Set before the rows are counted, because RowGrew does nothing while the counts are
        // invalid.
        extentValid_ = true;
        std::vector<TOutlineNode*> rows;
        ShownBelow(root_.get(), rows);
        for (const TOutlineNode* row : rows)
            RowGrew(row->Level(), row->text_.size());
    }
    int widest = 0;
    for (std::size_t level = 1; level < widestAtLevel_.size(); ++level)
        if (widestAtLevel_[level] >= 0)
            widest = std::max(widest, static_cast<int>(level) * levelStep +
                                          widestAtLevel_[level] * byteStep);
    return widest;
}

TOutlineNode& TOutline::Row(int row) {
    TOutlineNode* node = RowNode(row);
    if (!node)
        throw EOutlineError(msg::OutlineIndexNotFound);
    return *node;
}

void TOutline::UserPress(int row, bool entering) {
    // Until OnEnter or OnSelecting has returned, the press counts as refused: a
    // failure leaves the selection alone and silences the release.
    BeforeUserSelects(entering);
    press_ = Press::Pressed;
    // Looked up after the handlers have run, as they may have changed the rows. A press below the
    // last row keeps the selection.
    TOutlineNode* node = RowNode(row);
    if (!node)
        return;
    const int rowBefore = SelectedRow();
    SelectNode(node);
    if (SelectedRow() != rowBefore)
        press_ = Press::Moved;
}

void TOutline::UserRelease(int row) {
    const Press press = press_;
    press_ = Press::None;
    // A press that moved the selection clicks wherever the button comes up; one that did not needs
    // the release to be over a row. Refused presses and double-clicks end without a click.
    if (press == Press::Moved || (press == Press::Pressed && row >= 0 && row < RowCount()))
        Click();
}

void TOutline::UserDoubleClick(int row, bool entering) {
    BeforeUserSelects(entering);
    press_ = Press::DoubleClicked;
    TOutlineNode* node = RowNode(row);
    if (!node)
        return;
    const int rowBefore = SelectedRow();
    SelectNode(node);
    // A double-click whose second press lands on another row moved the
    // selection: its release owes the click like any other press.
    if (SelectedRow() != rowBefore)
        press_ = Press::Moved;
    // The press state is settled before this, because expanding and collapsing call handlers of
    // their own.
    if (node->expanded_)
        node->Collapse();
    else
        node->Expand();
}

void TOutline::BeforeUserSelects(bool entering) {
    // After a press that moved the row and whose release never came, pending edits
    // belong to the heading that press left: none is handed to the one highlighted.
    const bool heldMove = press_ == Press::Moved;
    press_ = Press::Refused;
    if (entering)
        Enter();
    else if (!heldMove && OnSelecting)
        OnSelecting();
}

// The press ends without a release. A click it owed for a moved selection is still given, so that
// the rest of the program follows the highlighted heading.
void TOutline::UserPressLost() {
    const Press press = press_;
    press_ = Press::None;
    if (press == Press::Moved)
        Click();
}

void TOutline::UserDrop(int row, DropZone zone) {
    const Press press = press_;
    press_ = Press::None;
    if (press == Press::Refused || press == Press::DoubleClicked)
        return;
    TOutlineNode* over = RowNode(row);
    // The owed click comes before the drop, so that the newly selected heading is current when it
    // is moved. The numbers passed on are taken after the click's handler has run.
    if (press == Press::Moved)
        Click();
    if (over && selected_ && OnDrop)
        OnDrop(NumberOf(selected_), NumberOf(over), zone);
}

void TOutline::UserKey(Key key, int pageRows) {
    if (key == Key::Leave) {
        if (OnLeave)
            OnLeave();
        return;
    }
    if (!selected_)
        return;
    const int count = RowCount();
    const int current = SelectedRow();
    int target = current;
    switch (key) {
    case Key::Up:
        target = current - 1;
        break;
    case Key::Down:
        target = current + 1;
        break;
    case Key::PageUp:
        // A page counts as at least one row, so that the key still moves in a very low window.
        target = current - std::max(1, pageRows);
        break;
    case Key::PageDown:
        target = current + std::max(1, pageRows);
        break;
    case Key::Home:
        target = 0;
        break;
    case Key::End:
        target = count - 1;
        break;
    case Key::Expand:
        selected_->Expand();
        return;
    case Key::Collapse:
        selected_->Collapse();
        return;
    case Key::Right:
        if (!selected_->HasChildren())
            return;
        if (!selected_->expanded_) {
            selected_->Expand();
            return;
        }
        // The first sub-heading of an expanded heading is in the very next row.
        target = current + 1;
        break;
    case Key::Left:
        if (selected_->expanded_ && selected_->HasChildren()) {
            selected_->Collapse();
            return;
        }
        if (selected_->parent_ == root_.get())
            return;
        target = RowOf(selected_->parent_);
        break;
    case Key::Leave:
        return;
    }
    // There is at least one row here, because the selection has one. At either end the target
    // becomes the current row, and the key does nothing, not even OnSelecting.
    target = std::clamp(target, 0, count - 1);
    if (target == current)
        return;
    // While a press that moved the row is held, whatever is pending belongs to the
    // heading the press left, not to the one now highlighted.
    if (press_ != Press::Moved && OnSelecting)
        OnSelecting();
    SelectNode(RowNode(target));
    // The key move reports through OnKeyMove, so the held press owes no click for its own move any
    // longer.
    if (press_ == Press::Moved)
        press_ = Press::Pressed;
    if (OnKeyMove)
        OnKeyMove();
}

} // namespace moriso
