#pragma once
// The find bar at the foot of the main window, and its results list above it.
// The bar forwards what the user does (typing, Return, Shift+Return, Escape,
// its buttons and option, a row of the list clicked or stepped to) to `onEvent`
// and `onSelect`, by the names of the binding table, and shows what TMain tells
// it through IFindBar.

#include "app/main.h"
#include "platform/find_bar.h"

#include <QAbstractTableModel>
#include <QTreeView>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace moriso {

// The results list's rows, fetched from TMain as the view draws them.
class FindResultsModel : public QAbstractTableModel {
public:
    FindResultsModel(QObject* parent, std::function<FindRow(int)> row)
        : QAbstractTableModel(parent), row_(std::move(row)) {}
    void Reset(int rows);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::function<FindRow(int)> row_;
    int rows_ = 0;
};

class FindBar : public QWidget, public IFindBar {
public:
    // `results` is the list's own parent (the window's client area); `row` gives
    // the list's rows.
    FindBar(QWidget* parent, QWidget* resultsParent, std::function<FindRow(int)> row);

    // A user's action on a part of the bar, by its name in the binding table.
    std::function<void(const char* source)> onEvent;
    std::function<void(int row)> onSelect;
    // Whether a menu key is one of the window's (the field gives way to those it
    // does not keep for itself).
    std::function<bool(const QKeyEvent&)> isMenuShortcut;

    // The bar's parts are made when it is first shown or asked for, so that a
    // window that never searches does not pay for them at start-up.
    QLineEdit& Field() const { return *Built().field_; }
    QCheckBox& KanaBox() const { return *Built().kana_; }
    QLabel& CountLabel() const { return *Built().count_; }
    QTreeView& Results() const { return *Built().results_; }
    QToolButton* Button(const char* name) const;
    // The bar's height, and the list's height for a client area `height` high.
    static int BarHeight();
    static int ResultsHeight(int height);

    void Show(bool focus) override;
    void Close() override;
    bool IsOpen() const override;
    bool HasFocus() const override;
    void KeepFocus() override;
    std::string Pattern() const override;
    bool Kana() const override;
    void ShowCount(int current, int total) override;
    void SetResultsVisible(bool visible) override;
    bool ResultsVisible() const override;
    void ShowResults(int rows, int current) override;

    // Called when the bar or the list shows or hides: the window aligns its panes.
    std::function<void()> onLayout;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the parts on the first call.
    FindBar& Built() const;
    void Build();
    QToolButton* AddButton(const char* name, const QString& text, const QString& tip);

    QWidget* resultsParent_;
    std::function<FindRow(int)> row_;
    QLineEdit* field_ = nullptr;
    QCheckBox* kana_ = nullptr;
    QLabel* count_ = nullptr;
    QTreeView* results_ = nullptr;
    FindResultsModel* model_ = nullptr;
    QList<QToolButton*> buttons_;
    // The part of the bar that had the focus last: the list, or else the field.
    bool listHadFocus_ = false;
    bool settingRow_ = false;
};

} // namespace moriso
