#pragma once
// One row of the result review: a question's number, the student's marked choice,
// the key's letter and the sign. Taps change the answer list and the marks only.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/widgets.h"

namespace zenvor::review {

class optikitemSonuc {
public:
    // Binds to the widgets of `row` (a copy of the template) and the answer list.
    optikitemSonuc(Widget& row, std::vector<std::string>& answers);

    // The one-time set-up against the test's key; the row's name gives its index.
    void SetUp(std::string_view key);

    // A tap on a choice: clears the question when the choice was marked, else marks it.
    void SecenekA() { Secenek(0); }
    void SecenekB() { Secenek(1); }
    void SecenekC() { Secenek(2); }
    void SecenekD() { Secenek(3); }
    void SecenekE() { Secenek(4); }
    // Paints all five choices white.
    void closeAll();

    Widget& widget() const { return row_; }

    bool oneTime = false;
    Picture* background;
    Picture* A;
    Picture* B;
    Picture* C;
    Picture* D;
    Picture* E;
    Group* cgD;
    Group* cgE;
    Picture* status;
    Label* dc;
    Label* info;
    std::int32_t id = 0;

private:
    void Secenek(int choice);
    Picture* choice(int index) const;
    void writeAnswer(const std::string& text);

    Widget& row_;
    std::vector<std::string>& answers_;
};

// Colours of a choice: marked gray, unmarked white.
inline constexpr std::array<double, 4> kMarked{0.5, 0.5, 0.5, 1};
inline constexpr std::array<double, 4> kUnmarked{1, 1, 1, 1};

}  // namespace zenvor::review
