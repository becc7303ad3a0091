#pragma once
// Credentials in a file sealed with libsodium's secretbox, for machines without a
// Secret Service. The key lives in a separate file; both are mode 0600.
#include <array>
#include <filesystem>
#include <map>
#include <string>

#include "platform/log.h"
#include "platform/stores/credential_store.h"
#include "platform/stores/user_folders.h"

namespace zenvor {

class EncryptedFileStore final : public CredentialStore {
public:
    // Reads and opens both files now. Files that cannot be opened (missing key, wrong
    // key, damaged data) are logged, the store starts empty, and both files are set
    // aside as ".corrupt" before the next write.
    EncryptedFileStore(std::filesystem::path dataFile, std::filesystem::path keyFile, Log& log);
    ~EncryptedFileStore() override;
    EncryptedFileStore(const EncryptedFileStore&) = delete;
    EncryptedFileStore& operator=(const EncryptedFileStore&) = delete;

    // <configuration folder>/credentials.sealed and credentials.key
    static std::filesystem::path defaultDataPath(const EnvLookup& env);
    static std::filesystem::path defaultKeyPath(const EnvLookup& env);

    std::optional<std::string> get(std::string_view key) const override;
    bool set(std::string_view key, std::string_view value) override;
    bool remove(std::string_view key) override;

private:
    using Key = std::array<unsigned char, 32>;
    void load();
    bool loadKey();
    bool save();
    bool prepareForWrite();

    std::filesystem::path dataFile_;
    std::filesystem::path keyFile_;
    Log& log_;
    std::map<std::string, std::string, std::less<>> values_;
    Key key_{};
    bool haveKey_ = false;
    bool setAsidePending_ = false;
};

}  // namespace zenvor
