#pragma once
// TMain: the main window's logic. It holds one document and the window's
// components, and its methods are the commands. TMain reaches its components
// only through platform types and interfaces, so every command runs the same in
// the real window and over the in-memory parts of the tests. The binding table
// (app/bindings.h) binds the window's events to these methods. The methods are
// grouped below by subsystem, each named for its file app/NAME.cpp; the header
// app/NAME.h of a subsystem with handlers holds its group of the binding table.

#include "app/undo_history.h"
#include "document/document.h"
#include "files/recovery_file.h"
#include "files/set_stamps.h"
#include "document/find.h"
#include "platform/find_bar.h"
#include "platform/file_system.h"
#include "platform/interfaces.h"
#include "platform/memo.h"
#include "platform/settings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moriso {

namespace bindings {
enum class PointerButton;
}
struct SetReadReport;

// The components a front end hands to TMain. They must outlive it.
struct TMainComponents {
    TMemo& moNote;
    IPathField& memEdit;
    IFileDialog& dlOpen;
    IFileDialog& dlSave;
    IMessageDialog& messages;
    IBeep& beep;
    IScreenCursor& cursor;
    IFailureDisplay& failures;
    IHelp& help;
    IMainWindow& window;
    IPanel& pnOutline;
    IForm& AboutBox;
    // Where the document's files are read and written.
    IFileSystem& files;
    // What is remembered between runs: recent documents, each document's view.
    ISettings& settings;
    IFindBar& findBar;
};

// One row of find's results list: the code page 932 texts it shows.
struct FindRow {
    std::string caption; // the heading's caption
    std::string path;    // the captions of its parents, from the top level, joined by " > "
    int line = 0;        // the line's number in the note, 1 for the first; 0 for the caption
    std::string text;    // the line (or the caption)
};

// The components are TMain's own fields under their given names (moNote,
// memEdit, ...), declared once in TMainComponents and private to TMain.
class TMain : private TMainComponents {
public:
    static constexpr const char* Caption = "Moriso倶楽部アプリケーション Ver2.0";
    static constexpr const char* ApplicationTitle = "【Moriso倶楽部】アプリケーション ver2.0";
    static constexpr const char* NewFileName = "NewFile";
    // A bare name: the help viewer decides where to find it.
    static constexpr const char* HelpFileName = "Moriso_AP.hlp";
    // The document format holds at most this many headings.
    static constexpr std::int32_t MaxHeadings = 32767;

    // Takes the components; runs nothing. The front end calls FormCreate once it is
    // ready to receive events, and FormDestroy before the components go.
    explicit TMain(const TMainComponents& components);
    ~TMain();
    TMain(const TMain&) = delete;
    TMain& operator=(const TMain&) = delete;

    // The document shown: its outline is the model a view draws as olTree. The
    // same object for TMain's whole life; loading replaces its contents.
    Document& Doc() { return doc_; }
    const Document& Doc() const { return doc_; }

    // The window's state, as the handlers keep it. Each is 0 or 1.
    // DocModified: the document has changes its files do not hold yet.
    std::int16_t DocModified() const { return docModified_; }
    // Dragging: a press in the splitter zone of pnOutline has not been released.
    std::int16_t Dragging() const { return dragging_; }
    // SuppressTreeClick: the program is selecting a heading itself, and the
    // outline's OnClick must not load a note over the editor being prepared.
    std::int16_t SuppressTreeClick() const { return suppressTreeClick_; }

    // A change to the document that its files do not hold yet.
    void MarkModified() { docModified_ = 1; }
    // The document and its files agree: after a save, a load or a new document.
    void MarkUnmodified() { docModified_ = 0; }
    // Runs `steps` with SuppressTreeClick set, and clears it however they end.
    template <class Steps> void WithTreeClickSuppressed(Steps&& steps);

    // Start-up, shutdown and Exit (main_form).
    void FormCreate();
    void FormDestroy();
    void mnExitClick();
    // The close query (document_commands): whether the window may close.
    // CanClose comes in true and the query may set it false; every way of closing
    // the window runs it first. A save that fails leaves CanClose false, so a
    // caller that catches the failure keeps the window open as well.
    void FormCloseQuery(bool& CanClose);

