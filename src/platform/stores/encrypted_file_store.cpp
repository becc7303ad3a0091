/*
 * Keeps credentials in a map in memory and mirrors them to a file sealed with a random key from a
 * second file. The constructor loads the key, then the data; get() reads only the map, while set()
 * and the removal of a present key reseal and rewrite the whole data file through save(). Trouble
 * with either file while loading raises setAsidePending_, which makes the next save() move the
 * files away and generate a new key before it writes.
 */
#include "platform/stores/encrypted_file_store.h"

#include <sodium.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/stores/atomic_file.h"

namespace zenvor {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// File layout: magic, nonce, secretbox(JSON object of texts).
constexpr std::string_view kMagic = "ZVC1";

// Clears a text that held secrets before its memory is given back.
struct Wiped {
    std::string text;
    // sodium_memzero is not optimised away, as a plain memset on memory about to be freed may be.
    ~Wiped() { sodium_memzero(text.data(), text.size()); }
};

}  // namespace

EncryptedFileStore::EncryptedFileStore(fs::path dataFile, fs::path keyFile, Log& log)
    : dataFile_(std::move(dataFile)), keyFile_(std::move(keyFile)), log_(log) {
    // The header spells the key size as a plain 32 without including libsodium; the build stops
    // here if the two ever differ.
    static_assert(std::tuple_size_v<Key> == crypto_secretbox_KEYBYTES);
    // sodium_init() returns 1 when the library is already initialised, so only a negative result
    // is an error and several stores can be created.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    load();
}

EncryptedFileStore::~EncryptedFileStore() {
    sodium_memzero(key_.data(), key_.size());
    for (auto& [k, v] : values_) sodium_memzero(v.data(), v.size());
}

fs::path EncryptedFileStore::defaultDataPath(const EnvLookup& env) {
    return userConfigFolder(env) / "credentials.sealed";
}

fs::path EncryptedFileStore::defaultKeyPath(const EnvLookup& env) {
    return userConfigFolder(env) / "credentials.key";
}

bool EncryptedFileStore::loadKey() {
    ReadResult read = readWholeFile(keyFile_);
    // Not logged here, because on a first run neither file exists. load() reports the absent key
    // only if there is a data file that needs it.
    if (read.status == ReadResult::Status::Missing) return false;
    Wiped bytes{std::move(read.bytes)};
    if (read.status == ReadResult::Status::Failed) {
        log_.error("Credentials: " + read.error);
        setAsidePending_ = true;
        return false;
    }
    if (bytes.text.size() != key_.size()) {
        log_.error("Credentials: the key file " + keyFile_.string() + " has the wrong size");
        setAsidePending_ = true;
        return false;
    }
    std::copy(bytes.text.begin(), bytes.text.end(), key_.begin());
    haveKey_ = true;
    return true;
}

void EncryptedFileStore::load() {
    loadKey();
    ReadResult read = readWholeFile(dataFile_);
    if (read.status == ReadResult::Status::Missing) return;
    auto unreadable = [&](const std::string& why) {
        log_.error("Credentials: " + why + "; starting with no stored credentials");
        setAsidePending_ = true;
    };
    if (read.status == ReadResult::Status::Failed) return unreadable(read.error);
    if (!haveKey_) return unreadable("no usable key for " + dataFile_.string());

    const std::string& bytes = read.bytes;
    const size_t header = kMagic.size() + crypto_secretbox_NONCEBYTES;
    // The shortest valid file has 4 bytes of magic, 24 of nonce and 16 of authentication tag, 44
    // in all. Checking this first keeps the subtraction below from wrapping: a 54-byte file has 26
    // sealed bytes and 10 of plain text.
    if (bytes.size() < header + crypto_secretbox_MACBYTES || bytes.compare(0, kMagic.size(), kMagic) != 0)
        return unreadable(dataFile_.string() + " is not a credentials file");

    const auto* nonce = reinterpret_cast<const unsigned char*>(bytes.data() + kMagic.size());
    const auto* sealed = reinterpret_cast<const unsigned char*>(bytes.data() + header);
    const size_t sealedSize = bytes.size() - header;
    Wiped plain{std::string(sealedSize - crypto_secretbox_MACBYTES, '\0')};
    // The tag is verified as part of opening, so a wrong key and altered data both end here and
    // cannot be told apart.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.text.data()), sealed,
                                   sealedSize, nonce, key_.data()) != 0)
        return unreadable(dataFile_.string() + " does not open with its key");

    json doc = json::parse(plain.text, nullptr, false);
    if (!doc.is_object()) return unreadable(dataFile_.string() + " holds no credentials object");
    for (auto& [k, v] : doc.items())
        if (v.is_string()) values_.emplace(k, v.get<std::string>());
}

