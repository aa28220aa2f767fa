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

std::size_t PositionInParent(const TOutlineNode* node,
                             const std::vector<std::unique_ptr<TOutlineNode>>&) {
    return node->Position();
}

bool IsInSubtree(const TOutlineNode* node, const TOutlineNode* top) {
    for (const TOutlineNode* p = node; p; p = p->Parent())
        if (p == top)
            return true;
    return false;
}

std::uint64_t NextTextStamp() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

// ---- TOutlineNode ----

TOutlineNode::TOutlineNode(TOutlineNode* parent, std::string text)
    : parent_(parent), text_(std::move(text)), textStamp_(NextTextStamp()) {}

TOutline& TOutlineNode::Owner() const {
    const TOutlineNode* root = this;
    while (root->parent_)
        root = root->parent_;
    return *root->owner_;
}

TOutlineNode::~TOutlineNode() {
    // Iterative, so that an outline thousands of levels deep cannot exhaust the stack.
    std::vector<std::unique_ptr<TOutlineNode>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<TOutlineNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children_)
            pending.push_back(std::move(child));
        node->children_.clear();
    }
}

void TOutlineNode::SetText(std::string_view text) {
    const std::size_t before = text_.size();
    text_ = sjis::Cut(text);
    textStamp_ = NextTextStamp();
    TOutline& outline = Owner();
    if (outline.extentValid_ && parent_ && IsVisible()) {
        const int level = Level();
        outline.RowGone(level, before);
        outline.RowGrew(level, text_.size());
    }
    outline.Tell({OutlineChange::Kind::Caption, this});
    outline.Changed();
}

int TOutlineNode::Level() const {
    int level = 0;
    for (const TOutlineNode* p = this; p->parent_; p = p->parent_)
        ++level;
    return level;
}

TOutlineNode* TOutlineNode::Parent() const {
    return (parent_ && parent_->parent_) ? parent_ : nullptr;
}

bool TOutlineNode::IsLastChild() const {
    return !parent_ || parent_->children_.back().get() == this;
}

TOutlineNode* TOutlineNode::PreviousSibling() const {
    if (!parent_)
        return nullptr;
    const std::size_t at = Position();
    return at == 0 ? nullptr : parent_->children_[at - 1].get();
}

bool TOutlineNode::IsVisible() const {
    for (const TOutlineNode* p = parent_; p && p->parent_; p = p->parent_)
        if (!p->expanded_)
            return false;
    return true;
}

std::int32_t TOutlineNode::Index() const {
    return Owner().NumberOf(this);
}

std::size_t TOutlineNode::Position() const {
    if (!parent_)
        return 0;
    const auto& siblings = parent_->children_;
    // Near the hint first: an insert or a removal before the heading shifts it by one.
    const std::size_t size = siblings.size();
    for (std::size_t d = 0; d < 3; ++d) {
        for (const std::size_t at : {position_ + d, position_ - d}) {
            if (at < size && siblings[at].get() == this) {
                position_ = at;
                return at;
            }
        }
    }
    for (std::size_t i = 0; i < size; ++i) {
        siblings[i]->position_ = i;
        if (siblings[i].get() == this)
            return i;
    }
    assert(false && "a heading is among its parent's children");
    return 0;
}

void TOutlineNode::ChangeLevelBy(int delta) {
    if (delta != 1 || !parent_)
        throw EOutlineError(msg::InvalidLevel);
    auto& siblings = parent_->children_;
    const std::size_t pos = PositionInParent(this, siblings);
    if (pos == 0)
        throw EOutlineError(msg::InvalidLevel);
    TOutlineNode* newParent = siblings[pos - 1].get();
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
    if (row >= 0) {
        shown.push_back(this);
        if (expanded_)
            TOutline::ShownBelow(this, shown);
        outline.RowsLeaving(shown);
    }
    const int shownRows = static_cast<int>(shown.size());
    // In pre-order the subtree keeps its place: it followed the new parent's
    // subtree and now ends it. Only its rows go, when the new parent is collapsed.
    if (!newParent->expanded_) {
        if (row >= 0 && !outline.rowsDirty_) {
            auto first = outline.rows_.begin() + row;
            outline.rows_.erase(first, first + static_cast<std::ptrdiff_t>(shown.size()));
            outline.rowValidFrom_ = std::min(outline.rowValidFrom_, static_cast<std::size_t>(row));
        }
        expanded_ = false;
        shown.clear();
    }
    std::unique_ptr<TOutlineNode> self = std::move(siblings[pos]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(pos));
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));
    for (const TOutlineNode* moved : shown)
        outline.RowGrew(moved->Level(), moved->text_.size());
    if (outline.selected_)
        outline.selected_ = TOutline::Visible(outline.selected_);
    if (row >= 0)
        outline.Tell(
            {newParent->expanded_ ? OutlineChange::Kind::Levels : OutlineChange::Kind::RowsRemoved,
             newParent, row, shownRows});
    outline.Changed();
    outline.ClickIfRowMoved(rowBefore);
}

