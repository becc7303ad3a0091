#pragma once
// A folder of this test process's own, so parallel runs never share files.
#include <filesystem>
#include <string>

#include <unistd.h>

namespace zenvor::desktop::testing {

// Removed when the process ends.
inline std::filesystem::path Scratch() {
    struct Folder {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("zenvor_desktop_test_" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

}  // namespace zenvor::desktop::testing
