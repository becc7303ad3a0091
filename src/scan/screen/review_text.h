#pragma once
// What the result panel says about a sheet's review list: where a teacher should look
// before trusting the result. One line for the questions, one for the student number's
// columns (a digit under glare or read two ways may be another), one for the form
// code's cells; nothing when the reading is sound.
#include <string>

#include "scan/reader/confidence.h"

namespace zenvor::scan {

// {review 3, 7; number column 4} -> "İncelenecek soru: 2 (3, 7)\nÖğrenci no'da incelenecek hane: 4".
std::string ReviewText(const SheetReview& review);

}  // namespace zenvor::scan
