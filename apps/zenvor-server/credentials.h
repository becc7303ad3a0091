#pragma once
// Password hashes, session tokens and digests of secrets. Nothing here keeps a
// secret in clear: passwords become Argon2id strings, tokens and codes digests.
#include <cstddef>
#include <string>
#include <string_view>

namespace zenvor::server {

// Work factors of the password hash; tests use the library minimum to stay fast.
struct PasswordCost {
    unsigned long long opsLimit;  // passes over memory
    std::size_t memLimit;         // bytes of memory
    static PasswordCost interactive();
    static PasswordCost minimum();
};

// Prepares the crypto library once; every other call here relies on it.
void initCrypto();

std::string hashPassword(std::string_view password, const PasswordCost& cost);
bool verifyPassword(std::string_view password, const std::string& hash);

// A fresh random token of 64 hexadecimal characters.
std::string newToken();
// A fresh random user id of 32 hexadecimal characters: it names a user's results
// in requests that carry no sign-in, so it must not be guessable.
std::string newUserId();
// Compares two secrets in time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b);
// A random password of `length` characters that is easy to type: lower-case
// letters and digits without look-alikes.
std::string newPassword(std::size_t length);

// A random salt for slowDigest, as hexadecimal text.
std::string newSalt();
// Hexadecimal Argon2id digest of a short secret under the database's salt: one
// value per secret, so that it can be looked up, yet slow to try candidates
// against.
std::string slowDigest(std::string_view secret, const std::string& saltHex, const PasswordCost& cost);

// Hexadecimal BLAKE2b-256 digest: what the store keeps in place of a token or code.
std::string digest(std::string_view secret);

}  // namespace zenvor::server
