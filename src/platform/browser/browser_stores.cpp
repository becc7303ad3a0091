/*
 * Keeps preferences in the page's storage and credentials in memory, with a sealed copy at the
 * page where it can protect them. Preference calls go straight through. Credential reads use the
 * map alone; writes change the map first and then tell the page, whose answer arrives later in
 * stored().
 */
#include "platform/browser/browser_stores.h"

#include "platform/browser/page.h"

namespace zenvor::browser {
namespace {

// stored() is static and has no store at hand, so the constructor leaves its log here.
Log*& StoreLog() {
    static Log* log = nullptr;
    return log;
}

}  // namespace

std::optional<std::string> LocalStoragePreferences::get(std::string_view key) const {
    return page::prefGet(std::string(key));
}

void LocalStoragePreferences::set(std::string_view key, std::string_view value) {
    page::prefSet(std::string(key), std::string(value));
}

void LocalStoragePreferences::remove(std::string_view key) { page::prefRemove(std::string(key)); }

SealedCredentialStore::SealedCredentialStore(std::map<std::string, std::string> unsealed,
                                             bool protectedStorage, Log& log)
    : values_(unsealed.begin(), unsealed.end()), protected_(protectedStorage), log_(log) {
    StoreLog() = &log_;
    if (!protected_)
        log_.info("Credentials: this page has no WebCrypto; the sign-in lasts for this visit only");
}

std::optional<std::string> SealedCredentialStore::get(std::string_view key) const {
    // The map's transparent comparison finds a string_view without building a string.
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool SealedCredentialStore::set(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    if (protected_) page::credentialSet(std::string(key), std::string(value));
    // True means held in memory; a failed sealing is only logged later, by stored().
    return true;
}

bool SealedCredentialStore::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    // Sent even for a key the map lacks, as the page may still hold one it could not unseal.
    if (protected_) page::credentialRemove(std::string(key));
    return true;
}

void SealedCredentialStore::stored(const std::string& key, bool ok) {
    if (ok || StoreLog() == nullptr) return;
    StoreLog()->error("Credentials: \"" + key + "\" could not be sealed; it lasts for this visit only");
}

}  // namespace zenvor::browser
