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
        if (text_.size() < before &&
            static_cast<int>(before) >= outline.widestAtLevel_[static_cast<std::size_t>(level)])
            outline.extentValid_ = false; // the longest caption at its level may have gone
        else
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

bool TOutlineNode::IsVisible() const {
    for (const TOutlineNode* p = parent_; p && p->parent_; p = p->parent_)
        if (!p->expanded_)
            return false;
    return true;
}

std::int32_t TOutlineNode::Index() const {
    return Owner().NumberOf(this);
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
    // The subtree is one run in pre-order, and its shown headings one run of rows.
    const std::size_t size = SubtreeSize(&node);
    index_.erase(index_.begin() + index,
                 index_.begin() + index + static_cast<std::ptrdiff_t>(size));
    indexValidFrom_ = std::min(indexValidFrom_, static_cast<std::size_t>(index));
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
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(pos));
    if (parent != root_.get() && siblings.empty())
        parent->expanded_ = false;
    if (row >= 0)
        Tell({OutlineChange::Kind::RowsRemoved, parent == root_.get() ? nullptr : parent, row,
              rowsGone});
    Changed();
    ClickIfRowMoved(rowBefore);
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
    if (widestAtLevel_.size() <= at)
        widestAtLevel_.resize(at + 1, -1);
    widestAtLevel_[at] = std::max(widestAtLevel_[at], static_cast<int>(bytes));
}

void TOutline::RowsLeaving(const std::vector<TOutlineNode*>& rows) {
    // A row shorter than the longest at its level takes nothing with it; one as
    // long may have been the longest, and then only a count can tell.
    for (const TOutlineNode* row : rows) {
        if (!extentValid_)
            return;
        const auto level = static_cast<std::size_t>(row->Level());
        if (level >= widestAtLevel_.size() ||
            static_cast<int>(row->text_.size()) >= widestAtLevel_[level])
            extentValid_ = false;
    }
}

int TOutline::WidestRow(int levelStep, int byteStep) {
    EnsureRows();
    if (!extentValid_) {
        widestAtLevel_.assign(1, -1);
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
    // While a press that moved the row is held, whatever is pending belongs to the
    // heading the press left, not to the one now highlighted.
    if (press_ != Press::Moved && OnSelecting)
        OnSelecting();
    SelectNode(rows_[static_cast<std::size_t>(target)]);
    Click();
}

} // namespace moriso
