/*
 * Builds list rows by cloning a template child and places them in lines of cells. The row index
 * lives only in the widget's name, so counting, lookup and replacement all depend on names that
 * parse as numbers.
 */
#include "platform/engine/widgets.h"

#include <charconv>
#include <stdexcept>
#include <vector>

namespace zenvor {

double ContentHeight(int rows, double cellHeight, double spacing) {
    if (rows <= 0) return 0;
    return rows * cellHeight + (rows - 1) * spacing;
}

void ListGrid::setRows(int count) {
    const Widget* item = templateRow();
    if (item == nullptr)
        throw std::logic_error("list grid '" + name() + "' has no template row \"Item\"");
    // Rows are collected first because remove changes the child list being walked.
    std::vector<const Widget*> numbered;
    for (const auto& c : children())
        if (RowIndex(*c)) numbered.push_back(c.get());
    for (const Widget* r : numbered) remove(*r);

    const int perLine = columns > 0 ? columns : 1;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<Widget> copy = item->clone();
        copy->rename(std::to_string(i));
        // The clone inherits the template's inactive state.
        copy->active = true;
        const int line = i / perLine;
        copy->place.x = item->place.x + (i % perLine) * (cellWidth + spacing);
        copy->place.y = item->place.y + line * (cellHeight + spacing);
        add(std::move(copy));
    }
}

int ListGrid::rowCount() const {
    int n = 0;
    for (const auto& c : children())
        if (RowIndex(*c)) ++n;
    return n;
}

Widget* ListGrid::row(int index) const { return child(std::to_string(index)); }

double ListGrid::contentHeight() const {
    const int perLine = columns > 0 ? columns : 1;
    const int rows = rowCount();
    // Rounds up to whole lines: 7 rows in 3 columns give (7 + 2) / 3 = 3.
    return ContentHeight((rows + perLine - 1) / perLine, cellHeight, spacing);
}

std::optional<int> RowIndex(const Widget& row) {
    const std::string& name = row.name();
    int value = 0;
    const char* end = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(name.data(), end, value);
    // The whole name must parse, so "3a" is rejected.
    if (name.empty() || ec != std::errc() || ptr != end || value < 0) return std::nullopt;
    return value;
}

}  // namespace zenvor
