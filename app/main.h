#pragma once
// TMain: the main window's logic. It holds one document and the window's
// components, and its methods are the commands, a file per subsystem:
// main_form.cpp (start-up, shutdown, Exit), splitter.cpp (the pane splitter),
// help.cpp and about_box.cpp (help and the About box), note_store.cpp (the note
// store and node ranges), outline_commands.cpp (outline editing),
// document_files.cpp (the document file set), document_commands.cpp (New, Open,
// Save, Save As and the close query). TMain reaches its components only through platform types
// and interfaces, so every command runs the same in the real window and over
// the in-memory parts of the tests. app/bindings.h binds the window's events to
// these methods.

#include "document/document.h"
#include "platform/interfaces.h"
#include "platform/memo.h"

#include <cstdint>
#include <string>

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
};

class TMain {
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

    // Components.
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

    // Window state.
    std::int16_t Dragging = 0;
    std::int16_t SuppressTreeClick = 0;
    std::int16_t DocModified = 0;

    // Start-up, shutdown and Exit (app/main_form.cpp).
    void FormCreate();
    void FormDestroy();
    void mnExitClick();
    // The close query (app/document_commands.cpp): whether the window may close.
    // CanClose comes in true and the query may set it false; every way of closing
    // the window runs it first. A save that fails leaves CanClose false, so a
    // caller that catches the failure keeps the window open as well.
    void FormCloseQuery(bool& CanClose);

    // The pane splitter (app/splitter.cpp). X is relative to pnOutline's left edge
    // and may lie outside it while the panel holds the pointer capture.
    void pnOutlineMouseDown(bindings::PointerButton Button, int X);
    void pnOutlineMouseMove(int X);
    void pnOutlineMouseUp(bindings::PointerButton Button, int X);

    // Help (app/help.cpp) and the About box (app/about_box.cpp).
    void spHelpClick();
    void KH1Click();
    void K1Click();

    // The note store and node ranges (app/note_store.cpp).
    void FocusNote();
    void StartNewDocument();
    void ClearDocument();
    void CommitNote(std::int32_t index);
    // Refuses with ELimitError "文書の行数が上限 16,368 行を超えるため追加できません…"
    // a note of `lines` store lines in the selected heading that the store cannot
    // hold beside the other headings' notes. Commands that add text call it
    // before they change anything.
    void RefuseUnlessNoteFits(long long lines);
    void ShowNote();
    void olTreeEnter();
    void olTreeClick();

    // Outline editing commands (app/outline_commands.cpp).
    void mnInsNodeClick();
    void mnAddNodeClick();
    void mnDelClick();
    void mnLevelDownClick();
    void mnCutClick();
    void mnCopyClick();
    void mnPasteClick();
    void mnSplitClick();
    void mnAddClick();

    // The document file set (app/document_files.cpp).
    void SaveDocument(const std::string& basePath);
    void LoadDocument(const std::string& basePath);
    // LoadDocument's two halves. The first reads the set under `basePath` into
    // `loaded`, a fresh document, and changes nothing in the window; the second
    // puts what it read in the window's place and tells the user, in the note's
    // notice, which headings hold lines the files had longer than a line can be.
    void ReadDocumentAside(const std::string& basePath, Document& loaded, SetReadReport& report);
    void ShowLoadedDocument(const std::string& basePath, Document& loaded,
                            const SetReadReport& report);

    // The document commands (app/document_commands.cpp).
    void mnNewClick();
    void mnOpenClick();
    void mnSaveClick();
    void mnSaveAsClick();
    void ResetToNewDocument();
    // `moriso PATH`: opens the document named by a base path or by any of its
    // three files, as Open does once its dialog has named the file.
    void OpenFromCommandLine(const std::string& argument);

private:
    Document doc_;
};

} // namespace moriso
