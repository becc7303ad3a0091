// The floating-point text conversions the wasm toolchain's C++ library lacks, as the
// core uses them: the outbox stores numbers as the shortest text that reads back to
// the same value, uploads send two decimals, the calibration grid reads general text.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

// With neither format nor precision, to_chars writes the fewest digits that read back to the same
// double, at most 24 characters. It adds no terminating zero, so the string is built from the
// returned end.
std::string Shortest(double v) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    EXPECT_EQ(ec, std::errc());
    return std::string(buffer, end);
}

// The largest double has 309 digits before the point in fixed form, so 400 characters leave room
// for the sign, the point and the decimals.
std::string Fixed(double v, int precision) {
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, precision);
    EXPECT_EQ(ec, std::errc());
    return std::string(buffer, end);
}

TEST(WasmCharconv, ShortestTextReadsBackToTheSameValue) {
    const double values[] = {0, -0.0, 0.1, 1.0 / 3, 2.0 / 3, 100, 62.5, -17.25, 1e-7, 123456789.125,
                             1e300, 5e-324, std::numeric_limits<double>::max(), 0.30000000000000004};
    for (double v : values) {
        const std::string text = Shortest(v);
        // None of the values is -1, and from_chars leaves its target alone on failure, so a failed
        // read cannot pass as a match.
        double back = -1;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(ec, std::errc()) << text;
        EXPECT_EQ(end, text.data() + text.size()) << text;
        EXPECT_EQ(back, v) << text;
        // -0.0 == 0.0 holds, so a lost minus sign would slip through the comparison above.
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << text;
    }
}

TEST(WasmCharconv, ShortestTextHasNoNeedlessDigits) {
    // 0.0001 takes six characters and 1e-04 five, so the exponent wins; 0.001 and 1e-03 tie at
    // five, and plain wins. The twenty-digit row is plain because its exponent form needs 22
    // characters, and it shows the exact value of the nearest double.
    const struct { double value; const char* text; } rows[] = {
        {0.1, "0.1"}, {100, "100"}, {62.5, "62.5"}, {-17.25, "-17.25"}, {0, "0"}, {1.0 / 3, "0.3333333333333333"},
        // Plain or with an exponent, whichever is shorter (as the native library writes them).
        {1e-4, "1e-04"}, {0.001, "0.001"}, {1e21, "1e+21"}, {1e15, "1e+15"}, {123456789012.0, "123456789012"},
        {12345678901234567890.0, "12345678901234567168"}, {5e-324, "5e-324"}, {1.5e300, "1.5e+300"}};
    for (const auto& row : rows) EXPECT_EQ(Shortest(row.value), row.text);
}

TEST(WasmCharconv, FixedWithPrecisionRoundsAsTheNativeLibrary) {
    // Rounding works on the exact binary value. 0.125 is a true half and goes to the even digit,
    // 0.12, while 99.999 carries all the way to 100.00.
    const struct { double value; int precision; const char* text; } rows[] = {
        {0, 2, "0.00"},       {62.5, 2, "62.50"},   {2.675, 2, "2.67"},  // 2.675 is 2.67499999... in binary
        {-1.005, 2, "-1.00"}, {99.999, 2, "100.00"}, {1234567.891, 1, "1234567.9"}, {0.125, 2, "0.12"}};
    for (const auto& row : rows) EXPECT_EQ(Fixed(row.value, row.precision), row.text) << row.value;
}

TEST(WasmCharconv, TooSmallABufferIsAnErrorNotAnOverflow) {
    // The text would be 12345.50, eight characters for a buffer of three.
    char buffer[3];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, 12345.5, std::chars_format::fixed, 2);
    EXPECT_EQ(result.ec, std::errc::value_too_large);
}

TEST(WasmCharconv, ReadingRejectsWhatFromCharsRejects) {
    // A leading plus or space is refused. Reading stops at the first character that does not fit,
    // so "0x10" gives 0 after one character; `used` is compared only in rows that succeed.
    const struct { const char* text; bool ok; double value; std::size_t used; } rows[] = {
        {"12.5", true, 12.5, 4},   {"12.5abc", true, 12.5, 4}, {"-3e2", true, -300, 4},
        {"+1", false, 0, 0},       {" 1", false, 0, 0},        {"", false, 0, 0},
        {"abc", false, 0, 0},      {"0x10", true, 0, 1}};
    for (const auto& row : rows) {
        double value = 0;
        const std::string text = row.text;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(ec == std::errc(), row.ok) << '"' << row.text << '"';
        if (row.ok) {
            EXPECT_EQ(value, row.value) << row.text;
            EXPECT_EQ(static_cast<std::size_t>(end - text.data()), row.used) << row.text;
        }
    }
}

}  // namespace
