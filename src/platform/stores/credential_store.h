#pragma once
// Protected storage for secrets (the sign-in token, the password): encrypted at rest,
// private to the user. Implementations never log a stored value.
#include <optional>
#include <string>
#include <string_view>

namespace zenvor {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual std::optional<std::string> get(std::string_view key) const = 0;
    // Both return false when the storage could not be changed; the reason is logged.
    virtual bool set(std::string_view key, std::string_view value) = 0;
    virtual bool remove(std::string_view key) = 0;
};

}  // namespace zenvor
