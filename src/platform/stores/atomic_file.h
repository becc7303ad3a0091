#pragma once
// Whole-file reads and crash-safe replacement of small files.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zenvor {

struct IoResult {
    bool ok = true;
    // What went wrong, with the path; empty when ok.
    std::string error;
    explicit operator bool() const { return ok; }
    static IoResult failure(std::string message) { return {false, std::move(message)}; }
};

struct ReadResult {
    enum class Status { Read, Missing, Failed };
    Status status = Status::Missing;
    std::string bytes;
    // Set when status is Failed.
    std::string error;
};

ReadResult readWholeFile(const std::filesystem::path& path);

// Creates the folder and its parents; new folders get `mode`.
IoResult ensureFolder(const std::filesystem::path& folder, mode_t mode = 0700);

// A file written under a temporary name in the folder of `path` and put in its place
// whole by commit(): what is written arrives complete or not at all, and a failed or
// abandoned write leaves neither a partial file nor the temporary one. A writer that
// takes a path (a video encoder) writes to temporary(), which keeps the extension of
// `path` for writers that choose their format by it.
class ReplacingFile {
public:
    explicit ReplacingFile(std::filesystem::path path, mode_t mode = 0600);
    ~ReplacingFile();  // removes the temporary file unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Why the temporary file could not be made, or the first write that failed.
    const IoResult& status() const { return status_; }
    const std::filesystem::path& temporary() const { return temporary_; }
    // Appends; false once anything failed (status() says what).
    bool write(std::string_view bytes);
    // fsyncs and closes the temporary file, renames it over `path`, fsyncs the folder.
    IoResult commit();

private:
    IoResult fail(std::string_view what, int err);

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool committed_ = false;
    IoResult status_;
};

// Replaces `path` by `bytes`: writes a temporary file in the same folder, fsyncs it,
// renames it over `path` and fsyncs the folder. A crash at any point leaves either the
// old content or the new one under `path`, never a mix. The file gets `mode`.
IoResult writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                             mode_t mode = 0600);

// Moves `path` to the first free name among "<path>.corrupt", "<path>.corrupt.2", ...
// so that a file we could not read is kept for a person to look at.
// Returns the new name, or nothing when the move failed (error filled in).
std::optional<std::filesystem::path> setAside(const std::filesystem::path& path,
                                              std::string* error);

// fsyncs an existing file; a missing file is not an error.
IoResult syncFile(const std::filesystem::path& path);

}  // namespace zenvor
