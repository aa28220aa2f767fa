#pragma once
// The note store: the outline's entries of the binding table.

#include "app/event_binding.h"
#include "app/main.h"

#include <array>

namespace moriso::bindings {

inline constexpr std::array<Binding, 5> NoteStoreBindings{{
    {Tree, Event::Enter, &TMain::olTreeEnter},
    // A press or key that selects while the outline has the focus commits the
    // editor as the enter does: menu commands such as Paste change the note without
    // the editor having the focus, and the click that follows loads another note.
    {Tree, Event::Selecting, &TMain::olTreeEnter},
    {Tree, Event::Click, &TMain::olTreeClick},
    // Keyboard moves show the note and leave the focus in the outline for browsing;
    // Return, Tab and typed characters go on to the note.
    {Tree, Event::KeyMove, &TMain::olTreeKeyMove},
    {Tree, Event::Leave, &TMain::FocusNote},
}};

} // namespace moriso::bindings
