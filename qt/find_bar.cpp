#include "qt/find_bar.h"

#include "app/bindings.h"
#include "qt/child.h"
#include "qt/sjis_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace moriso {

namespace {

// The keys the field keeps for itself while it has the focus: its clipboard,
// select-all, undo and redo. Every other menu key is the window's.
bool FieldKeepsKey(const QKeyEvent& key) {
    const auto mods = key.modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier)
        return key.key() == Qt::Key_C || key.key() == Qt::Key_X || key.key() == Qt::Key_V ||
               key.key() == Qt::Key_A || key.key() == Qt::Key_Z || key.key() == Qt::Key_Y;
    return mods == (Qt::ControlModifier | Qt::ShiftModifier) && key.key() == Qt::Key_Z;
}

} // namespace

void FindResultsModel::Reset(int rows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

int FindResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int FindResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant FindResultsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const FindRow row = row_(index.row());
    switch (index.column()) {
    case 0:
        return FromSjis(row.caption);
    case 1:
        return FromSjis(row.path);
    case 2:
        return row.line == 0 ? QString::fromUtf8("見出し") : QString::number(row.line);
    default:
        return FromSjis(row.text);
    }
}

QVariant FindResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titles[] = {"見出し", "場所", "行", "内容"};
    return QString::fromUtf8(titles[std::clamp(section, 0, 3)]);
}

FindBar::FindBar(QWidget* parent, QWidget* resultsParent, std::function<FindRow(int)> row)
    : QWidget(parent), resultsParent_(resultsParent), row_(std::move(row)) {
    setObjectName(QString::fromUtf8(bindings::FindPanel));
    setAutoFillBackground(true);
    hide();
}

FindBar& FindBar::Built() const {
    // The parts are the bar's own children: making them changes nothing a caller sees.
    auto& self = const_cast<FindBar&>(*this);
    if (!field_)
        self.Build();
    return self;
}

void FindBar::Build() {
    auto* layout = MakeChild<QHBoxLayout>(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);

    auto* label = MakeChild<QLabel>(this);
    label->setText(QString::fromUtf8("検索:"));
    layout->addWidget(label);
    field_ = MakeChild<QLineEdit>(this);
    field_->setObjectName(QString::fromUtf8(bindings::FindField));
    field_->setAccessibleName(QString::fromUtf8("検索する文字列"));
    field_->setMinimumWidth(160);
    label->setBuddy(field_);
    layout->addWidget(field_, 1);
    AddButton(bindings::FindPrev, QString::fromUtf8("前へ"),
              QString::fromUtf8("前を検索 (Shift+Enter, Shift+F3)"));
    AddButton(bindings::FindNext, QString::fromUtf8("次へ"),
              QString::fromUtf8("次を検索 (Enter, F3)"));
    kana_ = MakeChild<QCheckBox>(this);
    kana_->setText(QString::fromUtf8("ひらがな＝カタカナ"));
    kana_->setObjectName(QString::fromUtf8(bindings::FindKana));
    kana_->setAccessibleName(QString::fromUtf8("ひらがなとカタカナを同じ文字として検索"));
    kana_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(kana_);
    count_ = MakeChild<QLabel>(this);
    count_->setObjectName(QStringLiteral("lbFindCount"));
    // Wide enough for every count, so that the field keeps its width.
    count_->setMinimumWidth(
        std::max(count_->fontMetrics().horizontalAdvance(QStringLiteral("00000 / 00000")),
                 count_->fontMetrics().horizontalAdvance(QString::fromUtf8("見つかりません"))) +
        8);
    count_->setAlignment(Qt::AlignCenter);
    layout->addWidget(count_);
    AddButton(bindings::FindList, QString::fromUtf8("一覧"),
              QString::fromUtf8("見つかった場所の一覧"));
    AddButton(bindings::FindClose, QString::fromUtf8("×"),
              QString::fromUtf8("検索を閉じる (Esc)"));

    results_ = MakeChild<QTreeView>(resultsParent_);
    results_->setObjectName(QString::fromUtf8(bindings::FindResults));
    results_->setAccessibleName(QString::fromUtf8("見つかった場所の一覧"));
    results_->setRootIsDecorated(false);
    results_->setUniformRowHeights(true);
    results_->setAllColumnsShowFocus(true);
    results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_->setSelectionMode(QAbstractItemView::SingleSelection);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = MakeChild<FindResultsModel>(this, row_);
    results_->setModel(model_);
    results_->header()->setStretchLastSection(true);
    results_->header()->resizeSection(0, 160);
    results_->header()->resizeSection(1, 160);
    results_->header()->resizeSection(2, 50);
    results_->hide();
    // A row the user clicks or steps to; the program's own moves of the current
    // row (ShowResults) are not the user's.
    connect(results_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (!settingRow_ && now.isValid() && onSelect)
                    onSelect(now.row());
            });
    connect(results_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && onSelect)
            onSelect(index.row());
    });

    connect(field_, &QLineEdit::textEdited, this, [this] {
        if (onEvent)
            onEvent(bindings::FindField);
    });
    connect(kana_, &QCheckBox::clicked, this, [this] {
        if (onEvent)
            onEvent(bindings::FindKana);
    });
    field_->installEventFilter(this);
    results_->installEventFilter(this);
}

