#pragma once
// The main window built from app/layout.h: the tool bar, the outline pane, the
// note pane and the menu bar, over a TMain that runs every command. Every event
// reaches TMain through the binding table (app/bindings.h), the close event too.

#include "app/layout.h"
#include "app/main.h"
#include "app/window_events.h"
#include "qt/about_box.h"
#include "qt/find_bar.h"
#include "qt/first_geometry.h"
#include "qt/help_window.h"
#include "qt/qt_memo.h"
#include "files/recovery_store.h"
#include "platform/settings.h"
#include "qt/qt_platform.h"
#include "qt/recovery_keeper.h"
#include "qt/splitter_panel.h"
#include "qt/status_notice.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QTimer>

#include <memory>

class QAction;
class QMenu;
class QSessionManager;
class QPlainTextEdit;
class QToolButton;

namespace moriso {

class BevelPanel;
class OutlineView;
class ReplacementNotice;

// What a window keeps beside the document. Without settings the window keeps
// its own in memory; without a recovery folder it writes no recovery file.
struct WindowServices {
    ISettings* settings = nullptr;
    // Where recovery files and the claims of open documents live.
    std::string recoveryFolder;
    RecoveryKeeper::Timing timing;
};

// The names a screen reader reads for the window's parts that show no text of their own.
struct AccessibleNames {
    static constexpr const char* ToolBar = "ツールバー";
    static constexpr const char* OutlinePane = "見出しの欄";
    static constexpr const char* NotePane = "ノートの欄";
    static constexpr const char* Outline = "見出し";
    static constexpr const char* Note = "ノート";
    static constexpr const char* DocumentName = "文書の名前";
};

// Shown while the arrow keys move the pane edge.
inline constexpr const char* EdgeKeysPrompt = "見出しの欄の幅 %1 ドット: ← → で区切りを移動 (Ctrl "
                                              "で 1 ドットずつ)、Enter で決定、Esc で元に戻します";

class MainWindow : public QMainWindow {
public:
    // Builds the window and its components, creates the TMain over the Qt
    // implementations and runs FormCreate. The window is not shown yet.
    // The document's files are read and written through `files`.
    MainWindow(IFailureDisplay& failures, IFileSystem& files, const WindowServices& services = {});
    ~MainWindow() override;

    TMain& Main() const { return *main_; }
    WindowEvents& Events() const { return *events_; }
    QtMemo& Note() const { return *note_; }
    QPlainTextEdit& NoteEdit() const { return *noteEdit_; }
    QPlainTextEdit& PathEdit() const { return *pathEdit_; }
    IPathField& PathField() const { return *path_; }
    OutlineView& Tree() const { return *tree_; }
    BevelPanel& SpeedPanel() const { return *pnSpeed_; }
    BevelPanel& OutlinePanel() const { return *pnOutline_; }
    BevelPanel& MemoPanel() const { return *pnMemo_; }
    QToolButton* ToolButton(const QString& name) const;
    QAction* MenuAction(const QString& name) const;
    QtHelp& Help() { return help_; }
    QtAboutForm& About() const { return *aboutBox_; }
    StatusNotice& Status() const { return *status_; }
    FindBar& Find() const { return *findBar_; }

    // The first showing: outer size 762 x 340, centred on the primary screen, each
    // coordinate raised to 0 if negative (see FirstGeometry); the focus goes to
    // moNote.
    void ShowFirst();
    // Hides the window and runs FormDestroy; later calls do nothing. Unlike a
    // close, it asks no close query.
    void Shutdown();
    // `moriso PATH`, once the window is shown; a failure shows in the failure display.
    void OpenFromCommandLine(const std::string& argument);

    // The close query as the end of the desktop session asks it (commitDataRequest):
    // whether the session may end. A yes is remembered, so the quit that follows
    // closes the window without asking twice, until the user's next key or click.
    bool AllowSessionEnd();