void TOutlineNode::Expand() {
    if (expanded_)
        return;
    TOutline& outline = Owner();
    const int row = outline.RowOf(this);
    expanded_ = true;
    if (row >= 0) {
        std::vector<TOutlineNode*> below;
        TOutline::ShownBelow(this, below);
        for (const TOutlineNode* coming : below)
            outline.RowGrew(coming->Level(), coming->text_.size());
        if (!outline.rowsDirty_) {
            outline.rows_.insert(outline.rows_.begin() + row + 1, below.begin(), below.end());
            outline.rowValidFrom_ =
                std::min(outline.rowValidFrom_, static_cast<std::size_t>(row) + 1);
        }
        outline.Tell({OutlineChange::Kind::Expanded, this, row, static_cast<int>(below.size())});
    }
    outline.Changed();
}

void TOutlineNode::Collapse() {
    if (!expanded_)
        return;
    TOutline& outline = Owner();
    const int row = outline.RowOf(this);
    int rowsGone = 0;
    if (row >= 0) {
        std::vector<TOutlineNode*> below;
        TOutline::ShownBelow(this, below);
        rowsGone = static_cast<int>(below.size());
        outline.RowsLeaving(below);
        if (!outline.rowsDirty_) {
            auto first = outline.rows_.begin() + row + 1;
            outline.rows_.erase(first, first + static_cast<std::ptrdiff_t>(below.size()));
            outline.rowValidFrom_ =
                std::min(outline.rowValidFrom_, static_cast<std::size_t>(row) + 1);
        }
    }
    expanded_ = false;
    if (outline.selected_ && outline.selected_ != this && IsInSubtree(outline.selected_, this))
        outline.selected_ = TOutline::Visible(outline.selected_);
    if (row >= 0)
        outline.Tell({OutlineChange::Kind::Collapsed, this, row, rowsGone});
    outline.Changed();
}

// ---- TOutline ----

TOutline::TOutline(IFailureDisplay* failures)
    : failures_(failures), root_(new TOutlineNode(nullptr, std::string())) {
    root_->owner_ = this;
    root_->expanded_ = true;
}

TOutline::~TOutline() = default;

void TOutline::StructureChanged() {
    extentValid_ = false;
    indexDirty_ = true;
    rowsDirty_ = true;
    Changed();
}

void TOutline::Changed() {
    if (OnChanged)
        OnChanged();
}

void TOutline::Tell(const OutlineChange& change) {
    if (OnRowsChanged)
        OnRowsChanged(change);
}

void TOutline::EnsureIndex() const {
    if (!indexDirty_)
        return;
    index_.clear();
    index_.push_back(root_.get());
    // Pre-order without recursion: a stack of children still to visit, pushed in reverse.
    std::vector<TOutlineNode*> stack;
    for (auto it = root_->children_.rbegin(); it != root_->children_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TOutlineNode* node = stack.back();
        stack.pop_back();
        node->index_ = static_cast<std::int32_t>(index_.size());
        index_.push_back(node);
        for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    indexDirty_ = false;
    indexValidFrom_ = index_.size();
}

void TOutline::EnsureRows() const {
    if (!rowsDirty_)
        return;
    rows_.clear();
    ShownBelow(root_.get(), rows_);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->row_ = static_cast<std::int32_t>(i);
    rowsDirty_ = false;
    rowValidFrom_ = rows_.size();
}

void TOutline::ShownBelow(const TOutlineNode* node, std::vector<TOutlineNode*>& out) {
    std::vector<TOutlineNode*> stack;
    for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TOutlineNode* shown = stack.back();
        stack.pop_back();
        out.push_back(shown);
        if (shown->expanded_)
            for (auto it = shown->children_.rbegin(); it != shown->children_.rend(); ++it)
                stack.push_back(it->get());
    }
}

