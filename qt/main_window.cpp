/*
 * Builds the editor's window out of Qt widgets, wraps them in adapters and hands these to one
 * TMain, which does the document work. Tool buttons, menu items, the find bar and drags of the
 * outline panel's edge reach it through events_, while opening and restoring a document call main_
 * inside RunGuarded. Given a recovery folder, edits, keys and clicks are also reported to keeper_,
 * which fetches the state to save back from this window. Construction runs from panes to adapters
 * to main_ to events_, since each stage refers to the one before. Closing asks the close query,
 * and Shutdown then ends the run once, dropping the recovery file unless it was marked to be kept.
 */
#include "qt/main_window.h"

#include "app/bindings.h"
#include "app/guard.h"
#include "app/recent_documents.h"
#include "files/file_names.h"
#include "qt/accessibility.h"
#include "qt/child.h"
#include "qt/outline_view.h"
#include "qt/panel.h"
#include "qt/pictures.h"
#include "qt/pixel_font.h"
#include "qt/replacement_notice.h"
#include "qt/sjis_text.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSessionManager>
#include <QTextDocument>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace moriso {

namespace {

// The client area; its children are aligned again whenever it changes size.
class ClientArea : public QWidget {
public:
    ClientArea(QWidget* parent, std::function<void()> align)
        : QWidget(parent), align_(std::move(align)) {}

protected:
    // Runs on size changes alone, so a new pane width or a change in the find bar has to call
    // AlignPanes itself.
    void resizeEvent(QResizeEvent*) override { align_(); }

private:
    std::function<void()> align_;
};

// Whether the document's outline file is there; through a symbolic link, whether
// the link leads to a file.
bool DocumentThere(IFileSystem& fs, const std::string& basePath) {
    const std::string outline = FindDocumentFile(fs, basePath, DocumentFile::Outline);
    FileInfo info;
    if (fs.Lstat(outline, info) != 0 || info.isFolder)
        return false;
    if (!info.isLink)
        return true;
    // Lstat tells of the link and not of its target, so opening it is what finds out a dangling
    // link. The descriptor serves no other purpose and is closed at once.
    const int fd = fs.OpenForReading(outline);
    if (fd < 0)
        return false;
    fs.Close(fd);
    return true;
}

// Changes two roles of the widget's own palette and leaves the others, such as the selection
// colours, as the desktop sets them. A dark theme therefore does not reach the text or its
// background.
void BlackOnWhite(QWidget& widget) {
    QPalette pal = widget.palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    widget.setPalette(pal);
}

} // namespace

