#pragma once
// Demo content for a fresh database: users to sign in with, a test of each
// layout with its QR code, a catalogue and some results to rank against.
#include <optional>
#include <string>
#include <vector>

#include "store.h"

namespace zenvor::server {

struct DemoAccount {
    std::string username;
    std::string password;     // generated for this database; only its hash is stored
    std::string role;         // "öğretmen" or "öğrenci"
    std::string uid;          // the user id the student sign-in hands out
    std::string studentCode;  // student sign-in code; empty for a teacher
};

struct DemoContent {
    std::vector<DemoAccount> accounts;
    std::vector<Test> tests;
    std::size_t results = 0;
};

// Fills the store only when it is empty; otherwise changes nothing and returns nothing.
std::optional<DemoContent> seedDemo(Store& store);

}  // namespace zenvor::server
