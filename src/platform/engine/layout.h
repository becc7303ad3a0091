#pragma once
// Scene layouts as data: assets/scenes/<scene>.json holds a scene's widgets, their
// texts and places, which control calls which handler, and tuning values. The
// code reads layouts and never writes them.
//
//   { "scene": "optik_oku", "canvas": [1080, 1920],
//     "widgets": [ { "type": "group", "name": "sonucPanel", "place": [x, y, w, h],
//                    "opacity": 1, "blocksInput": true, "children": [ ... ] }, ... ],
//     "values": { "c1": 100, ... } }
//
// Widget types and their fields (all optional but "type" and "name"):
//   every widget: place [x, y, w, h], pivot [x, y], active, children
//   group: opacity, blocksInput          label: text, fontSize, align
//   picture: image, color [r, g, b, a]   rawPicture: -
//   button: text, onPress, interactable  textInput: text, placeholder, password, onChange
//   slider: value, min, max, onChange    toggle: isOn, text, onChange
//   scrollView: contentHeight            listGrid: cellWidth, cellHeight, spacing, columns
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/widgets.h"

namespace zenvor {

// A layout file that is missing or malformed: the build ships a broken asset.
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SceneLayout {
    std::string scene;
    double canvasWidth = 1080;
    double canvasHeight = 1920;
    std::unique_ptr<Group> root;   // unnamed group holding the layout's widgets
    nlohmann::json values;         // tuning values; an empty object when none
};

SceneLayout ParseLayout(const nlohmann::json& document, const std::string& origin);
SceneLayout LoadLayout(const std::filesystem::path& file);

}  // namespace zenvor