QToolButton* FindBar::AddButton(const char* name, const QString& text, const QString& tip) {
    auto* button = MakeChild<QToolButton>(this);
    button->setObjectName(QString::fromUtf8(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    static_cast<QHBoxLayout*>(layout())->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, name] {
        if (onEvent)
            onEvent(name);
    });
    buttons_.append(button);
    return button;
}

QToolButton* FindBar::Button(const char* name) const {
    for (QToolButton* button : Built().buttons_)
        if (button->objectName() == QString::fromUtf8(name))
            return button;
    return nullptr;
}

int FindBar::BarHeight() {
    return 28;
}

int FindBar::ResultsHeight(int height) {
    return std::max(90, height / 3);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        listHadFocus_ = watched == results_;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == field_ && !FieldKeepsKey(*key) && isMenuShortcut && isMenuShortcut(*key)) {
        // The window's menu key, not the field's editing key.
        event->ignore();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    const char* source = nullptr;
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier)
        source = bindings::FindClose;
    else if (watched == field_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
        source = mods == Qt::ShiftModifier ? bindings::FindPrev : bindings::FindNext;
    if (!source)
        return QWidget::eventFilter(watched, event);
    if (onEvent)
        onEvent(source);
    return true;
}

void FindBar::Show(bool focus) {
    Built();
    const bool was = isVisible();
    show();
    if (!was && onLayout)
        onLayout();
    if (focus) {
        listHadFocus_ = false;
        field_->setFocus(Qt::ShortcutFocusReason);
        field_->selectAll();
    }
}

void FindBar::Close() {
    hide();
    if (results_)
        results_->hide();
    if (onLayout)
        onLayout();
}

bool FindBar::IsOpen() const {
    return !isHidden();
}

bool FindBar::HasFocus() const {
    return field_ && (field_->hasFocus() || results_->hasFocus());
}

void FindBar::KeepFocus() {
    Built();
    if (!results_->isHidden() && listHadFocus_)
        results_->setFocus(Qt::OtherFocusReason);
    else
        field_->setFocus(Qt::OtherFocusReason);
}

std::string FindBar::Pattern() const {
    return field_ ? ToSjis(field_->text()) : std::string();
}

bool FindBar::Kana() const {
    return kana_ && kana_->isChecked();
}

void FindBar::ShowCount(int current, int total) {
    Built();
    QPalette pal = field_->palette();
    pal.setColor(QPalette::Base, Qt::white);
    if (field_->text().isEmpty()) {
        count_->clear();
    } else if (total == 0) {
        count_->setText(QString::fromUtf8("見つかりません"));
        pal.setColor(QPalette::Base, QColor(0xFF, 0xD0, 0xD0));
    } else if (current > 0) {
        count_->setText(QStringLiteral("%1 / %2").arg(current).arg(total));
    } else {
        count_->setText(QString::fromUtf8("%1 件").arg(total));
    }
    field_->setPalette(pal);
}

void FindBar::SetResultsVisible(bool visible) {
    Built();
    results_->setVisible(visible);
    if (onLayout)
        onLayout();
}

bool FindBar::ResultsVisible() const {
    return results_ && !results_->isHidden();
}

void FindBar::ShowResults(int rows, int current) {
    Built();
    settingRow_ = true;
    const QModelIndex before = results_->currentIndex();
    if (model_->rowCount() != rows)
        model_->Reset(rows);
    else if (rows > 0)
        emit model_->dataChanged(model_->index(0, 0), model_->index(rows - 1, 3));
    if (current >= 0 && current < rows) {
        const QModelIndex index = model_->index(current, 0);
        results_->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        results_->scrollTo(index);
    } else if (before.isValid()) {
        results_->selectionModel()->clearSelection();
    }
    settingRow_ = false;
}

} // namespace moriso
