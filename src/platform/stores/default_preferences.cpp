// The desktop user's stores: the preferences file and the Secret Service or the
// encrypted file. Kept apart from StoredPreferences, which every platform uses.
#include "platform/stores/encrypted_file_store.h"
#include "platform/stores/file_preferences.h"
#include "platform/stores/memory_credential_store.h"
#include "platform/stores/secret_service_store.h"
#include "platform/stores/stored_preferences.h"

namespace zenvor {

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
