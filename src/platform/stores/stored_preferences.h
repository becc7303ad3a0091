#pragma once
// The preferences the screens use: credential keys go to protected storage, every
// other key to the plain store.
#include <memory>

#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/stores/credential_store.h"
#include "platform/stores/user_folders.h"

namespace zenvor {

class StoredPreferences final : public Preferences {
public:
    StoredPreferences(std::unique_ptr<KeyValueStore> plain,
                      std::unique_ptr<CredentialStore> credentials, Log& log);

    std::optional<std::string> get(std::string_view key) const override;
    void set(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;
    // Flushes the plain store; credential stores write through on every change.
    void flush() override;

private:
    std::unique_ptr<KeyValueStore> plain_;
    std::unique_ptr<CredentialStore> credentials_;
    Log& log_;
};

// The real stores of this user: preferences.json in the configuration folder, and
// the Secret Service for credentials when one answers, else the encrypted file.
std::unique_ptr<Preferences> openDefaultPreferences(Log& log);
std::unique_ptr<Preferences> openDefaultPreferences(Log& log, const EnvLookup& env);

}  // namespace zenvor
