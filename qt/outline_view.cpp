#include "qt/outline_view.h"

#include "app/guard.h"
#include "qt/accessibility.h"
#include "qt/pictures.h"
#include "qt/sjis_text.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace moriso {

namespace {

constexpr int IndentStep = 14;
constexpr int PictureSize = 12;
// The dotted tree line of headings at `level` runs at this x.
int LineX(int level) {
    return 2 + (level - 1) * IndentStep + 1;
}
int PictureX(int level) {
    return 2 + (level - 1) * IndentStep + 10;
}

// Dotted lines are collected as points and drawn in one call: a call per dot
// was most of the cost of drawing the rows.
void DottedV(QList<QPoint>& dots, int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
        if (((x + y) & 1) == 0)
            dots.append(QPoint(x, y));
}

void DottedH(QList<QPoint>& dots, int x0, int x1, int y) {
    for (int x = x0; x <= x1; ++x)
        if (((x + y) & 1) == 0)
            dots.append(QPoint(x, y));
}

} // namespace

void OutlineView::DrawFocusMark(QPainter& p, const QRect& cell) {
    // The dotted frame inside the highlighted caption that outline and list
    // controls draw while they hold the keyboard focus.
    p.setPen(QColor::fromRgb(FocusMarkColour));
    const QRect r = cell.adjusted(0, 0, -1, -1);
    QList<QPoint> dots;
    DottedH(dots, r.left(), r.right(), r.top());
    DottedH(dots, r.left(), r.right(), r.bottom());
    DottedV(dots, r.left(), r.top(), r.bottom());
    DottedV(dots, r.right(), r.top(), r.bottom());
    p.drawPoints(dots.constData(), static_cast<int>(dots.size()));
}

OutlineView::OutlineView(QWidget* parent, IFailureDisplay& failures)
    : QAbstractScrollArea(parent), failures_(failures),
      open_(pictures::HeadingPicture(pictures::Heading::Open)),
      closed_(pictures::HeadingPicture(pictures::Heading::Closed)),
      leaf_(pictures::HeadingPicture(pictures::Heading::Leaf)) {
    // Tab reaches the outline; a press on the rows focuses it itself (see
    // TakeFocusForMouse). Without click focus, a press on a scroll bar leaves the
    // focus, and the note being typed, where they are.
    setFocusPolicy(Qt::TabFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setSingleStep(IndentStep);
    verticalScrollBar()->setSingleStep(1);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Highlight, QColor(0, 0, 128));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(pal);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    InstallAccessibleFactory();
}

OutlineView::~OutlineView() {
    SetModel(nullptr);
}

void OutlineView::SetModel(TOutline* model) {
    if (model_) {
        model_->OnChanged = nullptr;
        model_->OnRowsChanged = nullptr;
    }
    model_ = model;
    lastSelectedRow_ = -2;
    measured_ = false;
    lastSelected_ = 0;
    if (model_) {
        model_->OnChanged = [this] { ModelChanged(); };
        model_->OnRowsChanged = [this](const OutlineChange& change) { RowsChanged(change); };
    }
    if (accessible_)
        accessible_->DropItems();
    // Nothing to tell when the view lets its model go, as it does on its way out.
    if (QAccessible::isActive() && model_) {
        QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    }
    Sync();
}

void OutlineView::Guarded(const std::function<void()>& call) {
    if (model_)
        RunGuarded(failures_, call);
}

void OutlineView::ModelChanged() {
    // Not a redraw for every change: the queued Sync asks for one, once the
    // scroll bars are up to date.
    if (syncPending_)
        return;
    syncPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (syncPending_)
                Sync();
        },
        Qt::QueuedConnection);
}

int OutlineView::PageRows() const {
    return std::max(1, viewport()->height() / RowHeight);
}

int OutlineView::TopRow() const {
    return verticalScrollBar()->value();
}

int OutlineView::RowAt(int y) const {
    if (!model_ || y < 0)
        return -1;
    const int row = TopRow() + y / RowHeight;
    int rows = 0;
    RunGuarded(failures_, [&] { rows = model_->RowCount(); });
    return row < rows ? row : -1;
}

QRect OutlineView::RowRect(int row) const {
    return QRect(0, (row - TopRow()) * RowHeight, viewport()->width(), RowHeight);
}

int OutlineView::TextLeft(int level) {
    return PictureX(level) + PictureSize + 3;
}

void OutlineView::Sync() {
    SyncScrollBars();
    viewport()->update();
}