    // Puts a recovered state in the window (TMain::RestoreRecoveryState), then the
    // editor's text and selection as they were typed, and writes this window's
    // own recovery file at once. A failure shows in the failure display; false then.
    bool Restore(const RecoveryState& state);
    // The end of the program where no question can be asked (a termination
    // signal, a session's end without interaction): the unsaved state is written
    // to the recovery file, which stays for the next start, and the window shuts
    // down without the close query.
    void EndWithoutQuestion();
    // The state a recovery file of this window holds now: TMain's, with the
    // editor's text as typed and its selection in the editor's own offsets.
    RecoveryState TakeRecoveryState();
    RecoveryKeeper* Recovery() const { return keeper_.get(); }
    RecoveryStore* RecoveryFiles() const { return store_.get(); }
    // The editor's one notice: what became of text that entered the note, and
    // what the program says about the document (open in another window too, no
    // recovery file).
    ReplacementNotice& Notice() const { return note_->Notice(); }
    // The recent documents in the ファイル menu, as they show now.
    QList<QAction*> RecentActions() const { return recentActions_; }

    // The width of pnOutline; the panes align again.
    void SetOutlineWidth(int width);
    int OutlineWidth() const { return outlineWidth_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanes();
    void BuildToolBar();
    void BuildMenus();
    void BuildFindBar();
    void AlignPanes();
    // Sizes and places the window so that its frame, once the window manager has
    // told it, is the outer size.
    void PlaceFirst();
    bool IsMenuShortcut(const QKeyEvent& key) const;
    // FormCloseQuery through the failure guard: whether the window may close. A
    // failure, or a query already running, keeps it open.
    bool QueryClose();
    void CommitData(QSessionManager& manager);
    // After the event being handled, the recovery file catches up.
    void ChangedSoon();
    void BuildRecentDocuments();
    void OpenRecent(const std::string& basePath);
    void DocumentNamed(const std::string& basePath);
    void KeepWindowSettings();

    IFailureDisplay& failures_;
    // The document's files, and the recent documents' to tell which are gone.
    IFileSystem& files_;
    MemorySettings ownSettings_;
    ISettings& settings_;
    std::unique_ptr<RecoveryStore> store_;
    std::unique_ptr<RecoveryKeeper> keeper_;
    std::unique_ptr<DocumentClaim> claim_;
    QMenu* fileMenu_ = nullptr;
    QAction* recentSeparator_ = nullptr;
    QList<QAction*> recentActions_;
    bool keepRecovery_ = false;
    QtClipboard clipboard_;
    QWidget* client_ = nullptr;
    BevelPanel* pnSpeed_ = nullptr;
    BevelPanel* pnOutline_ = nullptr;
    BevelPanel* pnMemo_ = nullptr;
    QPlainTextEdit* noteEdit_ = nullptr;
    QPlainTextEdit* pathEdit_ = nullptr;
    OutlineView* tree_ = nullptr;
    FindBar* findBar_ = nullptr;
    // The find bar's count and list follow the document a moment after it
    // changes, once no handler is running.
    QTimer findFollow_;
    QHash<QString, QToolButton*> buttons_;
    QHash<QString, QAction*> actions_;
    QList<QKeySequence> shortcuts_;
    int outlineWidth_ = layout::OutlineWidth;

    std::unique_ptr<QtMemo> note_;
    std::unique_ptr<QtPathField> path_;
    std::unique_ptr<QtFileDialog> dlOpen_;
    std::unique_ptr<QtFileDialog> dlSave_;
    std::unique_ptr<QtMessageDialog> messages_;
    QtBeep beep_;
    StatusNotice* status_ = nullptr;
    QtScreenCursor cursor_;
    QtHelp help_;
    std::unique_ptr<QtMainWindow> window_;
    std::unique_ptr<QtOutlinePanel> outlinePanel_;
    std::unique_ptr<QtAboutForm> aboutBox_;
    std::unique_ptr<TMain> main_;
    std::unique_ptr<WindowEvents> events_;
    bool shutDown_ = false;
    bool framePlaced_ = false;
    bool querying_ = false;
    bool sessionEnding_ = false;
    // Watches the whole application for the user's next key or click while
    // sessionEnding_ is set.
    class UserInput : public QObject {
    public:
        explicit UserInput(MainWindow& window) : window_(window) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        MainWindow& window_;
    } userInput_{*this};
};

} // namespace moriso
