// Native: simulated camera frames of filled sheets, each with the native build's
// reading of it, for the wasm build's reader test and the browser benchmark.
//   wasm_reader_fixture OUT_DIR
// writes OUT_DIR/cases.json and one raw RGBA file per frame (NAME.rgba).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "reading_json.h"
#include "scan/reader/layout.h"

namespace {

using namespace zenvor;
namespace fs = std::filesystem;

struct Case {
    const char* name;
    const char* level;
    int layout;  // index into kLayouts
    int width, height;
    std::uint64_t seed;
    bool empty = false;  // the table alone
};

// Every difficulty the simulator has, every layout, the usual 720p frame and a
// smaller one, and a frame with no sheet.
const Case kCases[] = {
    {"clean_20", "clean", 0, 1280, 720, 11},
    {"normal_30", "normal", 1, 1280, 720, 12},
    {"hard_40", "hard", 2, 1280, 720, 13},
    {"small_20", "small", 0, 1280, 720, 14},
    {"edge_30", "edge", 1, 1280, 720, 15},
    {"rough_40", "rough", 2, 1280, 720, 16},
    {"normal_20_vga", "normal", 0, 640, 480, 17},
    {"normal_40_b", "normal", 2, 1280, 720, 18},
    {"hard_20_b", "hard", 0, 1280, 720, 19},
    {"table_only", "normal", 0, 1280, 720, 20, true},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wasm_reader_fixture OUT_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    fs::create_directories(out);
    nlohmann::json cases = nlohmann::json::array();
    for (const Case& c : kCases) {
        const scan::Layout& layout = scan::kLayouts[c.layout];
        std::mt19937_64 random(c.seed);
        const form::FilledForm filled = form::RandomForm(layout, random);
        form::PhotoSettings settings = *form::PhotoSettingsForLevel(c.level);
        settings.frameSize = {c.width, c.height};
        form::PhotoSimulator camera(form::FormGeometryFor(form::Paper::A4), filled, settings, c.seed);
        const form::SimulatedFrame frame = c.empty ? camera.ShootEmpty() : camera.Shoot(camera.RandomPose());
        const std::string file = std::string(c.name) + ".rgba";
        std::ofstream(out / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(frame.rgba.data),
                   static_cast<std::streamsize>(frame.rgba.total() * frame.rgba.elemSize()));
        const scan::SheetReading native = scan::ReadSheet(frame.rgba, wasm_test::FixtureOptions(layout.capacity));
        cases.push_back({{"name", c.name},
                         {"file", file},
                         {"width", c.width},
                         {"height", c.height},
                         {"questions", layout.capacity},
                         {"native", wasm_test::ReadingJson(native)}});
    }
    std::ofstream(out / "cases.json") << cases.dump(1) << "\n";
    std::printf("wasm_reader_fixture: %zu frames in %s\n", cases.size(), out.string().c_str());
    return 0;
}
