#pragma once
// How the program's own widgets present themselves to assistive technology
// (screen readers over AT-SPI). Standard Qt widgets bring their own accessible
// interfaces; the hand-drawn outline view, the bevel panels, the notices and the
// help page get theirs here, from one factory.
//
// The outline is the view's own interface over its TOutline, not Qt's item-view
// machinery: the model stays the only owner of selection and expansion, the
// view's drawing and speed stay as they are, and the rows are offered the way
// Qt's item views offer theirs (a Tree with a one-column table interface, whose
// cells are TreeItems), so AT-SPI clients treat both alike. Item interfaces are
// made when a client asks for a row, not per heading, and dropped whenever the
// rows change.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QList>

class QTextBrowser;
class QUrl;
class QWidget;

namespace moriso {

class OutlineView;

// Installs, once per process, the factory that hands out the interfaces below.
void InstallAccessibleFactory();

// Presents `widget` with `role`; a label so marked is named by its text.
void SetAccessibleRole(QWidget& widget, QAccessible::Role role);

// Presents `page` as a document whose links are its children, each a link a
// screen reader can follow; KeepLinksTold makes Tab onto a link tell of it.
void SetAccessibleHypertext(QTextBrowser& page);

// The outline view as a tree: child i is the item of row i.
class OutlineAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit OutlineAccessible(OutlineView* view);
    ~OutlineAccessible() override;

    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override { return 1; }
    int rowCount() const override { return childCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    // Selects the heading as a click on its row does.
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // The rows have changed: item interfaces made so far are released.
    void DropItems();

private:
    OutlineView& View() const;
    int SelectedRow() const;

    mutable QHash<int, QAccessible::Id> items_;
};

} // namespace moriso
