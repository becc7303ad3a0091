#include "platform/stores/stored_preferences.h"

#include "platform/stores/encrypted_file_store.h"
#include "platform/stores/file_preferences.h"
#include "platform/stores/memory_credential_store.h"
#include "platform/stores/secret_service_store.h"

namespace zenvor {

StoredPreferences::StoredPreferences(std::unique_ptr<KeyValueStore> plain,
                                     std::unique_ptr<CredentialStore> credentials, Log& log)
    : plain_(std::move(plain)), credentials_(std::move(credentials)), log_(log) {}

std::optional<std::string> StoredPreferences::get(std::string_view key) const {
    if (isCredentialKey(key)) return credentials_->get(key);
    return plain_->get(key);
}

// Only the key is ever logged for credentials: the value stays out of every line.
void StoredPreferences::set(std::string_view key, std::string_view value) {
    if (!isCredentialKey(key)) {
        plain_->set(key, value);
        return;
    }
    if (!credentials_->set(key, value))
        log_.error("Preferences: the credential \"" + std::string(key) + "\" was not stored");
}

void StoredPreferences::remove(std::string_view key) {
    if (!isCredentialKey(key)) {
        plain_->remove(key);
        return;
    }
    if (!credentials_->remove(key))
        log_.error("Preferences: the credential \"" + std::string(key) + "\" was not removed");
}

void StoredPreferences::flush() { plain_->flush(); }

std::unique_ptr<Preferences> openDefaultPreferences(Log& log) {
    return openDefaultPreferences(log, processEnvironment());
}

std::unique_ptr<Preferences> openDefaultPreferences(Log& log, const EnvLookup& env) {
    auto plain = std::make_unique<FilePreferences>(FilePreferences::defaultPath(env), log);
    std::unique_ptr<CredentialStore> credentials;
    // ZENVOR_CREDENTIALS=secret-service: never the sealed file, whose key lies beside it.
    const bool serviceOnly = env("ZENVOR_CREDENTIALS").value_or("") == "secret-service";
    if (secretServiceReachable(env)) {
        log.info("Credentials: kept in the Secret Service");
        credentials = std::make_unique<SecretServiceStore>(log);
    } else if (serviceOnly) {
        log.error("Credentials: no Secret Service answers and ZENVOR_CREDENTIALS asks for it; "
                  "signed-in state lasts for this run only");
        credentials = std::make_unique<MemoryCredentialStore>();
    } else {
        log.info("Credentials: no Secret Service answers; kept in an encrypted file");
        credentials = std::make_unique<EncryptedFileStore>(EncryptedFileStore::defaultDataPath(env),
                                                           EncryptedFileStore::defaultKeyPath(env), log);
    }
    return std::make_unique<StoredPreferences>(std::move(plain), std::move(credentials), log);
}

}  // namespace zenvor
