#pragma once
// Where this user's files live. The environment is passed in as a lookup so that
// tests never touch the real one.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zenvor {

// Returns the value of an environment variable, or nothing when it is unset.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

inline EnvLookup processEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        const char* v = std::getenv(std::string(name).c_str());
        if (v == nullptr) return std::nullopt;
        return std::string(v);
    };
}

namespace detail {
// An XDG base folder: the variable when it holds an absolute path (relative ones are
// invalid by the XDG rules), otherwise $HOME followed by the fallback.
inline std::filesystem::path xdgFolder(const EnvLookup& env, std::string_view variable,
                                       std::string_view homeFallback) {
    if (auto v = env(variable); v && !v->empty() && std::filesystem::path(*v).is_absolute())
        return *v;
    auto home = env("HOME");
    std::filesystem::path base = (home && !home->empty()) ? std::filesystem::path(*home)
                                                           : std::filesystem::current_path();
    return base / homeFallback;
}
}  // namespace detail

// $XDG_CONFIG_HOME/zenvor, else ~/.config/zenvor.
inline std::filesystem::path userConfigFolder(const EnvLookup& env) {
    return detail::xdgFolder(env, "XDG_CONFIG_HOME", ".config") / "zenvor";
}

// $XDG_STATE_HOME/zenvor, else ~/.local/state/zenvor: logs and other state worth keeping.
inline std::filesystem::path userStateFolder(const EnvLookup& env) {
    return detail::xdgFolder(env, "XDG_STATE_HOME", ".local/state") / "zenvor";
}

}  // namespace zenvor
