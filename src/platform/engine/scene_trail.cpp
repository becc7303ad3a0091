#include "platform/engine/scene_trail.h"

#include <algorithm>

namespace zenvor {

void SceneTrail::moved(const std::string& from, const std::string& to) {
    if (from == to) return;  // a scene started afresh stays where it was on the trail
    if (const auto it = std::find(scenes_.begin(), scenes_.end(), to); it != scenes_.end()) {
        scenes_.erase(it, scenes_.end());
        return;
    }
    if (!from.empty()) scenes_.push_back(from);
}

std::optional<std::string> SceneTrail::cameFrom() const {
    if (scenes_.empty()) return std::nullopt;
    return scenes_.back();
}

}  // namespace zenvor
