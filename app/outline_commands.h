#pragma once
// The outline editing commands: their entries of the binding table.

#include "app/event_binding.h"
#include "app/main.h"

#include <array>

namespace moriso::bindings {

inline constexpr std::array<Binding, 20> OutlineCommandBindings{{
    {"mnAdd", Event::Click, &TMain::mnAddClick},
    {"mnInsNode", Event::Click, &TMain::mnInsNodeClick},
    {"mnAddNode", Event::Click, &TMain::mnAddNodeClick},
    {"mnDel", Event::Click, &TMain::mnDelClick},
    {"mnCut", Event::Click, &TMain::mnCutClick},
    {"mnCopy", Event::Click, &TMain::mnCopyClick},
    {"mnPaste", Event::Click, &TMain::mnPasteClick},
    {"mnSplit", Event::Click, &TMain::mnSplitClick},
    {"mnLevelDown", Event::Click, &TMain::mnLevelDownClick},
    {"mnLevelUp", Event::Click, &TMain::mnLevelUpClick},
    {"mnMoveUp", Event::Click, &TMain::mnMoveUpClick},
    {"mnMoveDown", Event::Click, &TMain::mnMoveDownClick},
    {Tree, Event::Drop, &TMain::olTreeDrop},
    {"spInsNode", Event::Click, &TMain::mnInsNodeClick},
    {"spAddNode", Event::Click, &TMain::mnAddNodeClick},
    {"spCut", Event::Click, &TMain::mnCutClick},
    {"spCopy", Event::Click, &TMain::mnCopyClick},
    {"spPaste", Event::Click, &TMain::mnPasteClick},
    {"spSplit", Event::Click, &TMain::mnSplitClick},
    {"spLevelDown", Event::Click, &TMain::mnLevelDownClick},
}};

} // namespace moriso::bindings
