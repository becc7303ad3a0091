#pragma once
// Numbers in the scanner's diagnostic lines, in the form the developers' log
// readers know: the shortest text that reads back as the same double, fixed
// notation for decimal exponents from -4 to 14, otherwise "1.5E+20" / "1E-05".
#include <string>

namespace zenvor::scan {

// 46.25 -> "46.25", 9.25 -> "9.25", 0 -> "0", 100.0/3 -> "33.333333333333336".
std::string ShortestDoubleText(double value);

}  // namespace zenvor::scan