MainWindow::MainWindow(IFailureDisplay& failures, IFileSystem& files, const WindowServices& services)
    : failures_(failures), files_(files), settings_(services.settings ? *services.settings : ownSettings_) {
    setWindowTitle(QString::fromUtf8(TMain::Caption));
    // The task list and the minimised icon name the program by its title.
    setWindowIconText(QString::fromUtf8(TMain::ApplicationTitle));
    setFont(PixelFont(layout::WindowFontFamily, layout::WindowFontPixels));
    setWindowIcon(pictures::WindowIcon());

    // The widgets come first because the adapters below are built on them. The click handlers
    // connected here use events_, which is still null, and that works because no click is
    // delivered before the constructor has returned.
    BuildPanes();
    BuildToolBar();

    note_ = std::make_unique<QtMemo>(*noteEdit_, clipboard_);
    status_ = MakeChild<StatusNotice>(noteEdit_);
    beep_.onRefused = [this](const QString& why) { status_->Show(why); };
    clipboard_.onReplaced = [this](const QString& characters) {
        note_->ReportReplaced(characters);
    };
    path_ = std::make_unique<QtPathField>(*pathEdit_);
    dlOpen_ = std::make_unique<QtFileDialog>(this, QtFileDialog::Mode::Open);
    dlSave_ = std::make_unique<QtFileDialog>(this, QtFileDialog::Mode::Save);
    messages_ = std::make_unique<QtMessageDialog>(this);
    window_ = std::make_unique<QtMainWindow>(*this);
    // The panel asks for the width through a callback and sets it through another, so
    // outlineWidth_ stays the one copy that AlignPanes and the settings use.
    outlinePanel_ = std::make_unique<QtOutlinePanel>(
        *pnOutline_, [this] { return outlineWidth_; }, [this](int width) { SetOutlineWidth(width); });
    // The box is the same kind of framed window as this one.
    aboutBox_ = std::make_unique<QtAboutForm>([this] {
        return windowHandle() ? windowHandle()->frameMargins() : QMargins();
    });
    // main_ is given references to the adapters, so they must exist by now and must outlive it.
    // The destructor resets main_ explicitly for that reason.
    main_ = std::make_unique<TMain>(TMainComponents{*note_, *path_, *dlOpen_, *dlSave_, *messages_,
                                                    beep_, cursor_, failures_, help_, *window_,
                                                    *outlinePanel_, *aboutBox_, files, settings_, *findBar_});
    // The dialogs open in the document's folder, else in the one used last.
    for (QtFileDialog* dialog : {dlOpen_.get(), dlSave_.get()}) {
        // Worked out when the dialog asks, not now. With "/work/plan" in the path field it gives
        // "/work"; while the field still holds NewFileName it gives the stored folder, or an empty
        // string if none was stored.
        dialog->startFolder = [this] {
            const std::string name = path_->Text();
            if (name != TMain::NewFileName)
                return QFileInfo(QString::fromStdString(name)).absolutePath();
            return QString::fromStdString(settings_.Value("dialogs/folder").value_or(""));
        };
        dialog->onChosen = [this](const QString& folder) {
            settings_.SetValue("dialogs/folder", folder.toStdString());
        };
    }
    // Without a recovery folder store_, keeper_ and claim_ stay null, which is why the other
    // methods test them before use.
    if (!services.recoveryFolder.empty()) {
        store_ = std::make_unique<RecoveryStore>(files, services.recoveryFolder);
        std::string error;
        if (!store_->Claim(error))
            std::fprintf(stderr, "moriso: %s\n", error.c_str());
        // The keeper holds a reference to the store and calls back into main_ and this window, so
        // it has to be destroyed before main_.
        keeper_ = std::make_unique<RecoveryKeeper>(
            *store_, [this] { return main_->HasUnsavedWork(); },
            [this] { return TakeRecoveryState(); }, services.timing);
        keeper_->onFailure = [this](int error) {
            // Told once, and the failure goes on: it stays until clicked.
            Notice().Say(QStringLiteral("復元ファイルを書けません: %1")
                             .arg(QString::fromStdString(InOutErrorMessage(-error, store_->Path()))),
                         true);
        };
        claim_ = std::make_unique<DocumentClaim>(services.recoveryFolder);
        connect(noteEdit_, &QPlainTextEdit::textChanged, this, [this] { keeper_->Changed(); });
        // A move of the cursor counts as a change too, because the saved state includes the
        // selection.
        connect(noteEdit_, &QPlainTextEdit::cursorPositionChanged, this,
                [this] { keeper_->Changed(); });
    }
    main_->onDocumentNamed = [this](const std::string& basePath) { DocumentNamed(basePath); };
    if (const std::optional<std::string> width = settings_.Value("window/paneWidth")) {
        const int pane = std::atoi(width->c_str());
        // A stored width outside 0 to 4000, say "-3" or "5000", is ignored and outlineWidth_ keeps
        // its initial value. This comes before the window is first laid out, so no second
        // alignment is needed.
        if (pane >= 0 && pane <= 4000)
            outlineWidth_ = pane;
    }
    events_ = std::make_unique<WindowEvents>(*main_, failures_);
    // The view is attached before BuildFindBar runs, because that method wraps whatever OnChanged
    // handler the model holds at that moment.
    tree_->SetModel(&main_->Doc().olTree);
    outlinePanel_->onPress = [this](bindings::PointerButton button, int x) {
        events_->PanelMouseDown(button, x);
    };
    outlinePanel_->onMove = [this](int x) { events_->PanelMouseMove(x); };
    note_->OnIdle = [this] { events_->NoteIdle(); };
    outlinePanel_->onRelease = [this](bindings::PointerButton button, int x) {
        events_->PanelMouseUp(button, x);
    };
    outlinePanel_->onEdgeKeys = [this](bool active) {
        // The prompt shows the width at the time the edge keys become active, and stays the
        // panel's to end: the call with false takes it down.
        if (active)
            status_->Show(QString::fromUtf8(EdgeKeysPrompt).arg(outlineWidth_), 0);
        else
            status_->Dismiss();
    };
    aboutBox_->onOk = [this] { events_->AboutOkClick(aboutBox_->Logic()); };
    BuildFindBar();

    BuildMenus();

    // These three controls take the keyboard focus, and eventFilter has to see their keys before
    // they do. The tab order set below runs note, path field, outline.
    for (QWidget* focusable : {static_cast<QWidget*>(noteEdit_), static_cast<QWidget*>(pathEdit_),
                               static_cast<QWidget*>(tree_)})
        focusable->installEventFilter(this);
    setTabOrder(noteEdit_, pathEdit_);
    setTabOrder(pathEdit_, tree_);
    noteEdit_->setFocus(Qt::OtherFocusReason);

    resize(layout::WindowWidth, layout::WindowHeight);
    // Called once all callbacks, menus and filters are in place, since the program logic may use
    // them from its first step.
    events_->Create();

    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) { CommitData(manager); });
}

