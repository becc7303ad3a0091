#pragma once
// One question row of the score calculator: its number, five choices and the sign
// of its outcome. The row binds to a copy of the grid's "Item" template.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/engine/widgets.h"
#include "platform/log.h"

namespace zenvor::score {

using Colour = std::array<double, 4>;  // (R, G, B, A), 0..1
inline constexpr Colour kWhite{1, 1, 1, 1};

class hesaplaItem {
public:
    // `row` is a row of the grid, named by its index; the row's widgets are found by name.
    hesaplaItem(Widget& row, Log& log);

    // Once, when the row first becomes active with a name other than "Item". A widget
    // the row lacks is logged and the set-up stops there.
    void setUp();
    // Paints choice "A", "B", "C" or "D"; any other value paints E.
    void setColor(std::string_view c, const Colour& color);
    void closeAll();
    // Removes the row from its grid at once; the row must not be used afterwards.
    void OnRemoveItem();
    void OnClickItem() {}

    // The row's widgets, nullptr where the template lacks one.
    TextInput* kisacevap = nullptr;  // a short-answer field, not used by the row
    Group* kisacevapCG = nullptr;
    bool oneTime = false;            // the row has set itself up
    Picture* background = nullptr;
    Picture* A = nullptr;
    Picture* B = nullptr;
    Picture* C = nullptr;
    Picture* D = nullptr;
    Picture* E = nullptr;
    Group* cgD = nullptr;
    Group* cgE = nullptr;
    Picture* cozum = nullptr;        // the outcome's sign
    Label* info = nullptr;           // the question number
    Label* cevap = nullptr;          // not written by the row
    std::int32_t id = 0;             // zero-based question index
    std::int32_t result = 0;         // 0 empty, 1 correct, anything else wrong

private:
    Widget& row_;
    Log& log_;
};

// The sign's image for an outcome: "UI/bos", "UI/dogru" or "UI/yanlis".
std::string_view SignImage(std::int32_t result);

}  // namespace zenvor::score