std::size_t TOutline::SubtreeSize(const TOutlineNode* node) {
    std::size_t size = 0;
    std::vector<const TOutlineNode*> stack{node};
    while (!stack.empty()) {
        const TOutlineNode* n = stack.back();
        stack.pop_back();
        ++size;
        for (const auto& child : n->children_)
            stack.push_back(child.get());
    }
    return size;
}

namespace {

// Where `node` stands in `list`: its hint when the hint is right, otherwise found
// by renumbering from `validFrom`, where the wrong hints begin.
template <typename Hint>
std::int32_t Locate(const TOutlineNode* node, std::vector<TOutlineNode*>& list,
                    std::size_t& validFrom, std::int32_t hint, Hint setHint) {
    if (hint >= 0 && static_cast<std::size_t>(hint) < list.size() &&
        list[static_cast<std::size_t>(hint)] == node)
        return hint;
    for (std::size_t i = validFrom; i < list.size(); ++i) {
        setHint(list[i], static_cast<std::int32_t>(i));
        if (list[i] == node) {
            validFrom = i + 1;
            return static_cast<std::int32_t>(i);
        }
    }
    validFrom = list.size();
    return -1;
}

} // namespace

std::int32_t TOutline::NumberOf(const TOutlineNode* node) const {
    EnsureIndex();
    return Locate(node, index_, indexValidFrom_, node->index_,
                  [](TOutlineNode* n, std::int32_t i) { n->index_ = i; });
}

int TOutline::RowOf(const TOutlineNode* node) const {
    if (!node->IsVisible())
        return -1;
    EnsureRows();
    return Locate(node, rows_, rowValidFrom_, node->row_,
                  [](TOutlineNode* n, std::int32_t i) { n->row_ = i; });
}

TOutlineNode* TOutline::Visible(TOutlineNode* node) {
    // The nearest shown heading is the topmost collapsed ancestor, if there is one.
    TOutlineNode* shown = node;
    for (TOutlineNode* p = node->parent_; p && p->parent_; p = p->parent_)
        if (!p->expanded_)
            shown = p;
    return shown;
}

std::int32_t TOutline::ItemCount() const {
    EnsureIndex();
    return static_cast<std::int32_t>(index_.size()) - 1;
}

TOutlineNode& TOutline::Items(std::int32_t index) {
    if (index == 0)
        throw EOutlineError(msg::OutlineIndexInvalid);
    EnsureIndex();
    if (index < 0 || index >= static_cast<std::int32_t>(index_.size()))
        throw EOutlineError(msg::OutlineIndexNotFound);
    return *index_[static_cast<std::size_t>(index)];
}

std::int32_t TOutline::SelectedItem() {
    if (!selected_)
        return 0;
    TOutlineNode* shown = Visible(selected_);
    if (shown != selected_) {
        selected_ = shown;
        Changed();
    }
    return selected_->Index();
}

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
    if (press_ == Press::Moved)
        press_ = Press::Pressed;
    if (OnClick)
        OnClick();
}

int TOutline::SelectedRow() {
    if (!selected_)
        return -1;
    selected_ = Visible(selected_);
    return RowOf(selected_);
}