    // The pane splitter (splitter). X is relative to pnOutline's left edge and
    // may lie outside it while the panel holds the pointer capture.
    void pnOutlineMouseDown(bindings::PointerButton Button, int X);
    void pnOutlineMouseMove(int X);
    void pnOutlineMouseUp(bindings::PointerButton Button, int X);
    // The splitter from the keyboard: the arrow keys move pnOutline's edge by the
    // rule of a drag, until Enter keeps the width or Escape puts it back.
    void mnPaneEdgeClick();

    // Help (help) and the About box (about_box).
    void spHelpClick();
    void KH1Click();
    void K1Click();

    // The note store and node ranges (note_store).
    void FocusNote();
    void StartNewDocument();
    void ClearDocument();
    void CommitNote(std::int32_t index);
    void ShowNote();
    void olTreeEnter();
    void olTreeClick();
    // A keyboard move of the selection: shows the note and leaves the focus in the
    // outline, so that the keyboard can go on browsing.
    void olTreeKeyMove();
    // What an input method is still composing in moNote goes into the note it
    // was typed in (TMemo::CommitComposition); every command runs this first.
    void CommitComposition();

    // Outline editing commands (outline_commands).
    void mnInsNodeClick();
    void mnAddNodeClick();
    void mnDelClick();
    void mnLevelDownClick();
    // Level left, Move up and Move down: the selected heading with its subtree
    // becomes its parent's next sibling, or changes places with its previous or
    // next sibling. Refused with a beep at the top level, without such a sibling.
    void mnLevelUpClick();
    void mnMoveUpClick();
    void mnMoveDownClick();
    // Heading `heading` dropped on `zone` of heading `target` (see
    // TOutline::DropPlace): a refused drop, and one that would leave the heading
    // where it is, change nothing.
    void olTreeDrop(std::int32_t heading, std::int32_t target, DropZone zone);
    void mnCutClick();
    void mnCopyClick();
    void mnPasteClick();
    void mnSplitClick();
    void mnAddClick();

    // Undo and redo (undo_commands). Both beep when there is nothing to take
    // back or make again; one that would take the document past its limits is
    // refused with a message and changes nothing.
    void mnUndoClick();
    void mnRedoClick();
    // The editor's safe point: the caret moved without typing, or typing paused.
    // It ends a run of typing, which becomes one undo step.
    void moNoteIdle();

    // How a command joins the undo history: BeginStep ends a run of typing and
    // notes the view; the command records what it changes with Record; EndStep
    // makes those items one step (none: no step) and notes the view after.
    // RunStep does all three around `body`, also when it fails: what a failed
    // command changed stays undoable, and a failed command's changes to the
    // editor that it did not record are left to the run of typing that follows.
    void BeginStep();
    void Record(std::unique_ptr<UndoItem> item);
    void EndStep(bool failed = false);
    template <class Body> void RunStep(Body body);
    // The selected heading's note as a commit would store it now, and its caption
    // as a save would write it.
    std::vector<std::string> EditorLines() const;
    std::string PendingCaption();
    // Heading `index`'s subtree as a save would write it now: the editor's text
    // for the selected heading when it has uncommitted edits.
    SubtreeCopy CopyAsSaved(std::int32_t index);

    const UndoHistory& History() const { return history_; }
    // Steps that undo can take back now, an unfinished run of typing counted as
    // the step it will become. Changes nothing.
    std::size_t UndoableSteps();
    // The three files SaveDocument would write now, without changing anything:
    // no commit, no compaction, no end to a run of typing.
    struct SavedFiles {
        std::string outline, lines, ranges;
        bool operator==(const SavedFiles&) const = default;
    };
    SavedFiles FilesAsSaved();

    // The document file set (document_files).
    void SaveDocument(const std::string& basePath);
    void LoadDocument(const std::string& basePath);

