#pragma once
// olTree's view: draws the shown headings of a TOutline (tree lines, an open,
// closed or leaf picture, the caption, the highlighted row) and forwards what
// the user does to the model. It owns neither the selection nor the expanded
// marks: the model decides and fires OnEnter and OnClick, the view redraws on
// OnChanged. Every call into the model runs through RunGuarded. Assistive
// technology sees the rows through OutlineAccessible (qt/accessibility.h); the
// view tells it of each change as the model reports it.

#include "platform/interfaces.h"
#include "document/outline.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QPixmap>
#include <QRgb>

#include <cstdint>
#include <functional>

class QPainter;
class QScrollBar;

namespace moriso {

class OutlineAccessible;

class OutlineView : public QAbstractScrollArea {
public:
    OutlineView(QWidget* parent, IFailureDisplay& failures);
    ~OutlineView() override;

    // Shows `model` (nullptr: nothing) and takes its OnChanged. The model must
    // outlive the view or be replaced before it goes.
    void SetModel(TOutline* model);
    TOutline* Model() const { return model_; }

    static constexpr int RowHeight = 14;
    // The dotted focus mark around the highlighted caption while the outline has
    // the keyboard focus: the inverse of the highlight's navy.
    static constexpr QRgb FocusMarkColour = 0xFFFFFF7F;
    // The row under viewport position `y`, or -1 where there is none.
    int RowAt(int y) const;
    // The whole width of `row` in viewport coordinates: a press anywhere on it
    // selects its heading.
    QRect RowRect(int row) const;
    int TopRow() const;
    // Whole rows the viewport shows (at least 1).
    int PageRows() const;

    // Brings scroll bars up to date with the model and scrolls the highlighted row
    // into view when it has moved. Runs on its own after every model change; tests
    // may call it to skip the wait.
    void Sync();

    // For assistive technology. The heading on `row`, nullptr where none is.
    const TOutlineNode* ShownHeading(int row) const;
    int ShownRows() const;
    // The highlighted row now, -1 when there is none.
    int SelectedRowNow() const;
    // The caption's cell on `row`, in viewport coordinates: what the highlight covers.
    QRect CaptionRect(int row) const;
    // The name a heading is read by: its caption, or a word for an empty one.
    static QString AccessibleCaption(const TOutlineNode& heading);
    // Selects the heading on `row` as a press and release on it do.
    void ActivateRow(int row);
    // Expands or collapses the heading on `row` as a double-click does, without
    // selecting it.
    void ToggleRow(int row);
    // The view's accessible interface, once Qt has made it; nullptr before and after.
    void SetAccessible(OutlineAccessible* accessible) { accessible_ = accessible; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ModelChanged();
    // Tells assistive technology what changed, and drops the item interfaces
    // of rows that moved.
    void RowsChanged(const OutlineChange& change);
    // Sends `type` for the item on `row`.
    void NotifyRow(QAccessible::Event type, int row);
    void NotifyRowState(int row, bool expandedChanged);
    void NotifyRows(int first, int count, QAccessibleTableModelChangeEvent::ModelChangeType type);
    // After a sync: the selection moved since the last one.
    void NotifySelection();
    // The selected heading has the focus, when the view has it.
    void NotifyFocusedRow();
    // Sync without the redraw. It measures the model only after a change.
    void SyncScrollBars();
    // The scroll ranges for the measured rows and widest caption, with the scroll
    // bars shown or hidden to suit them at once.
    void ApplyRanges();
    static bool ScrollBarWanted(const QScrollBar& bar);
    void Guarded(const std::function<void()>& call);
    // Gives the outline the focus for a press, without OnEnter; true when the
    // focus came from elsewhere, so the press is an enter.
    bool TakeFocusForMouse();
    static void DrawFocusMark(QPainter& p, const QRect& cell);
    void EnsureVisible(int row);
    // Left edge of the caption of a heading at `level`, before horizontal scrolling.
    static int TextLeft(int level);

    IFailureDisplay& failures_;
    TOutline* model_ = nullptr;
    bool syncPending_ = false;
    // What the last measuring pass found: the shown rows and the widest of them.
    bool measured_ = false;
    int rows_ = 0;
    int widest_ = 0;
    bool laying_ = false;
    bool focusByPress_ = false;
    OutlineAccessible* accessible_ = nullptr;
    // The selection assistive technology was last told of.
    int toldRow_ = -1;
    std::uintptr_t toldHeading_ = 0;
    int lastSelectedRow_ = -2;
    std::uintptr_t lastSelected_ = 0;
    QPixmap open_;
    QPixmap closed_;
    QPixmap leaf_;
};

} // namespace moriso
