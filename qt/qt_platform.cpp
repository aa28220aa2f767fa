/*
 * Implements the platform interfaces over Qt widgets, turning the program's byte strings into
 * QString on the way in and back on the way out. The clipboard converts to and from code page 932;
 * paths, filters and messages are read as UTF-8. A dialog runs its own event loop inside the call,
 * so other code can run, and even call back in, before the answer is returned. Side results go to
 * std::function members, each tested before use because it may be unset. The wait cursor and the
 * failure display each guard themselves with a flag.
 */
#include "qt/qt_platform.h"

#include "platform/sjis.h"
#include "qt/child.h"
#include "qt/sjis_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeView>

namespace moriso {

namespace {

// The file list's size and date columns in Japanese, as the dialog's texts are:
// the file system model formats them in the system's locale.
class JapaneseColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Column 1 is the size and column 3 the modification time in QFileSystemModel. Other roles,
    // other columns and the size cell of a folder fall through to the model's own answer.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && (index.column() == 1 || index.column() == 3)) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                const QFileInfo info = files->fileInfo(source);
                const QLocale japanese(QLocale::Japanese, QLocale::Japan);
                if (index.column() == 3)
                    return japanese.toString(info.lastModified(), QLocale::ShortFormat);
                if (!info.isDir())
                    return japanese.formattedDataSize(info.size());
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

// ---- QtPathField ----

QtPathField::QtPathField(QPlainTextEdit& edit) : edit_(edit) {
    edit_.setReadOnly(true);
    // Must follow setReadOnly(), which sets interaction flags of its own; the keyboard flag keeps
    // the path selectable without a mouse.
    edit_.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // One line: a path too long for the field shows its end, the document's
    // own name, rather than the first piece of a wrapped path.
    edit_.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_.setTabChangesFocus(true);
    edit_.setFocusPolicy(Qt::StrongFocus);
    edit_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_.setPlainText(QString());
}

std::string QtPathField::Text() const {
    return text_;
}

// Both comparisons are needed: two names that are not valid UTF-8 can look alike once decoded, so
// the bytes must match as well as the shown text.
void QtPathField::SetText(const std::string& text) {
    // Setting a text lays the field out anew: New and Open set it twice in a row.
    if (text == text_ && edit_.toPlainText() == QString::fromStdString(text))
        return;
    text_ = text;
    edit_.setPlainText(QString::fromStdString(text));
    QTextCursor end = edit_.textCursor();
    end.movePosition(QTextCursor::End);
    edit_.setTextCursor(end);
    edit_.ensureCursorVisible();
}

// ---- QtClipboard ----

bool QtClipboard::HasText() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

std::string QtClipboard::Text() const {
    const QString text = QGuiApplication::clipboard()->text();
    // Checked on the text before conversion, since afterwards a replaced character looks the same
    // as a "?" that was there already.
    if (onReplaced) {
        const QString replaced = CharactersReplaced(text);
        if (!replaced.isEmpty())
            onReplaced(replaced);
    }
    return sjis::WithLineBreaks(ToSjis(text), "\r\n");
}

void QtClipboard::SetText(const std::string& sjis) {
    QGuiApplication::clipboard()->setText(FromSjis(sjis::WithLineBreaks(sjis, "\n")));
}

// ---- QtFileDialog ----

QtFileDialog::QtFileDialog(QWidget* parent, Mode mode) : parent_(parent), mode_(mode) {}

QString QtFileDialog::CaseBlind(const QString& pattern) {
    QString blind;
    for (const QChar c : pattern) {
        // Digits, dots and wildcards fail the letter test and the 0x80 limit leaves kana alone:
        // "*.t1" becomes "*.[Tt]1".
        if (c.isLetter() && c.unicode() < 0x80 && c.toLower() != c.toUpper())
            blind += QStringLiteral("[") + c.toUpper() + c.toLower() + QStringLiteral("]");
        else
            blind += c;
    }
    return blind;
}

QStringList QtFileDialog::NameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QChar(u'|'));
    QStringList filters;
    // Takes the parts in pairs; a last description without a pattern is dropped, as "A|*.a|B" has
    // three parts and i = 2 ends the loop. For "A|*.a;*.*" the result is "A (*.[Aa] *)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QChar(u';'), Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            patterns << (p == QStringLiteral("*.*") ? QStringLiteral("*") : CaseBlind(p));
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QChar(u' ')) + QChar(u')');
    }
    return filters;
}