std::optional<std::string> EncryptedFileStore::get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool EncryptedFileStore::set(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    // The old value is wiped first, since the assignment may release its buffer without clearing
    // it.
    if (it != values_.end()) sodium_memzero(it->second.data(), it->second.size());
    values_.insert_or_assign(std::string(key), std::string(value));
    // The map already holds the new value if save() fails: get() returns it for the rest of the
    // run, and a later successful save writes it too.
    return save();
}

bool EncryptedFileStore::remove(std::string_view key) {
    auto it = values_.find(key);
    // An absent key counts as removed, and nothing is written.
    if (it == values_.end()) return true;
    sodium_memzero(it->second.data(), it->second.size());
    values_.erase(it);
    return save();
}

// Keeps unreadable files for a person to look at and makes sure a key is on disk
// before anything is sealed with it.
bool EncryptedFileStore::prepareForWrite() {
    if (setAsidePending_) {
        // Data and key are moved as a pair, since sealed data is useless without its key. If the
        // key cannot be moved after the data was, the flag stays set; the next attempt skips the
        // absent data file and tries the key again.
        for (const fs::path& p : {dataFile_, keyFile_}) {
            std::error_code ec;
            if (!fs::exists(p, ec)) continue;
            std::string error;
            auto kept = setAside(p, &error);
            if (!kept) {
                log_.error("Credentials: " + error + "; changes are kept in memory only");
                return false;
            }
            log_.info("Credentials: the unreadable file is kept as " + kept->string());
        }
        setAsidePending_ = false;
        // Even a key that loaded properly is dropped, because its file has just been moved away; a
        // new one is generated below.
        haveKey_ = false;
    }
    if (haveKey_) return true;
    crypto_secretbox_keygen(key_.data());
    std::string_view keyBytes(reinterpret_cast<const char*>(key_.data()), key_.size());
    if (auto r = writeFileAtomically(keyFile_, keyBytes, 0600); !r) {
        log_.error("Credentials: " + r.error);
        return false;
    }
    // Set only once the key is on disk. After a failed write the next save generates another key
    // instead of sealing data with one that would be lost at exit.
    haveKey_ = true;
    return true;
}

bool EncryptedFileStore::save() {
    if (!prepareForWrite()) return false;
    Wiped plain;
    {
        json doc = json::object();
        for (const auto& [k, v] : values_) doc[k] = v;
        // dump() would throw on text that is not UTF-8; with replace, invalid bytes are stored as
        // replacement characters and do not come back unchanged after a reload.
        plain.text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    std::string bytes(kMagic);
    bytes.resize(kMagic.size() + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.text.size());
    auto* nonce = reinterpret_cast<unsigned char*>(bytes.data() + kMagic.size());
    // Each save draws a new nonce, because using one twice with the same key would break the
    // encryption.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    // Writes the tag and then the ciphertext straight after the nonce, the order load() expects.
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.text.data()), plain.text.size(),
                          nonce, key_.data());
    if (auto r = writeFileAtomically(dataFile_, bytes, 0600); !r) {
        log_.error("Credentials: " + r.error);
        return false;
    }
    return true;
}

}  // namespace zenvor
