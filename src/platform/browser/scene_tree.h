#pragma once
// The current scene's widget tree as the page draws it (web/BRIDGE.md §2), and the
// way back from an element the page names to the widget it stands for.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "platform/engine/widgets.h"

namespace zenvor::browser {

// A raw picture of the tree, as the page fetches its pixels.
struct TreePicture {
    const RawPicture* widget = nullptr;
    std::uint64_t serial = 0;
};

struct SceneTreeHeader {
    std::string scene;
    int sceneSerial = 0;
    double canvasWidth = 1080;
    double canvasHeight = 1920;
    int failures = 0;
    std::string failure;
};

// The tree's JSON; `pictures` gets the raw pictures in the order of their ids.
nlohmann::json SceneTreeJson(const SceneTreeHeader& header, const Widget& root,
                             std::vector<TreePicture>& pictures);

// The widget an id ("3/0/12": child indices from the root) names, or nullptr.
Widget* WidgetById(Widget& root, std::string_view id);

// Changes whenever the picture's pixels may have: its buffer, its size, or a sample
// of its pixels spread over the whole picture (a camera frame written in place).
std::uint64_t PictureSerial(const cv::Mat& picture);

// 8-bit RGBA of an RGB or RGBA picture, row 0 at the top, rows packed.
void ToPackedRgba(const cv::Mat& picture, cv::Mat& out);

}  // namespace zenvor::browser
