#pragma once
// Stored preferences: a persistent key-value store of texts, and the protected
// credential storage that keeps the sign-in token and the password.
#include <optional>
#include <string>
#include <string_view>

namespace zenvor {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<std::string> get(std::string_view key) const = 0;
    virtual void set(std::string_view key, std::string_view value) = 0;
    virtual void remove(std::string_view key) = 0;
    bool has(std::string_view key) const { return get(key).has_value(); }
    // Writes pending changes to disk now.
    virtual void flush() = 0;
};

// What the screens use: one store whose credential keys ("token", "password",
// "fcmToken") live in protected storage and never reach the log.
class Preferences : public KeyValueStore {
public:
    // The push token joins the sign-in token and the password: it proves to the
    // main server that a registration comes from this installation.
    static bool isCredentialKey(std::string_view key) {
        return key == "token" || key == "password" || key == "fcmToken";
    }
};

}  // namespace zenvor
