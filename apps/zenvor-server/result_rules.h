#pragma once
// What a test can give: a result whose figures lie outside is refused before it
// is stored, since a single such row would poison the figures of its test.
#include "store.h"

namespace zenvor::server {

// The counts add up to the test's questions, the net is no larger than the
// questions and no smaller than all wrong answers make it (a hundredth either
// way for a net sent rounded), and the score lies within 0-100.
bool withinTest(const NewResult& result, const Test& test);

}  // namespace zenvor::server