void MainWindow::OpenFromCommandLine(const std::string& argument) {
    // A failure while opening is reported through failures_ instead of leaving this method, so the
    // caller gets no sign of it.
    RunGuarded(failures_, [this, &argument] { main_->OpenFromCommandLine(argument); });
}

MainWindow::~MainWindow() {
    // Shutdown still needs keeper_, store_ and events_, so it goes before the resets. If the
    // window was already shut down it returns at once.
    Shutdown();
    keeper_.reset();
    // The About box goes first, then the main window's own parts.
    aboutBox_.reset();
    // The outline model belongs to main_, while the view is a child widget that lives until the
    // base class destructor. The view must let go of the model before main_ is destroyed; likewise
    // events_, which refers to main_, goes first.
    tree_->SetModel(nullptr);
    note_->OnIdle = nullptr;
    events_.reset();
    main_.reset();
}

void MainWindow::BuildPanes() {
    // MakeChild gives each widget a parent that owns it, so the raw pointers kept here are not
    // deleted by hand.
    client_ = MakeChild<ClientArea>(this, [this] { AlignPanes(); });
    setCentralWidget(client_);

    // What a screen reader calls the parts of the window, set before anything
    // makes their accessible interfaces.
    InstallAccessibleFactory();
    using Bevel = BevelPanel::Bevel;
    pnSpeed_ = MakeChild<BevelPanel>(client_, Bevel::Raised, Bevel::None);
    SetAccessibleRole(*pnSpeed_, QAccessible::ToolBar);
    pnSpeed_->setObjectName(QStringLiteral("pnSpeed"));
    pnSpeed_->setAccessibleName(QString::fromUtf8(AccessibleNames::ToolBar));
    pnOutline_ = MakeChild<BevelPanel>(client_, Bevel::Raised, Bevel::Lowered);
    SetAccessibleRole(*pnOutline_, QAccessible::Pane);
    pnOutline_->setObjectName(QStringLiteral("pnOutline"));
    pnOutline_->setAccessibleName(QString::fromUtf8(AccessibleNames::OutlinePane));
    pnMemo_ = MakeChild<BevelPanel>(client_, Bevel::Raised, Bevel::Lowered);
    SetAccessibleRole(*pnMemo_, QAccessible::Pane);
    pnMemo_->setObjectName(QStringLiteral("pnMemo"));
    pnMemo_->setAccessibleName(QString::fromUtf8(AccessibleNames::NotePane));

    tree_ = MakeChild<OutlineView>(pnOutline_, failures_);
    tree_->setObjectName(QStringLiteral("olTree"));
    tree_->setFont(PixelFont(layout::NoteFontFamily, layout::TreeFontPixels));
    tree_->setAccessibleName(QString::fromUtf8(AccessibleNames::Outline));
    pnOutline_->SetFill(tree_);

    noteEdit_ = MakeChild<QPlainTextEdit>(pnMemo_);
    noteEdit_->setObjectName(QStringLiteral("moNote"));
    noteEdit_->setFont(PixelFont(layout::NoteFontFamily, layout::NoteFontPixels));
    noteEdit_->setAccessibleName(QString::fromUtf8(AccessibleNames::Note));
    noteEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    noteEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt measures tab stops in pixels, so the width of eight spaces is computed from the font set
    // above. A space of 6 pixels gives stops 48 pixels apart. Setting the font later would leave
    // the old distance.
    noteEdit_->setTabStopDistance(noteEdit_->fontMetrics().horizontalAdvance(QChar(u' ')) * 8);
    BlackOnWhite(*noteEdit_);
    pnMemo_->SetFill(noteEdit_);

    // The find bar is built before main_, so its row callback answers with an empty FindRow until
    // main_ exists.
    findBar_ = MakeChild<FindBar>(client_, client_, [this](int row) {
        return main_ ? main_->FindRowAt(row) : FindRow{};
    });
    findBar_->setFont(PixelFont(layout::WindowFontFamily, layout::WindowFontPixels));

    const layout::PathFieldGeometry& field = layout::PathField;
    pathEdit_ = MakeChild<QPlainTextEdit>(pnSpeed_);
    pathEdit_->setObjectName(QStringLiteral("memEdit"));
    pathEdit_->setGeometry(field.left, field.top, field.width, field.height);
    pathEdit_->setToolTip(QString::fromUtf8(field.hint));
    pathEdit_->setAccessibleName(QString::fromUtf8(AccessibleNames::DocumentName));
    // Qt's default document margin is 4 pixels; 1 leaves more of the field's fixed height to the
    // text.
    pathEdit_->document()->setDocumentMargin(1);
    BlackOnWhite(*pathEdit_);
}

