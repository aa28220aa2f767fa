#include "app/memory_window.h"

#include "app/layout.h"

namespace moriso {

MemoryWindow::MemoryWindow(IFileSystem& files)
    : main(TMainComponents{note, path, openDialog, saveDialog, messages, beep, cursor, failures,
                           help, window, outlinePanel, aboutForm, files, settings, findBar}) {
    window.width = layout::WindowWidth;
    outlinePanel.SetWidth(layout::OutlineWidth);
    focus.onTreeEnter = [this] { main.Doc().olTree.Enter(); };
    window.closeQuery = [this] { return events.CloseQuery(); };
    events.Create();
}

MemoryWindow::~MemoryWindow() {
    events.Destroy();
    focus.onTreeEnter = nullptr;
    window.closeQuery = nullptr;
}

} // namespace moriso
