/*
 * Maps scene names to factories and builds a new scene on each make() for a known name.
 */
#include "platform/engine/scene_registry.h"

namespace zenvor {

void SceneRegistry::add(std::string name, SceneFactory factory) {
    factories_[std::move(name)] = std::move(factory);
}

bool SceneRegistry::has(std::string_view name) const {
    // The map's transparent comparison lets a string_view be looked up without building a string.
    return factories_.find(name) != factories_.end();
}

std::unique_ptr<Scene> SceneRegistry::make(std::string_view name, const Services& services) const {
    auto it = factories_.find(name);
    if (it == factories_.end()) return nullptr;
    return it->second(services);
}

// Names come out sorted, as the map is ordered.
std::vector<std::string> SceneRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, factory] : factories_) out.push_back(name);
    return out;
}

}  // namespace zenvor
