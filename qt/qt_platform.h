#pragma once
// The platform interfaces over Qt: the path field, the system clipboard, the file
// dialogs, the save question, the beep, the wait cursor, the failure display and
// the main window's Close and width. The help commands are in qt/help_window.h.

#include "platform/interfaces.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class QPlainTextEdit;
class QWidget;

namespace moriso {

// memEdit: a read-only one-line multi-line edit showing a native path. Text()
// gives back the bytes SetText() was given, also a name that is no UTF-8 (one
// copied from an old disk in Shift-JIS), which the field can only show decoded.
class QtPathField : public IPathField {
public:
    explicit QtPathField(QPlainTextEdit& edit);
    std::string Text() const override;
    void SetText(const std::string& text) override;

private:
    QPlainTextEdit& edit_;
    std::string text_;
};

// QClipboard's plain text; "\n" on the system clipboard, CR LF in the bytes here.
class QtClipboard : public IClipboard {
public:
    // Told the characters that Text() turned into "?", whenever there are any.
    std::function<void(const QString& characters)> onReplaced;

    bool HasText() const override;
    std::string Text() const override;
    void SetText(const std::string& sjis) override;
};

// Qt's own file dialog in Japanese: its texts, and its size and date columns in
// the Japanese locale; the list shows the details, sized to show them whole.
class QtFileDialog : public IFileDialog {
public:
    enum class Mode { Open, Save };
    static constexpr QSize DialogSize{720, 420};
    QtFileDialog(QWidget* parent, Mode mode);

    void SetFilter(const std::string& filter) override { filter_ = filter; }
    std::string Filter() const override { return filter_; }
    // Runs a QFileDialog that starts at the file name chosen last.
    bool Execute() override;
    std::string FileName() const override { return fileName_; }
    // Where the dialog opens while no file has been chosen in it yet (the
    // document's folder, else the folder used last); told the folder of each
    // file chosen.
    std::function<QString()> startFolder;
    std::function<void(const QString& folder)> onChosen;

    // "description|pattern|..." as Qt name filters: "description (patterns)", the
    // patterns of one entry separated by ";" becoming spaces. "*.*" becomes "*":
    // the program means every file by it, while on Linux it would match only
    // names with a dot. Other patterns match without regard to letter case, as
    // they did where the program comes from: "*.Trr" shows MEMO.TRR too, also in
    // a desktop's own file dialog, whose patterns are case-sensitive.
    static QStringList NameFilters(const std::string& filter);
    // `pattern` with each ASCII letter as a class of both its cases: "*.Trr"
    // becomes "*.[Tt][Rr][Rr]".
    static QString CaseBlind(const QString& pattern);

private:
    QPointer<QWidget> parent_;
    Mode mode_;
    std::string filter_;
    std::string fileName_;
};

// The save question: "セーブしますか?" under "警告" with the warning icon and the
// buttons "はい(&Y/ﾊ)", "いいえ(&N/ｲ)" and "ｷｬﾝｾﾙ", left to right. Each caption
// shows both of its access keys, the letter underlined; the letter and the kana
// both answer, with or without Alt. Yes is the default; Escape and the close
// box answer Cancel.
class QtMessageDialog : public IMessageDialog {
public:
    static constexpr const char* YesCaption = "はい(&Y/ﾊ)";
    static constexpr const char* NoCaption = "いいえ(&N/ｲ)";
    explicit QtMessageDialog(QWidget* parent);
    SaveAnswer AskSave() override;
    // Under "警告" with the warning icon; いいえ is the default and answers Escape
    // and the close box, so that nothing is written over without a deliberate yes.
    bool AskOverwrite() override;

private:
    QPointer<QWidget> parent_;
};

class QtBeep : public IBeep {
public:
    void Beep() override;
    // Beeps, then hands the reason to onRefused.
    void Refuse(const std::string& why) override;
    std::function<void(const QString& why)> onRefused;
};

// The screen cursor is one setting, not a stack: any number of SetWait calls are
// undone by one SetDefault, and the override cursor stays balanced.
class QtScreenCursor : public IScreenCursor {
public:
    ~QtScreenCursor() override;
    void SetWait() override;
    void SetDefault() override;

private:
    bool waiting_ = false;
};

// The failure display: a modal QMessageBox with the message cut to 255 code page
// 932 bytes and followed by "。", the application title (cut to 63 bytes) as
// caption, the critical icon and one OK button. Before it shows, a mouse or
// keyboard grab and an open pop-up menu are cancelled; afterwards the window that
// was active is activated again. A failure raised while the box is up is dropped.
class QtFailureDisplay : public IFailureDisplay {
public:
    explicit QtFailureDisplay(const QString& applicationTitle);
    void ShowFailure(const std::string& message) override;
    bool Showing() const { return showing_; }

    static QString BoxText(const std::string& message);
    QString BoxCaption() const { return caption_; }

private:
    QString caption_;
    bool showing_ = false;
};

class QtMainWindow : public IMainWindow {
public:
    explicit QtMainWindow(QWidget& window) : window_(window) {}
    // QWidget::close: the window's closeEvent runs the close query.
    void Close() override;
    std::int16_t Width() const override;

private:
    QWidget& window_;
};

} // namespace moriso
