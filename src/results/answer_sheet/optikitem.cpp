/*
 * The colour of each picture is the row's record of its mark: marked() and choose() read it back,
 * and no separate field holds the letter. The constructor finds the widgets, setUp() gives the row
 * its index, and choose() repaints the five pictures before it writes the answer list. Until
 * setUp() has succeeded, id is -1 and a tap changes colours without touching the list.
 */
#include "results/answer_sheet/optikitem.h"

#include <stdexcept>
#include <string>

#include "state/mydata.h"

namespace zenvor::answer_sheet {
namespace {

template <class T>
T* Bind(Widget& row, std::string_view path) {
    if (T* w = row.find<T>(path)) return w;
    throw std::logic_error("answer row lacks '" + std::string(path) + "'");
}

}  // namespace

optikitem::optikitem(Widget& row_)
    : row(&row_),
      background(Bind<Picture>(row_, "background")),
      A(Bind<Picture>(row_, "A")),
      B(Bind<Picture>(row_, "B")),
      C(Bind<Picture>(row_, "C")),
      D(Bind<Picture>(row_, "D")),
      E(Bind<Picture>(row_, "E")),
      cgD(Bind<Group>(row_, "cgD")),
      cgE(Bind<Group>(row_, "cgE")),
      kisacevap(Bind<TextInput>(row_, "kisacevap")),
      kisacevapCG(Bind<Group>(row_, "kisacevapCG")),
      info(Bind<Label>(row_, "info")) {}

void optikitem::setUp(std::string_view key) {
    const std::optional<int> index = RowIndex(*row);
    // oneTime is set after this test, so a call on a row without an index uses nothing up and a
    // later call can still succeed.
    if (oneTime || !index) return;  // the template "Item" never acts
    oneTime = true;
    id = *index;
    kisacevapCG->hide();
    info->text = std::to_string(id + 1);
    // Indexes 0, 2, 4, shown as 1, 3, 5, get a white background; the rows between keep the colour
    // of the layout.
    if (id % 2 == 0) background->color = kUnmarked;
    cgD->show();
    cgE->show();
    if (key.find('E') == std::string_view::npos) cgE->hide();
}

Picture& optikitem::choice(char letter) const {
    switch (letter) {
        case 'A': return *A;
        case 'B': return *B;
        case 'C': return *C;
        case 'D': return *D;
        case 'E': return *E;
    }
    throw std::invalid_argument(std::string("no choice '") + letter + "'");
}

void optikitem::closeAll() {
    for (char letter : std::string_view("ABCDE")) choice(letter).color = kUnmarked;
}

char optikitem::marked() const {
    for (char letter : std::string_view("ABCDE"))
        if (choice(letter).color == kMarked) return letter;
    return ' ';
}

void optikitem::choose(char letter) {
    Picture& tapped = choice(letter);
    // Read before closeAll(), which whitens the tapped picture too and would make each tap look
    // like a first one.
    const bool wasMarked = tapped.color == kMarked;
    closeAll();
    auto& answers = mydata().ogrDersCevaplar;
    // The sheet made one entry per row; a row outside the list changes nothing.
    const bool inList = id >= 0 && static_cast<std::size_t>(id) < answers.size();
    if (wasMarked) {
        // A cleared question is one space, not an empty string, so that joined answers keep one
        // character per question.
        if (inList) answers[static_cast<std::size_t>(id)] = " ";
        return;
    }
    tapped.color = kMarked;
    if (inList) answers[static_cast<std::size_t>(id)] = std::string(1, letter);
}

}  // namespace zenvor::answer_sheet
