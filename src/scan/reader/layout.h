#pragma once
// The three printed form layouts, in corrected-sheet pixels (640 x 497, x right,
// y down). The readers and the form printer both take their geometry from here.
#include <array>
#include <string_view>

namespace zenvor::scan {

inline constexpr int kSheetWidth = 640;
inline constexpr int kSheetHeight = 497;
// Warp target height; the picture is truncated to kSheetHeight rows.
inline constexpr double kWarpHeight = 497.6570129394531;

struct Layout {
    std::string_view code;              // form-type code that selects it
    std::string_view answerRoutine;     // CEVAPOKU_Zvr...
    std::string_view numberRoutine;     // ONOOKU_Zvr...
    int capacity;                       // questions the sheet holds
    int columns;                        // answer columns of ten questions
    std::array<double, 4> columnOrigin; // x of option A per column
    double optionPitch;                 // x step between options A..E
    double rowPitch;                    // y step between rows
    double firstRow;                    // y of row 0
    double numberFirstColumn;           // x of the student number's first digit column
    double numberPitch;                 // x step between digit columns
    int numberDotThickness;             // yellow dot size on the result picture
};

inline constexpr std::array<Layout, 3> kLayouts{{
    {"00000", "CEVAPOKU_Zvr", "ONOOKU_Zvr", 20, 2,
     {71.112, 284.448, 0, 0}, 35.556, 35.556, 106.668, 462.228, 35.556, 18},
    {"00010", "CEVAPOKU_Zvr30", "ONOOKU_Zvr30", 30, 3,
     {2 * 26.667, 8 * 26.667, 14 * 26.667, 0}, 26.667, 35.547, 106.641, 506.673, 26.667, 18},
    {"00011", "CEVAPOKU_Zvr40", "ONOOKU_Zvr40", 40, 4,
     {1 * 22.2, 7 * 22.2, 13 * 22.2, 19 * 22.2}, 22.2, 35.556, 106.668, 532.8, 22.2, 8},
}};

// Code cells along the top edge, the same on every layout (cell 1 first).
inline constexpr std::array<std::array<int, 2>, 5> kCodeCells{{
    {53, 3}, {106, 3}, {160, 3}, {213, 3}, {266, 3}}};

// The layout a form-type code names, or nullptr.
constexpr const Layout* LayoutForCode(std::string_view code) {
    for (const Layout& l : kLayouts)
        if (l.code == code) return &l;
    return nullptr;
}

struct PixelPoint {
    int x;
    int y;
};

// Centre of option `option` (0..4) of question `question` (0-based), truncated.
constexpr PixelPoint BubbleCentre(const Layout& l, int question, int option) {
    const int column = question / 10, row = question % 10;
    return {static_cast<int>(l.columnOrigin[column] + option * l.optionPitch),
            static_cast<int>(l.firstRow + row * l.rowPitch)};
}

// Centre of digit `digit` (0..9) in student-number column `column` (0..4).
constexpr PixelPoint DigitCentre(const Layout& l, int column, int digit) {
    return {static_cast<int>(l.numberFirstColumn + column * l.numberPitch),
            static_cast<int>(l.firstRow + digit * l.rowPitch)};
}

}  // namespace zenvor::scan
