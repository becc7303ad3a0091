#pragma once
// Which scene class a scene name ("menu", "optik_oku", "giris", ...) makes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene.h"

namespace zenvor {

using SceneFactory = std::function<std::unique_ptr<Scene>(const Services&)>;

class SceneRegistry {
public:
    // Registers (or replaces) the factory for `name`.
    void add(std::string name, SceneFactory factory);
    template <class T>
    void add(std::string name) {
        add(std::move(name), [](const Services& s) { return std::make_unique<T>(s); });
    }
    bool has(std::string_view name) const;
    // A new scene, or nullptr for a name this build has no scene for.
    std::unique_ptr<Scene> make(std::string_view name, const Services& services) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, SceneFactory, std::less<>> factories_;
};

}  // namespace zenvor
