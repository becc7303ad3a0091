#pragma once
// The browser's stores: plain preferences in localStorage, and credentials kept in
// memory and sealed by the page (AES-GCM under a WebCrypto key that cannot leave
// the browser) on every change. The page unseals them before the start and hands
// them over in the start's configuration.
#include <map>
#include <optional>
#include <string>

#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/stores/credential_store.h"

namespace zenvor::browser {

class LocalStoragePreferences final : public KeyValueStore {
public:
    std::optional<std::string> get(std::string_view key) const override;
    void set(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;
    void flush() override {}  // localStorage writes at once
};

class SealedCredentialStore final : public CredentialStore {
public:
    // `unsealed`: what the page could unseal at the start. Unprotected: the page has
    // no WebCrypto here, and values live for this visit only.
    SealedCredentialStore(std::map<std::string, std::string> unsealed, bool protectedStorage, Log& log);

    std::optional<std::string> get(std::string_view key) const override;
    bool set(std::string_view key, std::string_view value) override;
    bool remove(std::string_view key) override;

    // The page's answer to a write (exports.cpp); only the key is ever logged.
    static void stored(const std::string& key, bool ok);

private:
    std::map<std::string, std::string, std::less<>> values_;
    bool protected_;
    Log& log_;
};

}  // namespace zenvor::browser
