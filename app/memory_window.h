#pragma once
// MemoryWindow: the program without a toolkit. It owns one in-memory part for
// each component TMain needs and a TMain over them, wired as the real window
// wires them: its events reach TMain through the binding table (`events`),
// moving the focus to the outline fires its OnEnter, and Close runs the close
// query; the window and the outline pane have the stored layout's sizes.
// Construction runs FormCreate, destruction FormDestroy. Tests, benchmarks and
// the fuzz targets run the window's own code through it; the document's files
// are read and written through the file system it is given.

#include "app/about_box.h"
#include "app/main.h"
#include "app/window_events.h"
#include "platform/memory_env.h"
#include "platform/memory_memo.h"
#include "platform/settings.h"

namespace moriso {

class MemoryWindow {
public:
    explicit MemoryWindow(IFileSystem& files);
    ~MemoryWindow();
    MemoryWindow(const MemoryWindow&) = delete;
    MemoryWindow& operator=(const MemoryWindow&) = delete;

    // Components, in the order they are built; `events` is built last and goes first.
    MemoryFocus focus;
    MemoryClipboard clipboard;
    MemoryMemo note{clipboard, focus, MemoryFocus::Control::Note};
    MemoryPathField path;
    MemoryFileDialog openDialog;
    MemoryFileDialog saveDialog;
    MemoryMessageDialog messages;
    MemoryBeep beep;
    MemoryScreenCursor cursor;
    MemoryFailureDisplay failures;
    MemoryHelp help;
    MemoryMainWindow window;
    MemoryPanel outlinePanel;
    MemoryForm aboutForm;
    MemorySettings settings;
    TAboutBox aboutBox{aboutForm};
    MemoryFindBar findBar{focus};
    TMain main;
    WindowEvents events{main, failures};
};

} // namespace moriso
