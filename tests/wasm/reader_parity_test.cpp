// The reader compiled to WebAssembly reads the simulated frames as the native build
// does: the same verdict, code, number, answers, grades and review list, and the
// same corners to a fraction of a pixel (SIMD rounding may differ in the last bits).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "reading_json.h"

namespace {

using namespace zenvor;
using nlohmann::json;
namespace fs = std::filesystem;

fs::path FixtureFolder() {
    const char* dir = std::getenv("ZENVOR_WASM_FIXTURE");
    return dir != nullptr ? fs::path(dir) : fs::path();
}

json LoadCases() {
    std::ifstream in(FixtureFolder() / "cases.json");
    if (!in) return json::array();
    return json::parse(in);
}

cv::Mat LoadFrame(const json& c) {
    cv::Mat frame(c.at("height").get<int>(), c.at("width").get<int>(), CV_8UC4);
    std::ifstream in(FixtureFolder() / c.at("file").get<std::string>(), std::ios::binary);
    in.read(reinterpret_cast<char*>(frame.data), static_cast<std::streamsize>(frame.total() * 4));
    if (in.gcount() != static_cast<std::streamsize>(frame.total() * 4)) return {};
    return frame;
}

void ExpectPointsNear(const json& native, const json& wasm, double tolerance, const char* what) {
    ASSERT_EQ(native.size(), wasm.size()) << what;
    for (std::size_t i = 0; i < native.size(); ++i) {
        EXPECT_NEAR(native[i][0].get<double>(), wasm[i][0].get<double>(), tolerance) << what << " " << i;
        EXPECT_NEAR(native[i][1].get<double>(), wasm[i][1].get<double>(), tolerance) << what << " " << i;
    }
}

TEST(WasmReader, ReadsTheFixtureFramesAsTheNativeBuild) {
    const json cases = LoadCases();
    ASSERT_FALSE(cases.empty()) << "no fixture in " << FixtureFolder() << " (ZENVOR_WASM_FIXTURE)";
    int read = 0;
    for (const json& c : cases) {
        SCOPED_TRACE(c.at("name").get<std::string>());
        const cv::Mat frame = LoadFrame(c);
        ASSERT_FALSE(frame.empty()) << "frame file missing or short";
        const json native = c.at("native");
        const json wasm = wasm_test::ReadingJson(
            scan::ReadSheet(frame, wasm_test::FixtureOptions(c.at("questions").get<int>())));
        for (const char* exact : {"read", "failure", "reason", "code", "numberText", "studentNo", "answers",
                                  "dogru", "yanlis", "bos", "net", "puan", "review"})
            EXPECT_EQ(native.at(exact), wasm.at(exact)) << exact;
        ExpectPointsNear(native.at("corners"), wasm.at("corners"), 0.25, "corner");
        ExpectPointsNear(native.at("marks"), wasm.at("marks"), 0.25, "mark");
        EXPECT_NEAR(native.at("correctedLevel").get<double>(), wasm.at("correctedLevel").get<double>(), 0.5);
        if (native.at("read").get<bool>()) ++read;
    }
    // The fixture is only worth comparing when most of its sheets are read.
    EXPECT_GE(read, static_cast<int>(cases.size()) / 2);
}

}  // namespace
