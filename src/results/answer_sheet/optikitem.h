#pragma once
// One answer row of the on-screen answer sheet: the question number and the choices
// A to E. A marked choice is gray, the others white; at most one is gray. Each tap
// writes the row's answer into mydata.ogrDersCevaplar at the row's index.
//
// Row widgets (direct children of the row unless said): "background" (picture),
// "A", "B", "C" (pictures), groups "cgD" and "cgE" holding the pictures "D" and "E",
// group "kisacevapCG" holding the text input "kisacevap", label "info".
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/engine/widgets.h"

namespace zenvor::answer_sheet {

using Colour = std::array<double, 4>;
inline constexpr Colour kUnmarked{1, 1, 1, 1};
inline constexpr Colour kMarked{0.5, 0.5, 0.5, 1};

struct optikitem {
    // Binds the widgets of a copied row; throws std::logic_error when one is missing.
    explicit optikitem(Widget& row);

    // Once, when the row first becomes active under a name other than "Item": reads its
    // index from its name and shows its number; the E choice only when `key` has an "E".
    void setUp(std::string_view key);

    void SecenekA() { choose('A'); }
    void SecenekB() { choose('B'); }
    void SecenekC() { choose('C'); }
    void SecenekD() { choose('D'); }
    void SecenekE() { choose('E'); }
    // Paints all five choices white.
    void closeAll();
    // The letter of the gray choice, or ' ' when none is.
    char marked() const;

    // Tapping the gray choice clears the question; any other marks that choice only.
    void choose(char letter);
    Picture& choice(char letter) const;

    Widget* row;
    bool oneTime = false;  // the row has set itself up
    Picture* background;
    Picture* A;
    Picture* B;
    Picture* C;
    Picture* D;
    Picture* E;
    Group* cgD;
    Group* cgE;
    TextInput* kisacevap;  // short answer; always hidden on this sheet
    Group* kisacevapCG;
    Label* info;           // the question number
    std::int32_t id = -1;  // zero-based question index, from the row's name
};

}  // namespace zenvor::answer_sheet