void MainWindow::BuildFindBar() {
    findBar_->onEvent = [this](const char* source) {
        // Compares the characters, not the pointers. Typing in the find field is a Change event;
        // whatever else the bar reports is taken as a click on the named source.
        if (std::string_view(source) == bindings::FindField)
            events_->Change(source);
        else
            events_->Click(source);
    };
    findBar_->onSelect = [this](int row) { events_->Select(bindings::FindResults, row); };
    findBar_->isMenuShortcut = [this](const QKeyEvent& key) { return IsMenuShortcut(key); };
    findBar_->onLayout = [this] { AlignPanes(); };
    findFollow_.setSingleShot(true);
    // Each change restarts the timer, so a burst is answered once, 30 ms after its last change.
    // Changes at 0, 10 and 20 ms lead to one refresh at 50 ms.
    findFollow_.setInterval(30);
    connect(&findFollow_, &QTimer::timeout, this, [this] {
        if (shutDown_ || !findBar_->IsOpen())
            return;
        // A handler is still at work, perhaps behind a dialog's own event loop. The refresh waits
        // another 30 ms instead of running inside it.
        if (events_->Running()) {
            findFollow_.start();
            return;
        }
        events_->Change(bindings::FindPanel);
    });
    connect(noteEdit_->document(), &QTextDocument::contentsChanged, this, [this] {
        if (findBar_->IsOpen())
            findFollow_.start();
    });
    // The list is one more view of the outline: it hears of every change the
    // outline view hears of.
    TOutline& model = main_->Doc().olTree;
    // The capture copies the present handler before the assignment replaces it, so the outline
    // view is still told, and told first. Assigning OnChanged anew elsewhere would cut off the
    // find list.
    model.OnChanged = [this, view = model.OnChanged] {
        if (view)
            view();
        if (findBar_->IsOpen())
            findFollow_.start();
    };
}

