#pragma once
// The binding table: every event of the main window and of the About box, and
// the handler it reaches. Both the Qt window and the in-memory window route their
// events through it (app/window_events.h), so the two cannot bind an event
// differently. The table is made of one group a subsystem: the group is declared
// in the subsystem's header app/NAME.h and its handlers are defined in
// app/NAME.cpp, so the entry of an event leads to the file of its handler (the
// Bindings.* tests hold every group to this).

#include "app/about_box.h"
#include "app/document_commands.h"
#include "app/event_binding.h"
#include "app/find.h"
#include "app/help.h"
#include "app/layout.h"
#include "app/main_form.h"
#include "app/note_store.h"
#include "app/outline_commands.h"
#include "app/splitter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <variant>

namespace moriso {

namespace bindings {

// The groups one after another.
template <std::size_t... N>
constexpr std::array<Binding, (N + ...)> Join(const std::array<Binding, N>&... groups) {
    std::array<Binding, (N + ...)> all{};
    std::size_t at = 0;
    ((std::copy(groups.begin(), groups.end(), all.begin() + static_cast<std::ptrdiff_t>(at)),
      at += N),
     ...);
    return all;
}

inline constexpr auto Table = Join(MainFormBindings, DocumentCommandBindings, NoteStoreBindings,
                                   SplitterBindings, OutlineCommandBindings, HelpBindings,
                                   AboutBoxBindings, FindBindings);

// The position in Table of `source`'s `event`, -1 when the table names none.
constexpr int IndexOf(std::string_view source, Event event) {
    for (std::size_t i = 0; i < Table.size(); ++i)
        if (Table[i].event == event && source == Table[i].source)
            return static_cast<int>(i);
    return -1;
}

// The entry for `source`'s `event`, or nullptr when the table names none.
inline const Binding* Find(std::string_view source, Event event) {
    const int i = IndexOf(source, event);
    return i < 0 ? nullptr : &Table[static_cast<std::size_t>(i)];
}

// Whether the entry's handler is set.
constexpr bool IsBound(const Binding& binding) {
    return std::visit([](auto handler) { return handler != nullptr; }, binding.handler);
}

// The checks that keep the table whole: each event has the shape of its handler,
// no event is bound twice, and every menu item and tool-bar button has its entry.
constexpr bool ShapeFits(const Binding& binding) {
    switch (binding.event) {
    case Event::Create:
    case Event::Destroy:
        return std::holds_alternative<Command>(binding.handler);
    case Event::Click:
        return std::holds_alternative<Command>(binding.handler) ||
               (std::holds_alternative<AboutCommand>(binding.handler) &&
                std::string_view(binding.source) == AboutOk);
    case Event::Enter:
    case Event::Selecting:
        return std::holds_alternative<Command>(binding.handler);
    case Event::CloseQuery:
        return std::holds_alternative<CloseQuery>(binding.handler);
    case Event::MouseDown:
    case Event::MouseUp:
        return std::holds_alternative<PointerButtonEvent>(binding.handler);
    case Event::MouseMove:
        return std::holds_alternative<PointerMove>(binding.handler);
    case Event::Change:
        return std::holds_alternative<Command>(binding.handler);
    case Event::Select:
        return std::holds_alternative<RowEvent>(binding.handler);
    }
    return false;
}

constexpr bool TableIsWhole() {
    for (std::size_t i = 0; i < Table.size(); ++i)
        if (!ShapeFits(Table[i]) || IndexOf(Table[i].source, Table[i].event) != static_cast<int>(i))
            return false;
    for (const layout::MenuItem& item : layout::MenuItems)
        if (std::string_view(item.caption) != "-" && IndexOf(item.name, Event::Click) < 0)
            return false;
    for (const layout::ToolButton& button : layout::ToolBar)
        if (IndexOf(button.name, Event::Click) < 0)
            return false;
    return true;
}
static_assert(TableIsWhole());

} // namespace bindings
} // namespace moriso
