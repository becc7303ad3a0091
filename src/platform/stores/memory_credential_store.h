#pragma once
// Credentials held for this run only: what the application keeps when protected
// storage is required and none answers. Nothing reaches the disk.
#include <map>
#include <string>

#include "platform/stores/credential_store.h"

namespace zenvor {

class MemoryCredentialStore final : public CredentialStore {
public:
    std::optional<std::string> get(std::string_view key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    bool set(std::string_view key, std::string_view value) override {
        values_.insert_or_assign(std::string(key), std::string(value));
        return true;
    }
    bool remove(std::string_view key) override {
        if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
        return true;
    }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace zenvor