void MainWindow::BuildToolBar() {
    for (const layout::ToolButton& entry : layout::ToolBar) {
        const QString name = QString::fromUtf8(entry.name);
        auto* button = MakeChild<QToolButton>(pnSpeed_);
        button->setObjectName(name);
        button->setGeometry(entry.left, layout::ToolButtonTop, entry.width,
                            layout::ToolButtonHeight);
        button->setIcon(pictures::ToolGlyph(name));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(QString::fromUtf8(entry.hint));
        // A button that shows only a picture is named by its hint.
        button->setAccessibleName(QString::fromUtf8(entry.hint));
        // A click leaves the focus where it was, so the command acts on the control the user was
        // working in.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // A button whose entry has no bound click handler is still shown, but it is left
        // unconnected and pressing it does nothing.
        if (const bindings::Binding* binding = bindings::Find(entry.name, bindings::Event::Click);
            binding && bindings::IsBound(*binding))
            connect(button, &QToolButton::clicked, this, [this, source = entry.name] {
                events_->Click(source);
                ChangedSoon();
            });
        buttons_.insert(name, button);
    }
}

void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    // Keeps the menu bar inside the window even on desktops that would move it to a bar of their
    // own.
    bar->setNativeMenuBar(false);
    // The captions are the program's own Japanese texts, all in the window's
    // font; looking for fallback fonts for them would only cost start-up time.
    QFont captions = font();
    captions.setStyleStrategy(QFont::NoFontMerging);
    bar->setFont(captions);
    for (const layout::Menu& entry : layout::Menus) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(entry.caption));
        menu->setObjectName(QString::fromUtf8(entry.name));
        menu->setFont(captions);
        // All menus share one item table, and each takes a run of it: first 5 and count 3 cover
        // items 5, 6 and 7.
        for (int i = entry.first; i < entry.first + entry.count; ++i) {
            const layout::MenuItem& item = layout::MenuItems[static_cast<std::size_t>(i)];
            QAction* action = QString::fromUtf8(item.caption) == QStringLiteral("-")
                                  ? menu->addSeparator()
                                  : menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromUtf8(item.name));
            if (*item.shortcut) {
                QList<QKeySequence> keys{
                    QKeySequence(QString::fromUtf8(item.shortcut), QKeySequence::PortableText)};
                // An alternate key is looked at only for an item that has a main shortcut.
                if (*item.alternate)
                    keys.append(
                        QKeySequence(QString::fromUtf8(item.alternate), QKeySequence::PortableText));
                action->setShortcuts(keys);
                action->setShortcutContext(Qt::WindowShortcut);
                // IsMenuShortcut searches this list. A shortcut missing from it could be swallowed
                // by the focused editor before its menu item sees it.
                shortcuts_.append(keys);
            }
            if (const bindings::Binding* binding =
                    bindings::Find(item.name, bindings::Event::Click);
                binding && bindings::IsBound(*binding))
                connect(action, &QAction::triggered, this, [this, source = item.name] {
                    events_->Click(source);
                    ChangedSoon();
                });
            actions_.insert(action->objectName(), action);
        }
        // The list is made as the menu opens, never at start-up: which documents
        // are still there is asked of their folders then, and a folder on a
        // share that does not answer must not hold up the window.
        if (std::string_view(entry.name) == "mmFile") {
            fileMenu_ = menu;
            connect(menu, &QMenu::aboutToShow, this, [this] { BuildRecentDocuments(); });
        }
    }
}