bool QtFileDialog::Execute() {
    QFileDialog dialog(parent_);
    // Needed for the steps below: a native dialog has no "treeView" child to size and does not use
    // the proxy model.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const bool open = mode_ == Mode::Open;
    dialog.setWindowTitle(open ? QStringLiteral("ファイルを開く")
                               : QStringLiteral("名前を付けて保存"));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Neither dialog checks that the chosen file exists: a name typed into the
    // open dialog goes to the command, whose load reports a missing file, and a
    // base path typed without extension opens its set.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The descriptions already name their patterns.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // No question about an existing file is put here, so a caller that wants one must ask after
    // Execute() returns.
    if (!open)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = NameFilters(filter_);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!fileName_.empty()) {
        const QFileInfo last(QString::fromStdString(fileName_));
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    } else if (startFolder) {
        if (const QString folder = startFolder(); !folder.isEmpty() && QFileInfo(folder).isDir())
            dialog.setDirectory(folder);
    }
    dialog.setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    dialog.setProxyModel(MakeChild<JapaneseColumns>(&dialog));
    dialog.setViewMode(QFileDialog::Detail);
    // Wide enough for the size, type and date columns beside a file name.
    dialog.resize(DialogSize);
    // The object name is internal to Qt's dialog, so a failed search is allowed for: the columns
    // then keep their default widths.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    // Reached only after an accepted choice: a cancelled run keeps the earlier name, which
    // FileName() returns and the next run starts from.
    fileName_ = QDir::toNativeSeparators(chosen.first()).toStdString();
    if (onChosen)
        onChosen(QFileInfo(chosen.first()).absolutePath());
    return true;
}

// ---- QtMessageDialog ----

QtMessageDialog::QtMessageDialog(QWidget* parent) : parent_(parent) {}

namespace {

// The kana access keys of the save question's buttons, with or without Alt, as a
// kana keyboard types them: the key's text, or its code where a keyboard map
// gives no text.
class KanaAccessKeys : public QObject {
public:
    KanaAccessKeys(QHash<QChar, QAbstractButton*> buttons) : buttons_(std::move(buttons)) {}

protected:
    // Looks for a character that has a button in three steps: the key's text, its key code, its
    // native keysym. A match clicks the button and consumes the event; any other key press goes on
    // to the box, so that Enter, Escape and the letter keys work as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier))
            return false;
        QChar typed = key->text().size() == 1 ? key->text().front() : QChar();
        // Codes above 0xFFFF, such as Escape's 0x01000000, do not fit a QChar and would lose their
        // upper bits.
        if (!buttons_.contains(typed) && key->key() > 0 && key->key() <= 0xFFFF)
            typed = QChar(static_cast<char16_t>(key->key()));
        // A kana keyboard layout sends the X keysyms of half-width kana (kana_HA
        // 0x4CA, kana_I 0x4B2), which give the key neither text nor a Qt key code.
        const quint32 keysym = key->nativeVirtualKey();
        // Both ranges run in the same order, so the distance carries over: 0x4CA - 0x4A1 = 0x29,
        // and 0xFF61 + 0x29 = 0xFF8A, which is ﾊ.
        if (!buttons_.contains(typed) && keysym >= 0x4A1 && keysym <= 0x4DF)
            typed = QChar(static_cast<char16_t>(0xFF61 + (keysym - 0x4A1)));
        if (QAbstractButton* button = buttons_.value(typed)) {
            button->click();
            return true;
        }
        return false;
    }

private:
    QHash<QChar, QAbstractButton*> buttons_;
};

} // namespace

