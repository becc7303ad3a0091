#pragma once
// What a scene may ask of the engine that runs it.
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/routine.h"

namespace zenvor {

class SceneHost {
public:
    virtual ~SceneHost() = default;
    // Replaces the current scene at the end of the current frame.
    virtual void loadScene(std::string name) = 0;
    virtual const FrameTime& frameTime() const = 0;
    // Whether this build has a scene by that name.
    virtual bool hasScene(std::string_view name) const = 0;
    // The scene the user came to the current one from (see SceneTrail); none on the first.
    virtual std::optional<std::string> cameFrom() const = 0;
};

}  // namespace zenvor
