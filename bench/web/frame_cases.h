#pragma once
// The 720p frames of the browser benchmark: the web tests' fixture (frames written
// by the native build, cases.json naming them), read the same way on both sides.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

namespace zenvor::web_bench {

struct FrameCase {
    std::string name;
    int questions = 20;
    cv::Mat rgba;
};

// The fixture's frames of `width` x `height`; frames whose file is missing are left out.
inline std::vector<FrameCase> LoadFrameCases(const std::filesystem::path& folder, int width, int height) {
    std::vector<FrameCase> out;
    std::ifstream in(folder / "cases.json");
    if (!in) return out;
    for (const auto& c : nlohmann::json::parse(in)) {
        if (c.at("width") != width || c.at("height") != height) continue;
        FrameCase f{c.at("name"), c.at("questions"), cv::Mat(height, width, CV_8UC4)};
        std::ifstream frame(folder / c.at("file").get<std::string>(), std::ios::binary);
        frame.read(reinterpret_cast<char*>(f.rgba.data), static_cast<std::streamsize>(f.rgba.total() * 4));
        if (frame.gcount() == static_cast<std::streamsize>(f.rgba.total() * 4)) out.push_back(std::move(f));
    }
    return out;
}

}  // namespace zenvor::web_bench