std::int32_t TOutline::Add(std::int32_t index, std::string_view caption) {
    TOutlineNode* parent = index == 0 ? root_.get() : Items(index).parent_;
    const bool topLevelAppend = parent == root_.get();
    // Appending a last top-level heading extends both indexes instead of
    // invalidating them, so building an outline heading by heading stays linear.
    const bool keepIndex = topLevelAppend && !indexDirty_;
    const bool keepRows = topLevelAppend && !rowsDirty_;
    auto node = std::unique_ptr<TOutlineNode>(new TOutlineNode(parent, sjis::Cut(caption)));
    TOutlineNode* added = node.get();
    parent->children_.push_back(std::move(node));
    if (keepIndex) {
        added->index_ = static_cast<std::int32_t>(index_.size());
        index_.push_back(added);
    } else {
        indexDirty_ = true;
    }
    if (keepRows) {
        added->row_ = static_cast<std::int32_t>(rows_.size());
        rows_.push_back(added);
    } else {
        rowsDirty_ = true;
    }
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
    const int rowBelow = RowOf(&below);
    TOutlineNode* parent = below.parent_;
    const std::size_t pos = PositionInParent(&below, parent->children_);
    auto node = std::unique_ptr<TOutlineNode>(new TOutlineNode(parent, sjis::Cut(caption)));
    TOutlineNode* inserted = node.get();
    parent->children_.insert(parent->children_.begin() + static_cast<std::ptrdiff_t>(pos),
                             std::move(node));
    // The new heading takes the place of the one it stands above, in both lists.
    index_.insert(index_.begin() + index, inserted);
    indexValidFrom_ = std::min(indexValidFrom_, static_cast<std::size_t>(index));
    if (rowBelow >= 0 && !rowsDirty_) {
        rows_.insert(rows_.begin() + rowBelow, inserted);
        rowValidFrom_ = std::min(rowValidFrom_, static_cast<std::size_t>(rowBelow));
    }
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
    auto& siblings = parent->children_;
    const std::size_t pos = PositionInParent(&node, siblings);
    if (selected_ && IsInSubtree(selected_, &node)) {
        if (pos + 1 < siblings.size())
            selected_ = siblings[pos + 1].get();
        else if (pos > 0)
            selected_ = siblings[pos - 1].get();
        else if (parent != root_.get())
            selected_ = parent;
        else
            selected_ = nullptr;
    }
    Detach(node);
    Changed();
    ClickIfRowMoved(rowBefore);
}

std::unique_ptr<TOutlineNode> TOutline::Detach(TOutlineNode& node) {
    TOutlineNode* parent = node.parent_;
    auto& siblings = parent->children_;
    const std::size_t pos = PositionInParent(&node, siblings);
    // The subtree is one run in pre-order, and its shown headings one run of rows.
    if (!indexDirty_) {
        const std::int32_t index = NumberOf(&node);
        const std::size_t size = SubtreeSize(&node);
        index_.erase(index_.begin() + index,
                     index_.begin() + index + static_cast<std::ptrdiff_t>(size));
        indexValidFrom_ = std::min(indexValidFrom_, static_cast<std::size_t>(index));
    }
    const int row = RowOf(&node);
    int rowsGone = 0;
    if (row >= 0) {
        std::vector<TOutlineNode*> shown{&node};
        if (node.expanded_)
            ShownBelow(&node, shown);
        rowsGone = static_cast<int>(shown.size());
        RowsLeaving(shown);
        if (!rowsDirty_) {
            auto first = rows_.begin() + row;
            rows_.erase(first, first + static_cast<std::ptrdiff_t>(shown.size()));
            rowValidFrom_ = std::min(rowValidFrom_, static_cast<std::size_t>(row));
        }
    }
    std::unique_ptr<TOutlineNode> taken = std::move(siblings[pos]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(pos));
    taken->parent_ = nullptr;
    if (parent != root_.get() && siblings.empty())
        parent->expanded_ = false;
    if (row >= 0)
        Tell({OutlineChange::Kind::RowsRemoved, parent == root_.get() ? nullptr : parent, row,
              rowsGone});
    return taken;
}

TOutlineNode* TOutline::FollowingAt(TOutlineNode* parent, std::size_t position) const {
    if (position < parent->children_.size())
        return parent->children_[position].get();
    for (TOutlineNode* n = parent; n->parent_; n = n->parent_) {
        const auto& siblings = n->parent_->children_;
        const std::size_t at = n->Position();
        if (at + 1 < siblings.size())
            return siblings[at + 1].get();
    }
    return nullptr;
}

TOutlineNode* TOutline::Attach(TOutlineNode* parent, std::size_t position,
                               std::unique_ptr<TOutlineNode> node) {
    TOutlineNode* following = FollowingAt(parent, position);
    TOutlineNode* top = node.get();
    if (!indexDirty_) {
        const std::size_t at =
            following ? static_cast<std::size_t>(NumberOf(following)) : index_.size();
        std::vector<TOutlineNode*> order;
        std::vector<TOutlineNode*> stack{top};
        while (!stack.empty()) {
            TOutlineNode* n = stack.back();
            stack.pop_back();
            order.push_back(n);
            for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
                stack.push_back(it->get());
        }
        index_.insert(index_.begin() + static_cast<std::ptrdiff_t>(at), order.begin(),
                      order.end());
        indexValidFrom_ = std::min(indexValidFrom_, at);
    }
    top->parent_ = parent;
    parent->children_.insert(parent->children_.begin() + static_cast<std::ptrdiff_t>(position),
                             std::move(node));
    top->position_ = position;
    if (top->IsVisible()) {
        std::vector<TOutlineNode*> shown{top};
        if (top->expanded_)
            ShownBelow(top, shown);
        int told = -1; // the view finds the row itself when the rows are rebuilt
        if (!rowsDirty_) {
            const std::size_t row =
                following ? static_cast<std::size_t>(RowOf(following)) : rows_.size();
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(row), shown.begin(),
                         shown.end());
            rowValidFrom_ = std::min(rowValidFrom_, row);
            told = static_cast<int>(row);
        }
        for (const TOutlineNode* coming : shown)
            RowGrew(coming->Level(), coming->text_.size());
        Tell({OutlineChange::Kind::RowsInserted, top, told, static_cast<int>(shown.size())});
    }
    return top;
}