void OutlineView::SyncScrollBars() {
    const bool modelChanged = syncPending_ || !measured_;
    syncPending_ = false;
    if (!model_) {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
        measured_ = false;
        return;
    }
    Guarded([&] {
        if (modelChanged) {
            // Measured after a change of the model only; a resize reuses the figures.
            rows_ = model_->RowCount();
            // Captions are measured in bytes: the outline's font gives a
            // single-byte character half the width of a double-byte one. A row
            // is TextLeft(level) + bytes * halfWidth + 4 wide, and TextLeft is
            // linear in the level.
            const int halfWidth = std::max(1, fontMetrics().averageCharWidth());
            const int levelStep = TextLeft(2) - TextLeft(1);
            widest_ = rows_ == 0 ? 0 : model_->WidestRow(levelStep, halfWidth) + TextLeft(0) + 4;
            measured_ = true;
        }
        ApplyRanges();

        const int selected = model_->SelectedRow();
        const auto node = selected >= 0 ? reinterpret_cast<std::uintptr_t>(&model_->Row(selected))
                                        : std::uintptr_t{0};
        if (selected != lastSelectedRow_ || node != lastSelected_) {
            lastSelectedRow_ = selected;
            lastSelected_ = node;
            EnsureVisible(selected);
        }
    });
    NotifySelection();
}

void OutlineView::ApplyRanges() {
    const int page = PageRows();
    verticalScrollBar()->setRange(0, std::max(0, rows_ - page));
    verticalScrollBar()->setPageStep(page);
    horizontalScrollBar()->setRange(0, std::max(0, widest_ - viewport()->width()));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    // Qt shows or hides a scroll bar only once the range change has been posted
    // through, after the pane has been drawn without it: a large document would be
    // drawn twice. Setting the policy lays the scroll bars out now.
    if (!laying_ && isVisible() &&
        (ScrollBarWanted(*verticalScrollBar()) != verticalScrollBar()->isVisibleTo(this) ||
         ScrollBarWanted(*horizontalScrollBar()) != horizontalScrollBar()->isVisibleTo(this))) {
        laying_ = true;
        setVerticalScrollBarPolicy(verticalScrollBarPolicy());
        laying_ = false;
    }
}

bool OutlineView::ScrollBarWanted(const QScrollBar& bar) {
    return bar.minimum() < bar.maximum();
}

void OutlineView::EnsureVisible(int row) {
    if (row < 0)
        return;
    const int page = PageRows();
    if (row < TopRow())
        verticalScrollBar()->setValue(row);
    else if (row >= TopRow() + page)
        verticalScrollBar()->setValue(row - page + 1);
}

void OutlineView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    lastSelectedRow_ = -2;
    // The model has not changed unless a sync is pending: its figures stand.
    Sync();
}

