#pragma once
// Find across all notes: its entries of the binding table. Return and
// Shift+Return in the bar's field are its next and previous buttons, Escape its
// close button.

#include "app/event_binding.h"
#include "app/main.h"

#include <array>

namespace moriso::bindings {

inline constexpr std::array<Binding, 11> FindBindings{{
    {"mnFind", Event::Click, &TMain::mnFindClick},
    {"mnFindNext", Event::Click, &TMain::mnFindNextClick},
    {"mnFindPrev", Event::Click, &TMain::mnFindPrevClick},
    {FindPanel, Event::Change, &TMain::pnFindChange},
    {FindField, Event::Change, &TMain::edFindChange},
    {FindKana, Event::Click, &TMain::edFindChange},
    {FindNext, Event::Click, &TMain::mnFindNextClick},
    {FindPrev, Event::Click, &TMain::mnFindPrevClick},
    {FindList, Event::Click, &TMain::spFindListClick},
    {FindClose, Event::Click, &TMain::spFindCloseClick},
    {FindResults, Event::Select, &TMain::lvFindResultsSelect},
}};

} // namespace moriso::bindings