    // The document commands (document_commands).
    void mnNewClick();
    void mnOpenClick();
    void mnSaveClick();
    void mnSaveAsClick();
    void ResetToNewDocument();
    // `moriso PATH`: opens the document named by a base path or by any of its
    // three files, as Open does once its dialog has named the file.
    void OpenFromCommandLine(const std::string& argument);

    // Recovery, the check of the set before Save, and what is remembered of the
    // documents (recovery).
    // Whether the window holds anything its files do not: a change of the
    // document, or text typed in the editor and not yet committed.
    bool HasUnsavedWork() const;
    // The unsaved state as a recovery file keeps it, taken without changing
    // anything (the editor is not committed). The editor's text and selection are
    // the front end's to add: it holds them as typed.
    RecoveryState TakeRecoveryState();
    // Puts a recovered state in the window in place of the document: its name,
    // its headings and notes, the expanded and selected headings, the selected
    // heading's note in the editor. The document stays modified, and Save checks
    // the set against the stamps the state carries. A state whose set does not
    // read back raises as a load does and leaves the window as it was.
    void RestoreRecoveryState(const RecoveryState& state);
    // Called with the base path whenever the window takes a named document: a
    // load, a save, a restore. The front end tells other windows of it.
    std::function<void(const std::string& basePath)> onDocumentNamed;
    // Find across all notes (find). The menu items and their keys:
    void mnFindClick();     // opens the find bar, the focus in its field
    void mnFindNextClick(); // the next match after the caret, wrapping at the end
    void mnFindPrevClick(); // the match before the caret, wrapping at the start
    // The bar: the pattern or the kana option changed (search as typed, from the
    // start of the note's selection); Escape or its close button; its results
    // list shown or hidden; a row of the list clicked or stepped to.
    void edFindChange();
    void spFindCloseClick();
    void spFindListClick();
    void lvFindResultsSelect(int row);
    // The document changed while the bar shows: the count and the list follow;
    // the selection, the note and the focus stay as they are.
    void pnFindChange();
    // What the bar shows: every match in outline order, the current one (-1 for
    // none), and the list's row `row` (an empty row for a match the document no
    // longer has).
    int FindMatchCount() const { return static_cast<int>(search_.Matches().size()); }
    int FindCurrent() const { return findCurrent_; }
    FindRow FindRowAt(int row);

private:
    // The note store's steps (note_store). Refuses with ELimitError "文書の行数が
    // 上限 16,368 行を超えるため追加できません…" a note of `lines` store lines in
    // the selected heading that the store cannot hold beside the other headings'
    // notes. Commands that add text call it before they change anything.
    void RefuseUnlessNoteFits(long long lines);
    // LoadDocument's two halves (document_files). The first reads the set under
    // `basePath` into `loaded`, a fresh document, and changes nothing in the
    // window; the second puts what it read in the window's place and tells the
    // user, in the note's notice, which headings hold lines the files had longer
    // than a line can be.
    // The first returns the set's stamps as they were when it was read: a
    // question between the two must not let another program's save in
    // between pass for the set shown.
    SetStamps ReadDocumentAside(const std::string& basePath, Document& loaded,
                                SetReadReport& report);
    void ShowLoadedDocument(const std::string& basePath, Document& loaded,
                            const SetReadReport& report, const SetStamps& stamps);
    // Find's steps (find).
    // Searches the document, the editor's uncommitted text included.
    void RunFind();
    // RunFind, the current match kept where the document still has it.
    void RefindKeepingCurrent();
    // The match to go to from the note's selection: forward (or back) in the
    // selected heading, then the headings after it (before it), wrapping.
    // `fromStart`: a match at the selection's start counts (search as typed).
    int FindFromCaret(bool forward, bool fromStart);
    // Selects match `index`'s heading as a click does (the editor's text is
    // committed, collapsed parents are expanded) and the match in the note.
    void GoToMatch(int index);
    void ShowFindCount();
    // The byte offset in the editor's text of `byte` in its line `line`.
    int EditorOffset(int line, std::size_t byte) const;