void OutlineView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    if (!model_)
        return;
    const qreal ratio = viewport()->devicePixelRatioF();
    if (open_.devicePixelRatio() != ratio) {
        open_ = pictures::HeadingPicture(pictures::Heading::Open, ratio);
        closed_ = pictures::HeadingPicture(pictures::Heading::Closed, ratio);
        leaf_ = pictures::HeadingPicture(pictures::Heading::Leaf, ratio);
    }
    // The paint that a model change asked for brings the scroll bars up to date
    // first, and asks for no second paint.
    if (syncPending_)
        SyncScrollBars();
    Guarded([&] {
        const int rows = model_->RowCount();
        const int top = TopRow();
        const int dx = -horizontalScrollBar()->value();
        const int last = std::min(rows - 1, top + viewport()->height() / RowHeight + 1);
        const int selected = model_->SelectedRow();
        const QColor lineColour(128, 128, 128);
        // The tree lines of every row, drawn after the rows: nothing else is drawn
        // where they run.
        QList<QPoint> dots;
        for (int r = top; r <= last; ++r) {
            const TOutlineNode& node = model_->Row(r);
            const int y = (r - top) * RowHeight;
            const int mid = y + RowHeight / 2;
            const int level = node.Level();

            for (const TOutlineNode* up = node.Parent(); up; up = up->Parent())
                if (!up->IsLastChild())
                    DottedV(dots, dx + LineX(up->Level()), y, y + RowHeight - 1);
            const int x = dx + LineX(level);
            DottedV(dots, x, r == 0 ? mid : y, node.IsLastChild() ? mid : y + RowHeight - 1);
            DottedH(dots, x, dx + PictureX(level) - 1, mid);
            if (node.Expanded() && node.HasChildren())
                DottedV(dots, dx + LineX(level + 1), mid + PictureSize / 2, y + RowHeight - 1);

            const QPixmap& picture =
                !node.HasChildren() ? leaf_ : (node.Expanded() ? open_ : closed_);
            p.drawPixmap(dx + PictureX(level), y + (RowHeight - PictureSize) / 2, picture);

            const QString caption = FromSjis(node.Text());
            const int tx = dx + TextLeft(level);
            if (r == selected) {
                const int width = fontMetrics().horizontalAdvance(caption);
                const QRect cell(tx - 1, y, width + 3, RowHeight);
                p.fillRect(cell, palette().color(QPalette::Highlight));
                p.setPen(palette().color(QPalette::HighlightedText));
                p.drawText(cell.adjusted(1, 0, 0, 0),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
                if (hasFocus())
                    DrawFocusMark(p, cell);
            } else {
                // Only the highlight needs the caption's width; the text is not
                // clipped to its cell.
                p.setPen(palette().color(QPalette::Text));
                p.drawText(QRect(tx, y, std::max(RowHeight, viewport()->width() - tx), RowHeight),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
            }
        }
        p.setPen(lineColour);
        p.drawPoints(dots.constData(), static_cast<int>(dots.size()));
    });
}

const TOutlineNode* OutlineView::ShownHeading(int row) const {
    const TOutlineNode* node = nullptr;
    if (model_ && row >= 0)
        RunGuarded(failures_, [&] {
            if (row < model_->RowCount())
                node = &model_->Row(row);
        });
    return node;
}

int OutlineView::ShownRows() const {
    int rows = 0;
    if (model_)
        RunGuarded(failures_, [&] { rows = model_->RowCount(); });
    return rows;
}

int OutlineView::SelectedRowNow() const {
    int row = -1;
    if (model_)
        RunGuarded(failures_, [&] { row = model_->SelectedRow(); });
    return row;
}

QRect OutlineView::CaptionRect(int row) const {
    const TOutlineNode* node = ShownHeading(row);
    if (!node)
        return {};
    const int x = TextLeft(node->Level()) - horizontalScrollBar()->value();
    const int width = fontMetrics().horizontalAdvance(FromSjis(node->Text()));
    return QRect(x - 1, (row - TopRow()) * RowHeight, width + 3, RowHeight);
}

QString OutlineView::AccessibleCaption(const TOutlineNode& heading) {
    const QString caption = FromSjis(heading.Text());
    // A new heading's caption is a single space, which a screen reader reads as nothing.
    return caption.trimmed().isEmpty() ? QString::fromUtf8("（空の見出し）") : caption;
}

void OutlineView::ActivateRow(int row) {
    if (!model_)
        return;
    const bool entering = TakeFocusForMouse();
    Guarded([&] { model_->UserPress(row, entering); });
    Guarded([&] { model_->UserRelease(row); });
}

void OutlineView::ToggleRow(int row) {
    Guarded([&] {
        if (row < 0 || row >= model_->RowCount())
            return;
        TOutlineNode& node = model_->Row(row);
        if (node.Expanded())
            node.Collapse();
        else
            node.Expand();
    });
}

void OutlineView::RowsChanged(const OutlineChange& change) {
    using Kind = OutlineChange::Kind;
    using Type = QAccessibleTableModelChangeEvent;
    if (change.kind != Kind::Caption && accessible_)
        accessible_->DropItems();
    if (!QAccessible::isActive())
        return;
    switch (change.kind) {
    case Kind::Caption:
        NotifyRow(QAccessible::NameChanged, model_->RowOf(change.heading));
        break;
    case Kind::Expanded:
    case Kind::Collapsed:
        NotifyRowState(change.row, true);
        NotifyRows(change.row + 1, change.rows,
                   change.kind == Kind::Expanded ? Type::RowsInserted : Type::RowsRemoved);
        // Qt's AT-SPI bridge passes on no change of the expanded state: the focus
        // told again makes a screen reader read the heading with its new state.
        if (change.row == model_->SelectedRow())
            QMetaObject::invokeMethod(
                this, [this] { NotifyFocusedRow(); }, Qt::QueuedConnection);
        break;
    case Kind::RowsInserted: {
        const int row = change.row >= 0 ? change.row : model_->RowOf(change.heading);
        NotifyRows(row, change.rows, Type::RowsInserted);
        NotifyRow(QAccessible::ObjectCreated, row);
        break;
    }
    case Kind::RowsRemoved:
        NotifyRows(change.row, change.rows, Type::RowsRemoved);
        if (change.heading)
            NotifyRowState(model_->RowOf(change.heading), false);
        break;
    case Kind::Levels:
        NotifyRows(change.row, change.rows, Type::DataChanged);
        for (int row = change.row; row < change.row + change.rows; ++row)
            NotifyRow(QAccessible::DescriptionChanged, row);
        NotifyRowState(model_->RowOf(change.heading), false);
        break;
    case Kind::Reset:
        NotifyRows(0, 0, Type::ModelReset);
        break;
    }
}

void OutlineView::NotifyRow(QAccessible::Event type, int row) {
    if (row < 0)
        return;
    QAccessibleEvent event(this, type);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

void OutlineView::NotifyRowState(int row, bool expandedChanged) {
    if (row < 0)
        return;
    QAccessible::State changed;
    changed.expandable = true;
    changed.expanded = expandedChanged;
    changed.collapsed = expandedChanged;
    QAccessibleStateChangeEvent event(this, changed);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

void OutlineView::NotifyRows(int first, int count,
                             QAccessibleTableModelChangeEvent::ModelChangeType type) {
    if (type != QAccessibleTableModelChangeEvent::ModelReset && (first < 0 || count <= 0))
        return;
    QAccessibleTableModelChangeEvent event(this, type);
    if (type != QAccessibleTableModelChangeEvent::ModelReset) {
        event.setFirstRow(first);
        event.setLastRow(first + count - 1);
        event.setFirstColumn(0);
        event.setLastColumn(0);
    }
    QAccessible::updateAccessibility(&event);
}

void OutlineView::NotifySelection() {
    const int row = lastSelectedRow_;
    const std::uintptr_t heading = lastSelected_;
    if (row == toldRow_ && heading == toldHeading_)
        return;
    const int before = toldRow_;
    toldRow_ = row;
    toldHeading_ = heading;
    if (!QAccessible::isActive())
        return;
    if (before >= 0 && before != row && before < ShownRows())
        NotifyRow(QAccessible::SelectionRemove, before);
    if (row >= 0) {
        NotifyRow(QAccessible::Selection, row);
        if (hasFocus())
            NotifyRow(QAccessible::Focus, row);
    }
}

bool OutlineView::TakeFocusForMouse() {
    if (hasFocus())
        return false;
    // The model fires OnEnter itself, as part of the press, so that a failing
    // enter can keep the press from selecting.
    focusByPress_ = true;
    setFocus(Qt::MouseFocusReason);
    focusByPress_ = false;
    return hasFocus();
}

void OutlineView::mousePressEvent(QMouseEvent* event) {
    const bool entering = TakeFocusForMouse();
    if (event->button() != Qt::LeftButton) {
        if (entering)
            Guarded([&] { model_->Enter(); });
        return;
    }
    const int row = RowAt(event->position().toPoint().y());
    Guarded([&] { model_->UserPress(row, entering); });
}

void OutlineView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int row = RowAt(event->position().toPoint().y());
    Guarded([&] { model_->UserRelease(row); });
}

void OutlineView::mouseDoubleClickEvent(QMouseEvent* event) {
    const bool entering = TakeFocusForMouse();
    if (event->button() != Qt::LeftButton) {
        if (entering)
            Guarded([&] { model_->Enter(); });
        return;
    }
    const int row = RowAt(event->position().toPoint().y());
    Guarded([&] { model_->UserDoubleClick(row, entering); });
}

void OutlineView::keyPressEvent(QKeyEvent* event) {
    using Key = TOutline::Key;
    Key key;
    switch (event->key()) {
    case Qt::Key_Up:
        key = Key::Up;
        break;
    case Qt::Key_Down:
        key = Key::Down;
        break;
    case Qt::Key_PageUp:
        key = Key::PageUp;
        break;
    case Qt::Key_PageDown:
        key = Key::PageDown;
        break;
    case Qt::Key_Home:
        key = Key::Home;
        break;
    case Qt::Key_End:
        key = Key::End;
        break;
    case Qt::Key_Plus:
        key = Key::Expand;
        break;
    case Qt::Key_Minus:
        key = Key::Collapse;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() +
                      (event->key() == Qt::Key_Left ? -bar->singleStep() : bar->singleStep()));
        return;
    }
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int page = PageRows();
    Guarded([&] { model_->UserKey(key, page); });
}

void OutlineView::focusInEvent(QFocusEvent* event) {
    // Only focus that comes from another control of the window is an enter:
    // activating the window again, or closing a menu, is not.
    switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        break;
    default:
        if (!focusByPress_)
            Guarded([&] { model_->Enter(); });
        break;
    }
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    // The heading, not the view, has the focus for a screen reader: told after
    // Qt has told of the view's focus, which follows this handler.
    if (QAccessible::isActive())
        QMetaObject::invokeMethod(
            this, [this] { NotifyFocusedRow(); }, Qt::QueuedConnection);
}

void OutlineView::NotifyFocusedRow() {
    if (hasFocus())
        NotifyRow(QAccessible::Focus, SelectedRowNow());
}

void OutlineView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
    // When the focus leaves the window (a dialog, a menu, another program) with
    // the button still down, the release will not come here.
    if (model_ && model_->PressPending() &&
        (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason))
        Guarded([&] { model_->UserPressLost(); });
}

} // namespace moriso
