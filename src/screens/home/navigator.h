#pragma once
// How a screen's component asks for the next scene: the owning scene's loadScene.
#include <functional>
#include <string>

namespace zenvor::home {

using Navigator = std::function<void(std::string scene)>;

}  // namespace zenvor::home