TOutlineNode* TOutline::ParentOrRoot(std::int32_t index) {
    return index == 0 ? root_.get() : &Items(index);
}

std::int32_t TOutline::InsertSubtree(std::int32_t parentIndex, std::size_t position,
                                     std::vector<NewHeading>& headings) {
    TOutlineNode* parent = ParentOrRoot(parentIndex);
    if (position > parent->children_.size() || headings.empty() || headings.front().depth != 0)
        throw EOutlineError(msg::OutlineIndexNotFound);
    std::unique_ptr<TOutlineNode> top;
    std::vector<TOutlineNode*> open; // open[d]: the last heading made at depth d
    for (NewHeading& heading : headings) {
        const auto depth = static_cast<std::size_t>(heading.depth);
        if (heading.depth < 0 || depth > open.size() || (depth == 0 && top))
            throw EOutlineError(msg::OutlineIndexNotFound);
        auto node = std::unique_ptr<TOutlineNode>(
            new TOutlineNode(nullptr, sjis::Cut(heading.caption)));
        node->expanded_ = heading.expanded;
        node->data_ = std::move(heading.data);
        TOutlineNode* made = node.get();
        if (depth == 0) {
            top = std::move(node);
        } else {
            TOutlineNode* above = open[depth - 1];
            made->parent_ = above;
            made->position_ = above->children_.size();
            above->children_.push_back(std::move(node));
        }
        open.resize(depth);
        open.push_back(made);
    }
    TOutlineNode* attached = Attach(parent, position, std::move(top));
    if (!selected_)
        selected_ = attached;
    Changed();
    return NumberOf(attached);
}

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
        if (position > parent->children_.size())
            throw EOutlineError(msg::OutlineIndexNotFound);
    } catch (...) {
        oldParent->expanded_ = oldParentExpanded;
        Attach(oldParent, oldPosition, std::move(taken));
        throw;
    }
    TOutlineNode* moved = Attach(parent, position, std::move(taken));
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
    return static_cast<std::int32_t>(SubtreeSize(&Items(index)));
}

OutlinePlace TOutline::PlaceOf(std::int32_t index) {
    TOutlineNode& node = Items(index);
    return {node.parent_ == root_.get() ? 0 : NumberOf(node.parent_), node.Position()};
}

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
    if (IsInSubtree(&over, &node))
        return std::nullopt;
    TOutlineNode* parent = over.parent_;
    std::size_t position = over.Position();
    switch (zone) {
    case DropZone::Before:
        break;
    case DropZone::After:
        if (over.expanded_ && over.HasChildren()) {
            parent = &over;
            position = 0;
        } else {
            ++position;
        }
        break;
    case DropZone::Into:
        parent = &over;
        position = over.children_.size();
        break;
    }
    const bool top = parent == root_.get();
    if (!top && parent->Level() >= MaxParentLevel + 1)
        return std::nullopt;
    // Numbered as the outline stands without the moved subtree.
    if (node.parent_ == parent && node.Position() < position)
        --position;
    std::int32_t parentNumber = top ? 0 : NumberOf(parent);
    if (parentNumber > index)
        parentNumber -= SubtreeCount(index);
    return OutlinePlace{parentNumber, position};
}

void TOutline::DestroyTree(std::vector<std::unique_ptr<TOutlineNode>>& nodes) {
    std::vector<std::unique_ptr<TOutlineNode>> doomed = std::move(nodes);
    nodes.clear();
    // Each node's destructor takes its own subtree apart iteratively.
    doomed.clear();
}

void TOutline::Clear() {
    Empty();
    Tell({OutlineChange::Kind::Reset});
    Changed();
}

