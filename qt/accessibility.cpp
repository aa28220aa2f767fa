#include "qt/accessibility.h"

#include "qt/outline_view.h"
#include "qt/sjis_text.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace moriso {

namespace {

constexpr const char* RoleProperty = "morisoAccessibleRole";

// A widget presented with the role SetAccessibleRole gave it.
class RoleAccessible : public QAccessibleWidget {
public:
    RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (const auto* label = qobject_cast<const QLabel*>(widget()))
                return label->text();
        return QAccessibleWidget::text(t);
    }
};

// One shown heading: the row of the outline view it stands on.
class OutlineItemAccessible : public QAccessibleInterface,
                              public QAccessibleTableCellInterface,
                              public QAccessibleActionInterface {
public:
    OutlineItemAccessible(OutlineView* view, int row) : view_(view), row_(row) {}

    bool isValid() const override { return Node() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return view_ ? view_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::TreeItem; }

    QString text(QAccessible::Text t) const override {
        const TOutlineNode* node = Node();
        if (!node)
            return {};
        switch (t) {
        case QAccessible::Name:
            return OutlineView::AccessibleCaption(*node);
        case QAccessible::Description:
            return QString::fromUtf8("レベル %1").arg(node->Level());
        default:
            return {};
        }
    }

    QRect rect() const override {
        if (!Node())
            return {};
        const QRect cell = view_->CaptionRect(row_);
        return QRect(view_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        const TOutlineNode* node = Node();
        if (!node) {
            s.invisible = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = isSelected();
        s.focused = s.selected && view_->hasFocus();
        if (node->HasChildren()) {
            s.expandable = true;
            s.expanded = node->Expanded();
            s.collapsed = !node->Expanded();
        }
        const int top = view_->TopRow();
        s.offscreen = row_ < top || row_ >= top + view_->PageRows();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override { return Node() && view_->SelectedRowNow() == row_; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    QStringList actionNames() const override {
        const TOutlineNode* node = Node();
        if (!node)
            return {};
        QStringList names{setFocusAction()};
        if (node->HasChildren())
            names << toggleAction();
        return names;
    }
    void doAction(const QString& name) override {
        if (!Node())
            return;
        if (name == setFocusAction())
            view_->ActivateRow(row_);
        else if (name == toggleAction())
            view_->ToggleRow(row_);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == toggleAction())
            return {QStringLiteral("+"), QStringLiteral("-")};
        return {};
    }

private:
    const TOutlineNode* Node() const { return view_ ? view_->ShownHeading(row_) : nullptr; }

    QPointer<OutlineView> view_;
    int row_;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* view = dynamic_cast<OutlineView*>(widget))
        return new OutlineAccessible(view);
    const QVariant role = widget->property(RoleProperty);
    if (role.isValid())
        return new RoleAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
    return nullptr;
}

} // namespace

void InstallAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

void SetAccessibleRole(QWidget& widget, QAccessible::Role role) {
    widget.setProperty(RoleProperty, static_cast<int>(role));
}

// ---- OutlineAccessible ----

OutlineAccessible::OutlineAccessible(OutlineView* view)
    : QAccessibleWidget(view, QAccessible::Tree) {
    view->SetAccessible(this);
}

OutlineAccessible::~OutlineAccessible() {
    DropItems();
    if (auto* view = dynamic_cast<OutlineView*>(widget()))
        view->SetAccessible(nullptr);
}

OutlineView& OutlineAccessible::View() const {
    return *static_cast<OutlineView*>(widget());
}

void* OutlineAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int OutlineAccessible::childCount() const {
    return View().ShownRows();
}

QAccessibleInterface* OutlineAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto it = items_.constFind(index); it != items_.constEnd())
        return QAccessible::accessibleInterface(*it);
    auto* item = new OutlineItemAccessible(&View(), index);
    items_.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int OutlineAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child || child->role() != QAccessible::TreeItem || child->parent() != this)
        return -1;
    auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    return cell ? cell->rowIndex() : -1;
}

QAccessibleInterface* OutlineAccessible::childAt(int x, int y) const {
    const QPoint at = View().viewport()->mapFromGlobal(QPoint(x, y));
    if (!View().viewport()->rect().contains(at))
        return nullptr;
    const int row = View().RowAt(at.y());
    return row >= 0 ? child(row) : nullptr;
}

QAccessibleInterface* OutlineAccessible::focusChild() const {
    if (!View().hasFocus())
        return nullptr;
    const int row = SelectedRow();
    return row >= 0 ? child(row) : nullptr;
}

int OutlineAccessible::SelectedRow() const {
    return View().SelectedRowNow();
}

QAccessibleInterface* OutlineAccessible::cellAt(int row, int column) const {
    return column == 0 ? child(row) : nullptr;
}

int OutlineAccessible::selectedCellCount() const {
    return SelectedRow() >= 0 ? 1 : 0;
}

QList<QAccessibleInterface*> OutlineAccessible::selectedCells() const {
    const int row = SelectedRow();
    if (row < 0)
        return {};
    return {child(row)};
}

int OutlineAccessible::selectedRowCount() const {
    return selectedCellCount();
}

QList<int> OutlineAccessible::selectedRows() const {
    const int row = SelectedRow();
    if (row < 0)
        return {};
    return {row};
}

bool OutlineAccessible::isRowSelected(int row) const {
    return row >= 0 && row == SelectedRow();
}

bool OutlineAccessible::selectRow(int row) {
    if (row < 0 || row >= childCount())
        return false;
    View().ActivateRow(row);
    return isRowSelected(row);
}

void OutlineAccessible::modelChange(QAccessibleTableModelChangeEvent*) {
    DropItems();
}

void OutlineAccessible::DropItems() {
    const QHash<int, QAccessible::Id> items = std::exchange(items_, {});
    for (const QAccessible::Id id : items)
        QAccessible::deleteAccessibleInterface(id);
}

} // namespace moriso
