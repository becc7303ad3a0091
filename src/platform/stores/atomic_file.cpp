#include "platform/stores/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace zenvor {
namespace fs = std::filesystem;

namespace {

std::string describe(std::string_view what, const fs::path& path, int err) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Makes a finished rename durable: without this the new directory entry may be lost
// on power failure even though the file's data reached the disk.
void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

ReadResult readWholeFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {ReadResult::Status::Missing, {}, {}};
        return {ReadResult::Status::Failed, {}, describe("Cannot open", path, errno)};
    }
    std::string bytes;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return {ReadResult::Status::Failed, {}, describe("Cannot read", path, err)};
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return {ReadResult::Status::Read, std::move(bytes), {}};
}

IoResult ensureFolder(const fs::path& folder, mode_t mode) {
    if (folder.empty()) return {};
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return {};
    if (!folder.parent_path().empty() && folder.parent_path() != folder) {
        if (auto r = ensureFolder(folder.parent_path(), mode); !r) return r;
    }
    if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST)
        return IoResult::failure(describe("Cannot create folder", folder, errno));
    if (!fs::is_directory(folder, ec))
        return IoResult::failure("Not a folder: " + folder.string());
    return {};
}

IoResult writeFileAtomically(const fs::path& path, std::string_view bytes, mode_t mode) {
    const fs::path folder = path.parent_path();
    if (auto r = ensureFolder(folder); !r) return r;

    std::string tmpl = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return IoResult::failure(describe("Cannot create a temporary file for", path, errno));
    const fs::path tmp(name.data());

    auto fail = [&](std::string_view what) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return IoResult::failure(describe(what, tmp, err));
    };
    if (::fchmod(fd, mode) != 0) return fail("Cannot set the mode of");
    if (!writeAll(fd, bytes)) return fail("Cannot write");
    if (::fsync(fd) != 0) return fail("Cannot sync");
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return IoResult::failure(describe("Cannot close", tmp, err));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return IoResult::failure(describe("Cannot replace", path, err));
    }
    syncFolder(folder);
    return {};
}

std::optional<fs::path> setAside(const fs::path& path, std::string* error) {
    for (int n = 1; n < 1000; ++n) {
        fs::path target = path;
        target += n == 1 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        // link() refuses to replace an existing name, so an older copy is never lost.
        if (::link(path.c_str(), target.c_str()) == 0) {
            ::unlink(path.c_str());
            syncFolder(path.parent_path());
            return target;
        }
        if (errno != EEXIST) {
            if (error) *error = describe("Cannot keep a copy of", path, errno);
            return std::nullopt;
        }
    }
    if (error) *error = "Too many kept copies of " + path.string();
    return std::nullopt;
}

IoResult syncFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        return IoResult::failure(describe("Cannot open", path, errno));
    }
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    if (rc != 0) return IoResult::failure(describe("Cannot sync", path, err));
    return {};
}

}  // namespace zenvor
