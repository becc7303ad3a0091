#pragma once
// Credentials in the desktop's Secret Service (the keyring), through libsecret.
#include <chrono>

#include "platform/log.h"
#include "platform/stores/credential_store.h"
#include "platform/stores/user_folders.h"

namespace zenvor {

// Whether a Secret Service answers on the session bus. Never starts a bus (no
// autolaunch) and gives up after `timeout`, so it is safe on headless machines.
bool secretServiceReachable(const EnvLookup& env,
                            std::chrono::milliseconds timeout = std::chrono::milliseconds(1500));

class SecretServiceStore final : public CredentialStore {
public:
    // Items use the schema "com.zenvor.credentials" with the one attribute "key".
    explicit SecretServiceStore(Log& log) : log_(log) {}

    std::optional<std::string> get(std::string_view key) const override;
    bool set(std::string_view key, std::string_view value) override;
    bool remove(std::string_view key) override;

private:
    Log& log_;
};

}  // namespace zenvor
