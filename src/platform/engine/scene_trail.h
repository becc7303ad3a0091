#pragma once
// The scenes the user came through to the current one, which the back key retraces
// as on a phone. Loading a scene that is already on the trail goes back to it (the
// scenes after it are left), so that a road that comes round again (the web pages,
// the scanner, the web pages) never piles up.
#include <optional>
#include <string>
#include <vector>

namespace zenvor {

class SceneTrail {
public:
    // The current scene `from` gives way to `to`.
    void moved(const std::string& from, const std::string& to);
    // The scene before the current one; none on the first.
    std::optional<std::string> cameFrom() const;
    const std::vector<std::string>& scenes() const { return scenes_; }

private:
    std::vector<std::string> scenes_;  // oldest first; the current scene is not on it
};

}  // namespace zenvor