SaveAnswer QtMessageDialog::AskSave() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"), QStringLiteral("セーブしますか?"),
                    QMessageBox::NoButton, parent_);
    QPushButton* yes = box.addButton(QString::fromUtf8(YesCaption), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QString::fromUtf8(NoCaption), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("ｷｬﾝｾﾙ"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    // The key events reach the box from its focused button, filters first.
    KanaAccessKeys kana({{QChar(u'ﾊ'), yes}, {QChar(u'ｲ'), no}});
    box.installEventFilter(&kana);
    for (QAbstractButton* button : box.buttons())
        button->installEventFilter(&kana);
    box.exec();
    // The clicked button is compared because exec() returns no standard button value for buttons
    // added with a text and a role.
    const QAbstractButton* answer = box.clickedButton();
    if (answer == yes)
        return SaveAnswer::Yes;
    if (answer == no)
        return SaveAnswer::No;
    return SaveAnswer::Cancel;
}

// Unlike AskSave() there is no third answer: anything but a click on yes, a null button included,
// returns false.
bool QtMessageDialog::AskOverwrite() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"),
                    QStringLiteral("他のプログラムが文書を変更しました。上書きしますか?"),
                    QMessageBox::NoButton, parent_);
    QPushButton* yes = box.addButton(QString::fromUtf8(YesCaption), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QString::fromUtf8(NoCaption), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    KanaAccessKeys kana({{QChar(u'ﾊ'), yes}, {QChar(u'ｲ'), no}});
    box.installEventFilter(&kana);
    for (QAbstractButton* button : box.buttons())
        button->installEventFilter(&kana);
    box.exec();
    return box.clickedButton() == yes;
}

// ---- QtBeep, QtScreenCursor ----

void QtBeep::Beep() {
    QApplication::beep();
}

void QtBeep::Refuse(const std::string& why) {
    Beep();
    if (onRefused)
        onRefused(QString::fromStdString(why));
}

QtScreenCursor::~QtScreenCursor() {
    SetDefault();
}

// setOverrideCursor() pushes onto an application-wide stack; the flag lets this object hold at
// most one entry there.
void QtScreenCursor::SetWait() {
    if (waiting_)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waiting_ = true;
}

// Without a push of its own this must not pop: it would take away an override cursor set
// elsewhere.
void QtScreenCursor::SetDefault() {
    if (!waiting_)
        return;
    QApplication::restoreOverrideCursor();
    waiting_ = false;
}

// ---- QtFailureDisplay ----

QString QtFailureDisplay::BoxText(const std::string& message) {
    // The full stop is added after the cut and takes two bytes, so the whole can reach 257.
    return CutToSjisBytes(QString::fromStdString(message), 255) + QStringLiteral("。");
}

QtFailureDisplay::QtFailureDisplay(const QString& applicationTitle)
    : caption_(CutToSjisBytes(applicationTitle, 63)) {}

void QtFailureDisplay::ShowFailure(const std::string& message) {
    // box.exec() below keeps handling events, so a second failure can arrive here while the first
    // is shown.
    if (showing_)
        return;
    showing_ = true;
    // A destructor clears the flag, so an exception on the way out cannot leave later failures
    // dropped for good.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{showing_};

    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWidget* grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
    // Pop-ups can be nested, so this repeats until none is open; one that refuses to close ends
    // the loop, which would otherwise never finish.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            break;
    }
    // A QPointer because the window may be deleted while the box runs; it then turns null and is
    // not activated.
    const QPointer<QWidget> active = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, BoxCaption(), BoxText(message), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (active)
        active->activateWindow();
}

// ---- QtMainWindow ----

void QtMainWindow::Close() {
    window_.close();
}

std::int16_t QtMainWindow::Width() const {
    return static_cast<std::int16_t>(window_.frameGeometry().width());
}

} // namespace moriso