void TOutline::Empty() {
    selected_ = nullptr;
    extentValid_ = false;
    DestroyTree(root_->children_);
    index_.assign(1, root_.get());
    rows_.clear();
    indexDirty_ = false;
    rowsDirty_ = false;
    indexValidFrom_ = 1;
    rowValidFrom_ = 0;
}

void TOutline::TakeHeadings(TOutline& other) {
    if (&other == this)
        return;
    Empty();
    // The roots change places with their headings, and the pre-order index and
    // the rows go with them, still right: nothing visits the headings.
    std::swap(root_, other.root_);
    root_->owner_ = this;
    other.root_->owner_ = &other;
    std::swap(index_, other.index_);
    std::swap(rows_, other.rows_);
    std::swap(indexDirty_, other.indexDirty_);
    std::swap(rowsDirty_, other.rowsDirty_);
    std::swap(indexValidFrom_, other.indexValidFrom_);
    std::swap(rowValidFrom_, other.rowValidFrom_);
    other.selected_ = nullptr;
    std::swap(widestAtLevel_, other.widestAtLevel_);
    std::swap(rowsOfLength_, other.rowsOfLength_);
    std::swap(extentValid_, other.extentValid_);
    selected_ = root_->children_.empty() ? nullptr : root_->children_.front().get();
    other.Tell({OutlineChange::Kind::Reset});
    other.Changed();
    Tell({OutlineChange::Kind::Reset});
    Changed();
}

TOutlineNode* TOutline::AppendChildNode(TOutlineNode* parent, std::string caption) {
    if (!parent)
        parent = root_.get();
    parent->children_.push_back(
        std::unique_ptr<TOutlineNode>(new TOutlineNode(parent, std::move(caption))));
    indexDirty_ = true;
    rowsDirty_ = true;
    extentValid_ = false;
    return parent->children_.back().get();
}

void TOutline::Enter() {
    if (OnEnter)
        OnEnter();
}

int TOutline::RowCount() {
    EnsureRows();
    return static_cast<int>(rows_.size());
}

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

int TOutline::WidestRow(int levelStep, int byteStep) {
    EnsureRows();
    if (!extentValid_) {
        widestAtLevel_.assign(1, -1);
        rowsOfLength_.assign(1, {});
        extentValid_ = true;
        for (const TOutlineNode* row : rows_)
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
    EnsureRows();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        throw EOutlineError(msg::OutlineIndexNotFound);
    return *rows_[static_cast<std::size_t>(row)];
}

void TOutline::UserPress(int row, bool entering) {
    // Until OnEnter or OnSelecting has returned, the press counts as refused: a
    // failure leaves the selection alone and silences the release.
    BeforeUserSelects(entering);
    press_ = Press::Pressed;
    if (row < 0 || row >= RowCount())
        return;
    const int rowBefore = SelectedRow();
    SelectNode(rows_[static_cast<std::size_t>(row)]);
    if (SelectedRow() != rowBefore)
        press_ = Press::Moved;
}

void TOutline::UserRelease(int row) {
    const Press press = press_;
    press_ = Press::None;
    if (press == Press::Moved || (press == Press::Pressed && row >= 0 && row < RowCount()))
        Click();
}

void TOutline::UserDoubleClick(int row, bool entering) {
    BeforeUserSelects(entering);
    press_ = Press::DoubleClicked;
    if (row < 0 || row >= RowCount())
        return;
    TOutlineNode* node = rows_[static_cast<std::size_t>(row)];
    const int rowBefore = SelectedRow();
    SelectNode(node);
    // A double-click whose second press lands on another row moved the
    // selection: its release owes the click like any other press.
    if (SelectedRow() != rowBefore)
        press_ = Press::Moved;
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
    TOutlineNode* over = row >= 0 && row < RowCount() ? rows_[static_cast<std::size_t>(row)] : nullptr;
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
    target = std::clamp(target, 0, count - 1);
    if (target == current)
        return;
    // While a press that moved the row is held, whatever is pending belongs to the
    // heading the press left, not to the one now highlighted.
    if (press_ != Press::Moved && OnSelecting)
        OnSelecting();
    SelectNode(rows_[static_cast<std::size_t>(target)]);
    if (press_ == Press::Moved)
        press_ = Press::Pressed;
    if (OnKeyMove)
        OnKeyMove();
}

} // namespace moriso
