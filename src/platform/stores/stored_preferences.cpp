/*
 * Presents two stores as one: isCredentialKey() sends each key to either the credential store or
 * the plain one, and get, set and remove must all use that same test, or a value would be looked
 * up where it was not written.
 */
#include "platform/stores/stored_preferences.h"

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
    // This interface returns nothing, so the log line is the only sign of a failed change that
    // this method gives.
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

}  // namespace zenvor
