#include "qt/accessibility.h"

#include "qt/child.h"
#include "qt/outline_view.h"
#include "qt/sjis_text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace moriso {

namespace {

constexpr const char* RoleProperty = "morisoAccessibleRole";
constexpr const char* HypertextProperty = "morisoAccessibleHypertext";

// A link of a page: the characters it covers and where it leads.
struct PageLink {
    int start;
    int end;
    QString text;
    QString href;
    bool operator==(const PageLink&) const = default;
};

QList<PageLink> LinksOf(const QTextDocument& document) {
    QList<PageLink> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            const int end = fragment.position() + fragment.length();
            // A link whose text changes format is several fragments.
            if (!links.isEmpty() && links.back().href == format.anchorHref() &&
                links.back().end == fragment.position()) {
                links.back().end = end;
                links.back().text += fragment.text();
            } else {
                links.append({fragment.position(), end, fragment.text(), format.anchorHref()});
            }
        }
    return links;
}

// Follows a link of the page as Enter on it does: the page's own anchors scroll
// into view, with the caret at the anchor.
void Follow(QTextBrowser& page, const QString& href) {
    if (href.startsWith(u'#'))
        page.scrollToAnchor(href.mid(1));
}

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
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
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

class PageAccessible;

// One link of the help page.
class LinkAccessible : public QAccessibleInterface,
                       public QAccessibleHyperlinkInterface,
                       public QAccessibleActionInterface {
public:
    LinkAccessible(QTextBrowser* page, PageLink link) : page_(page), link_(std::move(link)) {}

    bool isValid() const override { return page_ && LinksOf(*page_->document()).contains(link_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return page_ ? page_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return page_ ? QAccessible::queryAccessibleInterface(page_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::Link; }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return link_.text;
        if (t == QAccessible::Value)
            return link_.href;
        return {};
    }
    QRect rect() const override {
        if (!page_)
            return {};
        QTextCursor start(page_->document());
        start.setPosition(link_.start);
        QTextCursor end(page_->document());
        end.setPosition(link_.end);
        const QRect area = page_->cursorRect(start).united(page_->cursorRect(end));
        return QRect(page_->viewport()->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        s.linked = true;
        if (page_) {
            const QTextCursor cursor = page_->textCursor();
            s.focused = page_->hasFocus() && cursor.selectionStart() == link_.start &&
                        cursor.selectionEnd() == link_.end;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::HyperlinkInterface)
            return static_cast<QAccessibleHyperlinkInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QString anchor() const override { return link_.text; }
    QString anchorTarget() const override { return link_.href; }
    int startIndex() const override { return link_.start; }
    int endIndex() const override { return link_.end; }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (page_ && name == pressAction())
            Follow(*page_, link_.href);
    }
    QStringList keyBindingsForAction(const QString&) const override {
        return {QStringLiteral("Return")};
    }

private:
    QPointer<QTextBrowser> page_;
    PageLink link_;
};

// The help page: its text, and its links as children.
class PageAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PageAccessible(QTextBrowser* page) : QAccessibleWidget(page, QAccessible::Document) {}
    ~PageAccessible() override { DropLinks(); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.focusable = true;
        return s;
    }
    int childCount() const override { return static_cast<int>(Links().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<PageLink>& links = Links();
        if (index < 0 || index >= links.size())
            return nullptr;
        if (const auto it = ids_.constFind(index); it != ids_.constEnd())
            return QAccessible::accessibleInterface(*it);
        // Qt's registry owns the link from here; DropLinks releases it.
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(
            new LinkAccessible(Page(), links[index])); // NOLINT(cppcoreguidelines-owning-memory)
        ids_.insert(index, id);
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || child->role() != QAccessible::Link)
            return -1;
        auto* link = const_cast<QAccessibleInterface*>(child)->hyperlinkInterface();
        if (!link)
            return -1;
        const QList<PageLink>& links = Links();
        for (int i = 0; i < links.size(); ++i)
            if (links[i].start == link->startIndex())
                return i;
        return -1;
    }
    QAccessibleInterface* focusChild() const override {
        if (!Page()->hasFocus())
            return nullptr;
        const QTextCursor cursor = Page()->textCursor();
        const QList<PageLink>& links = Links();
        for (int i = 0; i < links.size(); ++i)
            if (links[i].start == cursor.selectionStart() && links[i].end == cursor.selectionEnd())
                return child(i);
        return nullptr;
    }

    void selection(int index, int* start, int* end) const override {
        const QTextCursor cursor = Page()->textCursor();
        *start = index == 0 && cursor.hasSelection() ? cursor.selectionStart() : 0;
        *end = index == 0 && cursor.hasSelection() ? cursor.selectionEnd() : 0;
    }
    int selectionCount() const override { return Page()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        QTextCursor cursor = Page()->textCursor();
        cursor.clearSelection();
        Page()->setTextCursor(cursor);
    }
    void setSelection(int, int start, int end) override {
        QTextCursor cursor(Page()->document());
        cursor.setPosition(Clamped(start));
        cursor.setPosition(Clamped(end), QTextCursor::KeepAnchor);
        Page()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return Page()->textCursor().position(); }
    void setCursorPosition(int position) override {
        QTextCursor cursor(Page()->document());
        cursor.setPosition(Clamped(position));
        Page()->setTextCursor(cursor);
    }
    QString text(int start, int end) const override {
        QTextCursor cursor(Page()->document());
        cursor.setPosition(Clamped(start));
        cursor.setPosition(Clamped(end), QTextCursor::KeepAnchor);
        return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
    }
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
    int characterCount() const override { return Page()->document()->characterCount() - 1; }
    QRect characterRect(int offset) const override {
        QTextCursor cursor(Page()->document());
        cursor.setPosition(Clamped(offset));
        QRect r = Page()->cursorRect(cursor);
        const QString c = text(Clamped(offset), Clamped(offset + 1));
        r.setWidth(std::max(1, Page()->fontMetrics().horizontalAdvance(c)));
        return QRect(Page()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Page()->cursorForPosition(Page()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int start, int) override {
        setCursorPosition(start);
        Page()->ensureCursorVisible();
    }
    QString attributes(int offset, int* start, int* end) const override {
        *start = offset;
        *end = offset;
        return {};
    }

    // The page's links changed: their interfaces go.
    void DropLinks() const {
        const QHash<int, QAccessible::Id> ids = std::exchange(ids_, {});
        for (const QAccessible::Id id : ids)
            QAccessible::deleteAccessibleInterface(id);
    }

private:
    QTextBrowser* Page() const { return static_cast<QTextBrowser*>(widget()); }
    int Clamped(int position) const { return std::clamp(position, 0, characterCount()); }
    const QList<PageLink>& Links() const {
        // The page is read anew when its text changes, and only then.
        const int revision = Page()->document()->revision();
        if (revision != revision_ || Page()->document() != document_) {
            revision_ = revision;
            document_ = Page()->document();
            QList<PageLink> links = LinksOf(*document_);
            if (links != links_)
                DropLinks();
            links_ = std::move(links);
        }
        return links_;
    }

    mutable QHash<int, QAccessible::Id> ids_;
    mutable QList<PageLink> links_;
    mutable int revision_ = -1;
    mutable const QTextDocument* document_ = nullptr;
};

// Tab and Shift+Tab on the page select its next or previous link, without a
// signal: once the key has been handled, the link selected has the focus, for a
// screen reader to read it.
class LinkFocusTeller : public QObject {
public:
    explicit LinkFocusTeller(QTextBrowser* page) : QObject(page), page_(*page) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &page_ && event->type() == QEvent::KeyPress && QAccessible::isActive()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                QMetaObject::invokeMethod(
                    this, [this] { Tell(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Tell() {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&page_);
        if (QAccessibleInterface* link = iface ? iface->focusChild() : nullptr) {
            QAccessibleEvent focus(link, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }

    QTextBrowser& page_;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* view = dynamic_cast<OutlineView*>(widget))
        return new OutlineAccessible(view);
    if (widget->property(HypertextProperty).toBool())
        if (auto* page = qobject_cast<QTextBrowser*>(widget))
            return new PageAccessible(page);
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

void SetAccessibleHypertext(QTextBrowser& page) {
    page.setProperty(HypertextProperty, true);
    page.installEventFilter(MakeChild<LinkFocusTeller>(&page));
    // Enter on a link: the caret moves to where it leads.
    QObject::connect(&page, &QTextBrowser::anchorClicked, &page, [&page](const QUrl&) {
        if (!QAccessible::isActive())
            return;
        QAccessibleTextCursorEvent moved(&page, page.textCursor().position());
        QAccessible::updateAccessibility(&moved);
    });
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
    // Qt's registry owns the item from here; DropItems releases it.
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(
        new OutlineItemAccessible(&View(), index)); // NOLINT(cppcoreguidelines-owning-memory)
    items_.insert(index, id);
    return QAccessible::accessibleInterface(id);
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
