#pragma once
// A slow check of everything the outline finds by counting: numbers, rows,
// subtree sizes and sibling places, against a walk that follows the headings
// themselves (ForEachItem and each heading's parent and expanded mark). It
// changes nothing, not even the selection. Returns what is wrong first, or "".

#include "document/outline.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace moriso::testing {

inline std::string OutlineCountsWrong(TOutline& outline) {
    std::vector<TOutlineNode*> items;
    outline.ForEachItem([&](TOutlineNode& node) { items.push_back(&node); });
    const auto count = static_cast<std::int32_t>(items.size());
    if (outline.ItemCount() != count)
        return "ItemCount " + std::to_string(outline.ItemCount()) + ", the walk " +
               std::to_string(count);
    // The walk's own structure: each heading's parent is on the path to the one
    // before it; the shown headings are those whose ancestors are all expanded.
    std::vector<std::int32_t> path; // item positions, 0-based
    std::vector<std::int32_t> subtree(items.size(), 1);
    std::vector<TOutlineNode*> shown;
    std::map<const TOutlineNode*, std::vector<TOutlineNode*>> children;
    for (std::int32_t i = 0; i < count; ++i) {
        TOutlineNode* node = items[static_cast<std::size_t>(i)];
        while (!path.empty() && items[static_cast<std::size_t>(path.back())] != node->Parent())
            path.pop_back();
        if (node->Parent() && path.empty())
            return "heading " + std::to_string(i + 1) + " is not below its parent";
        if (node->Level() != static_cast<int>(path.size()) + 1)
            return "heading " + std::to_string(i + 1) + " has the wrong level";
        for (const std::int32_t above : path)
            ++subtree[static_cast<std::size_t>(above)];
        bool visible = true;
        for (const std::int32_t above : path)
            visible = visible && items[static_cast<std::size_t>(above)]->Expanded();
        if (visible != node->IsVisible())
            return "heading " + std::to_string(i + 1) + " IsVisible is wrong";
        if (visible)
            shown.push_back(node);
        children[node->Parent()].push_back(node);
        path.push_back(i);
    }
    // In item order first (the outline may remember the heading before), then
    // scattered, so that each lookup starts afresh.
    for (std::int32_t i = 1; i <= count; ++i)
        if (&outline.Items(i) != items[static_cast<std::size_t>(i - 1)])
            return "Items(" + std::to_string(i) + ") in item order";
    std::vector<std::int32_t> scattered;
    for (std::int32_t i = 0; i < count; ++i)
        scattered.push_back(static_cast<std::int32_t>((static_cast<long long>(i) * 7919) % count));
    int row = 0;
    std::map<const TOutlineNode*, int> rowOf;
    for (TOutlineNode* node : shown)
        rowOf[node] = row++;
    for (const std::int32_t i : scattered) {
        TOutlineNode* node = items[static_cast<std::size_t>(i)];
        const std::string which = "heading " + std::to_string(i + 1) + ": ";
        if (&outline.Items(i + 1) != node)
            return which + "Items";
        if (node->Index() != i + 1)
            return which + "Index " + std::to_string(node->Index());
        if (outline.SubtreeCount(i + 1) != subtree[static_cast<std::size_t>(i)])
            return which + "SubtreeCount " + std::to_string(outline.SubtreeCount(i + 1));
        const auto at = rowOf.find(node);
        if (outline.RowOf(node) != (at == rowOf.end() ? -1 : at->second))
            return which + "RowOf " + std::to_string(outline.RowOf(node));
    }
    if (outline.RowCount() != static_cast<int>(shown.size()))
        return "RowCount " + std::to_string(outline.RowCount()) + ", the walk " +
               std::to_string(shown.size());
    for (std::size_t r = 0; r < shown.size(); ++r) {
        const int scatteredRow = static_cast<int>((r * 7919) % shown.size());
        if (&outline.Row(scatteredRow) != shown[static_cast<std::size_t>(scatteredRow)])
            return "Row(" + std::to_string(scatteredRow) + ")";
    }
    for (const auto& [parent, siblings] : children) {
        if (parent && parent->ChildCount() != static_cast<int>(siblings.size()))
            return "heading " + std::to_string(parent->Index()) + ": ChildCount " +
                   std::to_string(parent->ChildCount());
        for (std::size_t c = 0; c < siblings.size(); ++c) {
            const TOutlineNode* node = siblings[c];
            const std::string which = "heading " + std::to_string(node->Index()) + ": ";
            if (parent && &parent->Child(static_cast<int>(c)) != node)
                return which + "Child";
            if (node->Position() != c)
                return which + "Position " + std::to_string(node->Position());
            if (node->IsLastChild() != (c + 1 == siblings.size()))
                return which + "IsLastChild";
            if (node->PreviousSibling() != (c == 0 ? nullptr : siblings[c - 1]))
                return which + "PreviousSibling";
            if (node->HasChildren() != children.contains(node))
                return which + "HasChildren";
        }
    }
    return "";
}

} // namespace moriso::testing
