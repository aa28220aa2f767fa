#include "platform/outline.h"

#include "platform/errors.h"
#include "platform/interfaces.h"
#include "platform/sjis.h"

#include <algorithm>
#include <cassert>

namespace moriso {

namespace {

// A new parent at this level or deeper is refused by ChangeLevelBy.
constexpr int MaxParentLevel = 255;

std::size_t PositionInParent(const TOutlineNode* node,
                             const std::vector<std::unique_ptr<TOutlineNode>>& siblings) {
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == node)
            return i;
    assert(false && "a heading is among its parent's children");
    return 0;
}

bool IsInSubtree(const TOutlineNode* node, const TOutlineNode* top) {
    for (const TOutlineNode* p = node; p; p = p->Parent())
        if (p == top)
            return true;
    return false;
}

} // namespace

// ---- TOutlineNode ----

TOutlineNode::TOutlineNode(TOutline& owner, TOutlineNode* parent, std::string text)
    : owner_(&owner), parent_(parent), text_(std::move(text)) {}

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

void TOutlineNode::SetText(std::string text) {
    text_ = sjis::Cut(text);
    owner_->Changed();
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

bool TOutlineNode::IsVisible() const {
    for (const TOutlineNode* p = parent_; p && p->parent_; p = p->parent_)
        if (!p->expanded_)
            return false;
    return true;
}

std::int32_t TOutlineNode::Index() const {
    owner_->EnsureIndex();
    return index_;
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
        if (owner_->failures_)
            owner_->failures_->ShowFailure(msg::OutlineTooDeep);
        return;
    }
    TOutline& outline = *owner_;
    const int rowBefore = outline.SelectedRow();
    std::unique_ptr<TOutlineNode> self = std::move(siblings[pos]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(pos));
    parent_ = newParent;
    if (!newParent->expanded_)
        expanded_ = false;
    newParent->children_.push_back(std::move(self));
    if (outline.selected_)
        outline.selected_ = TOutline::Visible(outline.selected_);
    outline.StructureChanged();
    outline.ClickIfRowMoved(rowBefore);
}

void TOutlineNode::Expand() {
    if (expanded_)
        return;
    expanded_ = true;
    owner_->VisibilityChanged();
}

void TOutlineNode::Collapse() {
    if (!expanded_)
        return;
    expanded_ = false;
    TOutline& outline = *owner_;
    if (outline.selected_ && outline.selected_ != this && IsInSubtree(outline.selected_, this))
        outline.selected_ = TOutline::Visible(outline.selected_);
    outline.VisibilityChanged();
}

// ---- TOutline ----

TOutline::TOutline(IFailureDisplay* failures)
    : failures_(failures), root_(new TOutlineNode(*this, nullptr, std::string())) {
    root_->expanded_ = true;
}

TOutline::~TOutline() = default;

void TOutline::StructureChanged() {
    indexDirty_ = true;
    rowsDirty_ = true;
    Changed();
}

void TOutline::VisibilityChanged() {
    rowsDirty_ = true;
    Changed();
}

void TOutline::Changed() {
    if (OnChanged)
        OnChanged();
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
}

void TOutline::EnsureRows() const {
    if (!rowsDirty_)
        return;
    ++rowGeneration_;
    rows_.clear();
    std::vector<TOutlineNode*> stack;
    for (auto it = root_->children_.rbegin(); it != root_->children_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TOutlineNode* node = stack.back();
        stack.pop_back();
        node->row_ = static_cast<std::int32_t>(rows_.size());
        node->rowGeneration_ = rowGeneration_;
        rows_.push_back(node);
        if (node->expanded_)
            for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
                stack.push_back(it->get());
    }
    rowsDirty_ = false;
}

int TOutline::RowOf(const TOutlineNode* node) const {
    EnsureRows();
    return node->rowGeneration_ == rowGeneration_ ? node->row_ : -1;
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
    if (SelectedRow() != rowBefore && OnClick)
        OnClick();
}

int TOutline::SelectedRow() {
    if (!selected_)
        return -1;
    selected_ = Visible(selected_);
    return RowOf(selected_);
}

