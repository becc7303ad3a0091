/*
 * Writes a frame's truth as indented JSON and reads it back. Both directions use the same keys, so
 * a key changed in one must change in the other; on reading, text that does not parse or lacks a
 * key gives nullopt.
 */
#include <nlohmann/json.hpp>

#include "form/photo.h"

namespace zenvor::form {

std::string TruthJson(const FrameTruth& truth) {
    nlohmann::ordered_json j;
    j["sheetInView"] = truth.sheetInView;
    j["code"] = truth.code;
    j["answers"] = truth.answers;
    j["number"] = truth.number;
    nlohmann::ordered_json corners = nlohmann::ordered_json::array();
    for (const cv::Point2d& c : truth.corners) corners.push_back({c.x, c.y});
    j["corners"] = corners;
    return j.dump(2) + "\n";
}

std::optional<FrameTruth> TruthFromJson(std::string_view text) {
    // With exceptions off, bad syntax yields a discarded value; the try below covers missing keys
    // and wrong types, for which at and get throw.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    try {
        FrameTruth truth;
        truth.sheetInView = j.at("sheetInView").get<bool>();
        truth.code = j.at("code").get<std::string>();
        truth.answers = j.at("answers").get<std::string>();
        truth.number = j.at("number").get<std::string>();
        const auto& corners = j.at("corners");
        if (!corners.is_array() || corners.size() != 4) return std::nullopt;
        for (size_t i = 0; i < 4; ++i)
            truth.corners[i] = {corners[i].at(0).get<double>(), corners[i].at(1).get<double>()};
        return truth;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // a sidecar of another shape is not ours to read
    }
}

}  // namespace zenvor::form
