#pragma once
// The running figures of the stored results, kept beside them in the same
// transaction: per test and place, the number of results, the sum of their nets
// and the number of distinct participants, and per test how many results hold
// each net. A ranking reads a few rows of these, however many results a test has.
#include <cstdint>
#include <string>

#include "engine.h"

namespace zenvor::server {

// What the figures need of one result.
struct Counted {
    std::string sid;
    std::string il;
    std::string ilce;
    std::string ownerUid;
    double net = 0;
};

// Adds (`delta` 1) or takes away (-1) one result in every figure it belongs to.
void countResult(sql::Connection& c, const Counted& result, int delta);

// Figures of one test at one place level: the whole test, a province, a district.
struct PlaceFigures {
    std::int64_t results = 0;
    double netSum = 0;
    std::int64_t participants = 0;
};
struct TestFigures {
    PlaceFigures all, province, district;
};
TestFigures testFigures(sql::Connection& c, const std::string& sid, const std::string& il, const std::string& ilce);

// Counts every stored result afresh, for results written around the store (a bulk load).
void rebuildFigures(sql::Connection& c);

// Results of the test with a net above `net`.
std::int64_t resultsAbove(sql::Connection& c, const std::string& sid, double net);

}  // namespace zenvor::server