std::int32_t TOutline::Add(std::int32_t index, std::string caption) {
    TOutlineNode* parent = index == 0 ? root_.get() : Items(index).parent_;
    const bool topLevelAppend = parent == root_.get();
    // Appending a last top-level heading extends both indexes instead of
    // invalidating them, so building an outline heading by heading stays linear.
    const bool keepIndex = topLevelAppend && !indexDirty_;
    const bool keepRows = topLevelAppend && !rowsDirty_;
    auto node = std::unique_ptr<TOutlineNode>(new TOutlineNode(*this, parent, sjis::Cut(caption)));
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
        added->rowGeneration_ = rowGeneration_;
        rows_.push_back(added);
    } else {
        rowsDirty_ = true;
    }
    if (!selected_)
        selected_ = added;
    Changed();
    return added->Index();
}

std::int32_t TOutline::Insert(std::int32_t index, std::string caption) {
    TOutlineNode& below = Items(index);
    const int rowBefore = SelectedRow();
    TOutlineNode* parent = below.parent_;
    const std::size_t pos = PositionInParent(&below, parent->children_);
    parent->children_.insert(
        parent->children_.begin() + static_cast<std::ptrdiff_t>(pos),
        std::unique_ptr<TOutlineNode>(new TOutlineNode(*this, parent, sjis::Cut(caption))));
    StructureChanged();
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
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(pos));
    if (parent != root_.get() && siblings.empty())
        parent->expanded_ = false;
    StructureChanged();
    ClickIfRowMoved(rowBefore);
}

void TOutline::DestroyTree(std::vector<std::unique_ptr<TOutlineNode>>& nodes) {
    std::vector<std::unique_ptr<TOutlineNode>> doomed = std::move(nodes);
    nodes.clear();
    // Each node's destructor takes its own subtree apart iteratively.
    doomed.clear();
}

void TOutline::Clear() {
    selected_ = nullptr;
    DestroyTree(root_->children_);
    StructureChanged();
}

void TOutline::TakeHeadings(TOutline& other) {
    if (&other == this)
        return;
    selected_ = nullptr;
    DestroyTree(root_->children_);
    root_->children_ = std::move(other.root_->children_);
    other.root_->children_.clear();
    other.selected_ = nullptr;
    other.StructureChanged();
    std::vector<TOutlineNode*> stack;
    for (auto& child : root_->children_) {
        child->parent_ = root_.get();
        stack.push_back(child.get());
    }
    while (!stack.empty()) {
        TOutlineNode* node = stack.back();
        stack.pop_back();
        node->owner_ = this;
        for (auto& child : node->children_)
            stack.push_back(child.get());
    }
    if (!root_->children_.empty())
        selected_ = root_->children_.front().get();
    StructureChanged();
}

TOutlineNode* TOutline::AppendChildNode(TOutlineNode* parent, std::string caption) {
    if (!parent)
        parent = root_.get();
    parent->children_.push_back(
        std::unique_ptr<TOutlineNode>(new TOutlineNode(*this, parent, std::move(caption))));
    indexDirty_ = true;
    rowsDirty_ = true;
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

TOutlineNode& TOutline::Row(int row) {
    EnsureRows();
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        throw EOutlineError(msg::OutlineIndexNotFound);
    return *rows_[static_cast<std::size_t>(row)];
}

void TOutline::UserPress(int row) {
    ignoreNextRelease_ = false;
    if (row < 0 || row >= RowCount())
        return;
    SelectNode(rows_[static_cast<std::size_t>(row)]);
}

void TOutline::UserRelease(int row) {
    if (ignoreNextRelease_) {
        ignoreNextRelease_ = false;
        return;
    }
    if (row < 0 || row >= RowCount())
        return;
    if (OnClick)
        OnClick();
}

void TOutline::UserDoubleClick(int row) {
    if (row < 0 || row >= RowCount())
        return;
    TOutlineNode* node = rows_[static_cast<std::size_t>(row)];
    SelectNode(node);
    ignoreNextRelease_ = true;
    if (node->expanded_)
        node->Collapse();
    else
        node->Expand();
}

void TOutline::UserKey(Key key, int pageRows) {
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
    }
    target = std::clamp(target, 0, count - 1);
    if (target == current)
        return;
    SelectNode(rows_[static_cast<std::size_t>(target)]);
    if (OnClick)
        OnClick();
}

} // namespace moriso