// Throws the old entries away and builds the list afresh, so numbers and the marks for missing
// documents match the settings and the disk at this moment.
void MainWindow::BuildRecentDocuments() {
    for (QAction* action : recentActions_)
        fileMenu_->removeAction(action);
    qDeleteAll(recentActions_);
    recentActions_.clear();
    QAction* exit = actions_.value(QStringLiteral("mnExit"));
    const std::vector<std::string> paths = RecentDocuments(settings_).Paths();
    // The list and its separator show only when there are documents to list.
    if (paths.empty()) {
        // Deleting an action also takes it out of the menu. The pointer is cleared so that the
        // next run with documents makes a new separator.
        delete recentSeparator_;
        recentSeparator_ = nullptr;
        return;
    }
    if (!recentSeparator_) {
        recentSeparator_ = MakeChild<QAction>(this);
        recentSeparator_->setSeparator(true);
        // The separator goes before Exit and each entry goes before the separator, which gives 1,
        // 2, 3, separator, Exit in the order of the paths.
        fileMenu_->insertAction(exit, recentSeparator_);
    }
    int number = 1;
    for (const std::string& path : paths) {
        const bool missing = !DocumentThere(files_, path);
        // The single & makes the number the access key, and an & in the path is doubled to show as
        // itself: "/a/b&c" as first entry becomes "&1 /a/b&&c". The path is filled in last, so a
        // "%1" within it is not taken for a place marker.
        QString caption = QStringLiteral("&%1 %2").arg(number).arg(
            QString::fromUtf8(path.c_str()).replace(u'&', QStringLiteral("&&")));
        if (missing)
            caption += QStringLiteral(" (見つかりません)");
        auto* action = MakeChild<QAction>(this);
        action->setText(caption);
        action->setObjectName(QStringLiteral("recent%1").arg(number));
        // The path is captured by value, because the list it comes from ends with this method.
        connect(action, &QAction::triggered, this, [this, path] {
            OpenRecent(path);
            ChangedSoon();
        });
        fileMenu_->insertAction(recentSeparator_, action);
        recentActions_.append(action);
        ++number;
    }
}

// Looks for the document again, since it may have gone after the menu was built. If it is missing,
// the user may drop it from the list; if it is there, it is opened the same way as a command line
// argument.
void MainWindow::OpenRecent(const std::string& basePath) {
    if (!DocumentThere(files_, basePath)) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("警告"),
                        QStringLiteral("文書 %1 は見つかりません。一覧から外しますか?")
                            .arg(QString::fromStdString(basePath)),
                        QMessageBox::NoButton, this);
        QPushButton* yes = box.addButton(QString::fromUtf8(QtMessageDialog::YesCaption),
                                         QMessageBox::YesRole);
        QPushButton* no = box.addButton(QString::fromUtf8(QtMessageDialog::NoCaption),
                                        QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        if (box.clickedButton() == yes)
            RecentDocuments(settings_).Forget(basePath);
        BuildRecentDocuments();
        return;
    }
    RunGuarded(failures_, [this, &basePath] { main_->OpenFromCommandLine(basePath); });
}

void MainWindow::DocumentNamed(const std::string& basePath) {
    // Take returning true means that another window has the document. This is only announced, and
    // the document stays open here as well.
    if (claim_ && claim_->Take(basePath))
        Notice().Say(QStringLiteral("この文書は別のウィンドウでも開かれています。"
                                            "両方で変更すると、後から保存する方が確認を求められます。"));
    if (keeper_)
        keeper_->Changed();
}

void MainWindow::ChangedSoon() {
    if (!keeper_)
        return;
    // A zero timer fires after the current event has been handled, so the keeper looks at the text
    // and path as the key or click left them. A document that is unnamed by then has its claim
    // given up.
    QTimer::singleShot(0, this, [this] {
        if (claim_ && path_->Text() == TMain::NewFileName)
            claim_->Release();
        keeper_->Changed();
    });
}

RecoveryState MainWindow::TakeRecoveryState() {
    RecoveryState state = main_->TakeRecoveryState();
    const QTextCursor cursor = noteEdit_->textCursor();
    state.editorText = noteEdit_->toPlainText().toStdString();
    // Saves anchor and signed length, so the direction of the selection survives. An anchor at 10
    // with the cursor at 4 is stored as 10 and -6.
    state.selStart = cursor.anchor();
    state.selLength = cursor.position() - cursor.anchor();
    return state;
}

