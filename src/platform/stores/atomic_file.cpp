/*
 * Reads whole files and replaces them durably with POSIX calls, handing errors back as values that
 * carry the path and the system's error text. A replacement goes through ReplacingFile: the
 * constructor creates a temporary file beside the target, write() appends to it, commit() syncs,
 * closes and renames it, and the destructor removes what was not committed. The first failure
 * stays in status_ and turns the later steps into no-ops, so checking the result of commit() is
 * enough.
 */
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
    // write() may take fewer bytes than asked, so the loop drops what was taken and goes on: if 4
    // of 10 bytes are written, the next call gets the remaining 6.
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
    // An empty folder comes from a path without a folder part, so the current directory is synced.
    // A failure is not reported; the rename or link has already taken effect by now.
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
            // close() may change errno, so the reason is saved first.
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
    // mkdir creates one level only, so parents come first. The comparison with the folder itself
    // ends the recursion at the root, whose parent is the root.
    if (!folder.parent_path().empty() && folder.parent_path() != folder) {
        if (auto r = ensureFolder(folder.parent_path(), mode); !r) return r;
    }
    // EEXIST is accepted because another process may have created the folder since the check
    // above; the test below still refuses a name that is not a folder.
    if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST)
        return IoResult::failure(describe("Cannot create folder", folder, errno));
    if (!fs::is_directory(folder, ec))
        return IoResult::failure("Not a folder: " + folder.string());
    return {};
}

ReplacingFile::ReplacingFile(fs::path path, mode_t mode) : path_(std::move(path)) {
    // mkostemps fills in the six X's and must be told how many characters follow them. For
    // clip.mp4 the template is .clip.mp4.tmp-XXXXXX.mp4 and the suffix length is 4. Using the
    // target's own folder keeps the later rename within one file system.
    const std::string extension = path_.extension().string();
    std::string tmpl =
        (path_.parent_path() / ("." + path_.filename().string() + ".tmp-XXXXXX" + extension)).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    fd_ = ::mkostemps(name.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    if (fd_ < 0) {
        status_ = IoResult::failure(describe("Cannot write", path_, errno));
        return;
    }
    temporary_ = fs::path(name.data());
    if (::fchmod(fd_, mode) != 0) fail("Cannot set the mode of", errno);
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    // temporary_ is empty when mkostemps failed, and then there is nothing to remove.
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

// Failures name the file the user asked for: the temporary one is ours.
IoResult ReplacingFile::fail(std::string_view what, int err) {
    if (status_) status_ = IoResult::failure(describe(what, path_, err));
    return status_;
}

bool ReplacingFile::write(std::string_view bytes) {
    if (!status_) return false;
    if (!writeAll(fd_, bytes)) fail("Cannot write", errno);
    return static_cast<bool>(status_);
}

IoResult ReplacingFile::commit() {
    if (!status_) return status_;
    // The data must be on disk before the rename, or a crash could leave the final name on
    // incomplete content.
    if (::fsync(fd_) != 0) return fail("Cannot write", errno);
    const int closed = ::close(fd_);
    // Cleared before the result is looked at, so that the destructor does not close the descriptor
    // a second time when close() reports an error.
    fd_ = -1;
    if (closed != 0) return fail("Cannot write", errno);
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) return fail("Cannot replace", errno);
    committed_ = true;
    syncFolder(path_.parent_path());
    return status_;
}

IoResult writeFileAtomically(const fs::path& path, std::string_view bytes, mode_t mode) {
    if (auto r = ensureFolder(path.parent_path()); !r) return r;
    ReplacingFile file(path, mode);
    file.write(bytes);
    return file.commit();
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
        // Only a taken name moves on to the next number; any other error ends the search at once.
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
    // fsync accepts a read-only descriptor and covers data written earlier through other
    // descriptors.
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    if (rc != 0) return IoResult::failure(describe("Cannot sync", path, err));
    return {};
}

}  // namespace zenvor
