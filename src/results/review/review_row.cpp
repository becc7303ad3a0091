/*
 * Binds one cloned row to its widgets and keeps its gray mark in step with the shared answer list.
 * SetUp works once per row: it takes the question index from the row's name, fills in number, key
 * letter and sign, then marks the stored answer through the same Secenek that serves taps. The
 * sign is set in SetUp alone, so a later tap leaves it as it was.
 */
#include "results/review/review_row.h"

#include <stdexcept>

#include "results/review/grading.h"

namespace zenvor::review {
namespace {

template <class T>
T* Part(Widget& row, std::string_view name) {
    if (T* w = row.find<T>(name)) return w;
    throw std::logic_error("review row has no '" + std::string(name) + "'");
}

}  // namespace

optikitemSonuc::optikitemSonuc(Widget& row, std::vector<std::string>& answers)
    : background(Part<Picture>(row, "background")),
      A(Part<Picture>(row, "A")),
      B(Part<Picture>(row, "B")),
      C(Part<Picture>(row, "C")),
      D(Part<Picture>(row, "D")),
      E(Part<Picture>(row, "E")),
      cgD(Part<Group>(row, "cgD")),
      cgE(Part<Group>(row, "cgE")),
      status(Part<Picture>(row, "status")),
      dc(Part<Label>(row, "dc")),
      info(Part<Label>(row, "info")),
      row_(row),
      answers_(answers) {}

void optikitemSonuc::SetUp(std::string_view key) {
    const std::optional<int> index = RowIndex(row_);
    if (oneTime || !index) return;  // the template, or done already
    oneTime = true;
    id = *index;
    info->text = std::to_string(id + 1);
    const char letter = static_cast<std::size_t>(id) < key.size() ? key[id] : ' ';
    dc->text = std::string(1, letter);

    // A question without an entry counts as empty.
    const std::string answer = static_cast<std::size_t>(id) < answers_.size() ? answers_[id] : " ";
    status->image = std::string(SignPicture(SignOf(answer, letter)));
    if (id % 2 == 0) background->color = kUnmarked;
    cgD->show();
    cgE->show();
    // The whole key decides, not this question's letter, so the rows of one test agree: a key
    // "ABDC" hides cgE in each of them.
    if (key.find('E') == std::string_view::npos) cgE->hide();

    if (answer.size() == 1 && answer[0] >= 'A' && answer[0] <= 'E') {
        // 'C' - 'A' gives 2, the third choice. Secenek is a toggle, so that choice must not be
        // gray yet, or the stored answer would be blanked.
        Secenek(answer[0] - 'A');
    } else if (answer == " ") {
        closeAll();
    }
}

void optikitemSonuc::closeAll() {
    for (int i = 0; i < 5; ++i) choice(i)->color = kUnmarked;
}

void optikitemSonuc::Secenek(int index) {
    // Read before closeAll, which paints the choices white and would hide that this tap is a
    // second one.
    const bool wasMarked = choice(index)->color == kMarked;
    closeAll();
    if (wasMarked) {
        writeAnswer(" ");
    } else {
        choice(index)->color = kMarked;
        writeAnswer(std::string(1, static_cast<char>('A' + index)));
    }
}

Picture* optikitemSonuc::choice(int index) const {
    Picture* const choices[] = {A, B, C, D, E};
    return choices[index];
}

void optikitemSonuc::writeAnswer(const std::string& text) {
    // A list shorter than the key gets blanks up to this question, so the tap is kept.
    if (answers_.size() <= static_cast<std::size_t>(id)) answers_.resize(id + 1, " ");
    answers_[id] = text;
}

}  // namespace zenvor::review