bool MainWindow::Restore(const RecoveryState& state) {
    // RunGuarded reports a failure and returns normally, so this flag, set after the last step, is
    // what tells success. On failure the editor is left alone and the caller gets false.
    bool restored = false;
    RunGuarded(failures_, [&] {
        main_->RestoreRecoveryState(state);
        restored = true;
    });
    if (!restored)
        return false;
    // The saved editor text is put back only when it was marked as pending; otherwise the editor
    // keeps what main_ loaded. Setting the text clears the modified flag, so it is set again to
    // keep the text counted as unsaved.
    if (state.editorPending) {
        noteEdit_->setPlainText(QString::fromStdString(state.editorText));
        noteEdit_->document()->setModified(true);
    }
    QTextCursor cursor = noteEdit_->textCursor();
    // characterCount includes the closing paragraph mark, so an empty note has length 0. Both ends
    // are clamped to this: with 20 characters, a saved position of 30 becomes 20.
    const int length = noteEdit_->document()->characterCount() - 1;
    cursor.setPosition(std::clamp(state.selStart, 0, length));
    cursor.setPosition(std::clamp(state.selStart + state.selLength, 0, length),
                       QTextCursor::KeepAnchor);
    noteEdit_->setTextCursor(cursor);
    if (keeper_)
        keeper_->WriteNow();
    return true;
}

void MainWindow::EndWithoutQuestion() {
    // With nothing unsaved, the window ends as a clean close does.
    if (keeper_ && keeper_->WriteNow())
        keepRecovery_ = true;
    Shutdown();
}

void MainWindow::KeepWindowSettings() {
    const QByteArray geometry = saveGeometry();
    settings_.SetValue("window/geometry", geometry.toStdString());
    settings_.SetValue("window/paneWidth", std::to_string(outlineWidth_));
}

// Works upwards from the bottom edge. If the client area is 400 high, the find bar 30, its list
// 100 and the tool bar 40, foot falls to 270 and the panes get 230. Heights and widths are held at
// zero or more, for a window smaller than its parts.
void MainWindow::AlignPanes() {
    const int width = client_->width();
    const int height = client_->height();
    // The find bar and its list take the foot of the window while they show.
    int foot = height;
    if (findBar_ && findBar_->IsOpen()) {
        foot -= FindBar::BarHeight();
        findBar_->setGeometry(0, foot, width, FindBar::BarHeight());
        if (findBar_->ResultsVisible()) {
            // The list gets no more than the room between the tool bar and the find bar, and none
            // if the two meet.
            const int list = std::min(FindBar::ResultsHeight(height),
                                      std::max(0, foot - layout::SpeedHeight));
            foot -= list;
            findBar_->Results().setGeometry(0, foot, width, list);
        }
    }
    const int below = std::max(0, foot - layout::SpeedHeight);
    pnSpeed_->setGeometry(0, 0, width, layout::SpeedHeight);
    pnOutline_->setGeometry(0, layout::SpeedHeight, outlineWidth_, below);
    pnMemo_->setGeometry(outlineWidth_, layout::SpeedHeight, std::max(0, width - outlineWidth_),
                         below);
}

void MainWindow::SetOutlineWidth(int width) {
    outlineWidth_ = width;
    AlignPanes();
}

// An unknown name gives nullptr; the lookup adds nothing to the table.
QToolButton* MainWindow::ToolButton(const QString& name) const {
    return buttons_.value(name);
}

QAction* MainWindow::MenuAction(const QString& name) const {
    return actions_.value(name);
}

