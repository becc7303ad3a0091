/*
 * Makes random tokens, ids, salts and passwords, and turns secrets into text fit for storing, all
 * through libsodium. initCrypto() must run before the rest. hashPassword() gives a different
 * string each time and needs verifyPassword() to check it, while digest() and slowDigest() repeat
 * their result and so can serve as lookup keys.
 */
#include "credentials.h"

#include <sodium.h>

#include <stdexcept>

namespace zenvor::server {

PasswordCost PasswordCost::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::minimum() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

void initCrypto() {
    // sodium_init() returns 1 when it has already run, so repeated calls pass.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

// The result carries its own random salt and cost, so verifyPassword() needs neither, and hashes
// made under an older cost still verify.
std::string hashPassword(std::string_view password, const PasswordCost& cost) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), cost.opsLimit, cost.memLimit) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

bool verifyPassword(std::string_view password, const std::string& hash) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

namespace {

std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex also writes a closing NUL: 32 bytes need 65 characters, and pop_back() leaves
    // 64.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    sodium_memzero(raw.data(), raw.size());
    hex.pop_back();
    return hex;
}

}  // namespace

std::string newToken() { return randomHex(32); }

std::string newUserId() { return randomHex(16); }

bool sameSecret(std::string_view a, std::string_view b) {
    // Digests first, so that the comparison has one length whatever was sent.
    const std::string da = digest(a), db = digest(b);
    // Both digests have 64 characters, so one length serves for the two.
    return sodium_memcmp(da.data(), db.data(), da.size()) == 0;
}

std::string newPassword(std::size_t length) {
    static constexpr std::string_view alphabet = "abcdefghjkmnpqrstuvwxyz23456789";
    std::string out;
    out.reserve(length);
    // randombytes_uniform avoids the bias of a plain remainder over 31 characters. Each character
    // adds just under 5 bits, so 16 of them hold about 79.
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(alphabet[randombytes_uniform(static_cast<uint32_t>(alphabet.size()))]);
    return out;
}

std::string newSalt() { return randomHex(crypto_pwhash_SALTBYTES); }

// Salt and cost are both part of the result: changing either means that digests stored earlier are
// no longer found.
std::string slowDigest(std::string_view secret, const std::string& saltHex, const PasswordCost& cost) {
    unsigned char salt[crypto_pwhash_SALTBYTES];
    if (sodium_hex2bin(salt, sizeof salt, saltHex.data(), saltHex.size(), nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("the stored salt is not hexadecimal");
    unsigned char raw[32];
    if (crypto_pwhash(raw, sizeof raw, secret.data(), secret.size(), salt, cost.opsLimit, cost.memLimit,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("code hashing ran out of memory");
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return hex;
}

std::string digest(std::string_view secret) {
    unsigned char raw[crypto_generichash_BYTES];
    // No key is passed, so equal input gives equal text in every process.
    crypto_generichash(raw, sizeof raw, reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size(), nullptr, 0);
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return hex;
}

}  // namespace zenvor::server