    // The document commands' steps (document_commands).
    bool Unnamed() const;
    bool SaveAs();
    bool Save();
    bool New(bool* saved = nullptr);
    void CommitAndFocus();
    bool CommitBeforeQuestion();
    void OpenSet(const std::string& base);
    // The outline commands' steps (outline_commands).
    bool RefusedAtHeadingLimit();
    template <class Steps> void WithEditorRestored(Steps steps);
    // The recovery subsystem's steps (recovery).
    void TakeStamps(const std::string& basePath);
    void ForgetStamps();
    bool MayWriteOver(const std::string& basePath);
    void CheckSetUnderLock(const std::string& basePath);
    void Remember(const std::string& basePath);
    void KeepView();
    void ApplyView(const std::vector<std::int32_t>& expanded, std::int32_t selected);
    // Moves heading `index` with its subtree to `place` as one undo step, after
    // committing the editor; afterwards it is selected and shown (its new parent
    // expanded), its note is in the editor and the editor has the focus.
    void MoveHeading(std::int32_t index, OutlinePlace place);
    void Split();
    void AddText();
    // The note store's steps (note_store).
    void ShowNoteOf(bool keepCaption);
    // Undo's steps (undo_commands).
    // The selection as undo keeps it: in places of the note as the store holds it.
    UndoView CurrentView();
    UndoView ViewOf(int selStart, int selLength);
    void ShowView(const UndoView& view);
    void ApplyStep(bool undo);
    // Ends a run of typing: what the editor's text changed since the last safe
    // point becomes one step.
    void EndTypingRun();
    // The editor's state as the next run of typing starts from it.
    void ResetTypingBase();
    const std::vector<std::string>& BaseLines();
    void NewHistory();

    Document doc_;
    std::int16_t dragging_ = 0;
    std::int16_t suppressTreeClick_ = 0;
    std::int16_t docModified_ = 0;
    // The set on disk when this document was last read or written under
    // stampsBase_ (empty for a document with no set yet).
    std::string stampsBase_;
    SetStamps stamps_{};
    // What Save may find on disk under the set's lock: the stamps above, or the
    // set as it stood when the user answered はい to writing over it. Set by
    // MayWriteOver for `approvedBase_`, used by the next SaveDocument there.
    std::string approvedBase_;
    SetStamps approved_{};
    DocumentSearch search_;
    int findCurrent_ = -1;
    // Where GoToMatch left the editor's selection: while it is still there, the
    // next step goes on from that match.
    struct Shown {
        std::int32_t item = 0;
        int selStart = -1;
        int selLength = 0;
    } findShown_;
    // The editor still shows lines longer than a stored line, which the last
    // commit stored split, so its lines are not the store's: find then searches
    // the editor's text, whose lines are the ones it selects in.
    bool editorLinesUnsplit_ = false;
    // Whether the editor held a line longer than a stored line at edit count
    // longLinesAt_ (see ViewOf).
    std::uint64_t longLinesAt_ = UINT64_MAX;
    bool longLines_ = false;
    UndoHistory history_;
    std::optional<UndoStep> step_;
    // Inside a command's step, or inside undo or redo: changes are not typing.
    bool inStep_ = false;
    // The note as the run starts from it: `lines`, or while `stored` the lines
    // of `item` in the store, which the editor showed unmodified then (read only
    // once a run needs them, so that showing a note copies it no further).
    struct TypingBase {
        std::uint64_t edits = 0;
        std::int32_t item = 0;
        bool stored = false;
        std::vector<std::string> lines;
        std::string caption;
        int selStart = 0;
        int selLength = 0;
    } base_;
};

template <class Steps> void TMain::WithTreeClickSuppressed(Steps&& steps) {
    suppressTreeClick_ = 1;
    try {
        steps();
    } catch (...) {
        suppressTreeClick_ = 0;
        throw;
    }
    suppressTreeClick_ = 0;
}

template <class Body> void TMain::RunStep(Body body) {
    BeginStep();
    try {
        body();
    } catch (...) {
        EndStep(true);
        throw;
    }
    EndStep();
}

} // namespace moriso