void MainWindow::ShowFirst() {
    // Creates the native window before it is shown, so that windowHandle() exists when the
    // geometry is restored or worked out.
    create();
    const std::optional<std::string> geometry = settings_.Value("window/geometry");
    if (geometry && restoreGeometry(QByteArray::fromStdString(*geometry)))
        framePlaced_ = true;
    else
        PlaceFirst();
    show();
    noteEdit_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::PlaceFirst() {
    // The outer size includes the frame. A window manager tells the frame's size
    // only once it has framed the window; without one there is no frame.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // With no margins known yet the flag stays false, and event() calls this method again once the
    // frame has appeared.
    if (!frame.isNull())
        framePlaced_ = true;
    const QSize outer(layout::WindowWidth, layout::WindowHeight);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect place =
        FirstGeometry(screen ? screen->availableGeometry() : QRect(QPoint(), outer), outer);
    // Set through the client area, which window managers take as it is: the
    // frame's top-left lands on the position, so the title bar is on the screen.
    setGeometry(place.marginsRemoved(frame));
}

bool MainWindow::event(QEvent* event) {
    // The frame is known by the time the framed window first paints or activates.
    if (!framePlaced_ && isVisible() && windowHandle() && !windowHandle()->frameMargins().isNull())
        PlaceFirst();
    return QMainWindow::event(event);
}

void MainWindow::Shutdown() {
    if (shutDown_)
        return;
    // Set before the work starts, so a close event that arrives during it is accepted without a
    // question and a nested call returns at once.
    shutDown_ = true;
    // Must come before hide(), as a window that was never shown or is already hidden does not
    // overwrite the stored geometry.
    if (isVisible())
        KeepWindowSettings();
    if (keeper_)
        keeper_->Stop();
    findFollow_.stop();
    hide();
    events_->Destroy();
    // After an ordinary end the recovery file is no longer wanted. With keepRecovery_ set, it is
    // neither discarded nor released here, so that the work can be restored.
    if (keeper_ && !keepRecovery_) {
        keeper_->Discard();
        store_->Release();
    }
    if (claim_)
        claim_->Release();
}

bool MainWindow::QueryClose() {
    // The query may put up a dialog with its own event loop, in which a second close request can
    // arrive. That one is refused while the first is still being answered.
    if (querying_)
        return false;
    querying_ = true;
    const bool allowed = events_->CloseQuery();
    querying_ = false;
    return allowed;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Every close (the close box, Alt+F4, Exit, the session's end) asks the close
    // query first; once the window is shut down there is nothing left to ask, and
    // once the session's own question allowed its end, the quit that ends the
    // program asks nothing more.
    event->setAccepted(shutDown_ || sessionEnding_ || QueryClose());
}

bool MainWindow::AllowSessionEnd() {
    sessionEnding_ = QueryClose();
    // Should the session go on after all (another program refused to end), the
    // user's next key or click makes the close query ask again.
    if (sessionEnding_)
        qApp->installEventFilter(&userInput_);
    return sessionEnding_;
}

// Watches the whole application from AllowSessionEnd until the first key or mouse press, then
// withdraws the permission and removes itself. It returns false, so that key or click still has
// its usual effect.
bool MainWindow::UserInput::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
        window_.sessionEnding_ = false;
        qApp->removeEventFilter(this);
    }
    return false;
}

void MainWindow::CommitData(QSessionManager& manager) {
    // Without the session manager's leave to interact no question can be asked.
    if (!manager.allowsInteraction()) {
        // The unsaved work goes to the recovery file instead, and the flag keeps that file through
        // the Shutdown that follows.
        if (keeper_ && keeper_->WriteNow())
            keepRecovery_ = true;
        return;
    }
    if (!AllowSessionEnd())
        manager.cancel();
    // Gives the right to interact back to the session manager after either answer, so that other
    // programs can ask their questions.
    manager.release();
}

bool MainWindow::IsMenuShortcut(const QKeyEvent& key) const {
    const QKeySequence pressed(
        QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    return std::any_of(shortcuts_.begin(), shortcuts_.end(), [&](const QKeySequence& keys) {
        return keys.matches(pressed) == QKeySequence::ExactMatch;
    });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Tab types a tab in the note, so Ctrl+Tab and Ctrl+Shift+Tab move the focus
    // on from any of the three controls, as they do in Qt's other text editors.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            key->modifiers().testFlag(Qt::ControlModifier)) {
            // True moves the focus forward. Shift+Tab may arrive as Backtab or as Tab with the
            // Shift flag, and both give false, which moves it back.
            focusNextPrevChild(key->key() == Qt::Key_Tab &&
                               !key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    // The menu shortcuts are matched before the focused control sees the key: the
    // editors would otherwise claim Ctrl+A, C, X, V, Z, Y and Del for themselves.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        // Reported for any key press, menu shortcut or not; the check itself waits until the key
        // has been handled.
        if (event->type() == QEvent::KeyPress)
            ChangedSoon();
        if (IsMenuShortcut(*static_cast<QKeyEvent*>(event))) {
            // Ignoring the override tells Qt that no widget claims the key, so its shortcut
            // handling runs the menu item. Returning true keeps the event from the editor, which
            // would accept it.
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease)
        ChangedSoon();
    return QMainWindow::eventFilter(watched, event);
}

} // namespace moriso
