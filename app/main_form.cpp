#include "app/main.h"

namespace moriso {

TMain::TMain(const TMainComponents& components)
    : TMainComponents(components), doc_(&components.failures) {}

TMain::~TMain() {
    // FormDestroy normally ran and left no heading; the outline releases what a
    // skipped or failed shutdown left. No view or handler hears of it any more.
    TOutline& tree = doc_.olTree;
    tree.OnChanged = nullptr;
    tree.OnClick = nullptr;
    tree.OnEnter = nullptr;
    tree.OnSelecting = nullptr;
}

void TMain::FormCreate() {
    doc_.NoteStore = std::make_unique<TStringList>();
    StartNewDocument();
    NewHistory();
}

void TMain::FormDestroy() {
    ClearDocument();
    doc_.NoteStore.reset();
}

void TMain::mnExitClick() {
    help.HelpCommand(IHelp::HELP_QUIT, 0);
    window.Close();
}

} // namespace moriso
