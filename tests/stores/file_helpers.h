/*
 * Reads and writes whole files in binary mode, so bytes compare exactly, and reads a file's
 * permission bits, for the store tests to hold against what is on disk.
 */
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zenvor::test {

inline std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

inline unsigned permissionBits(const std::filesystem::path& p) {
    struct stat st {};
    // 0xFFFF lies above anything the mask 07777 can give, so a failed stat never equals an
    // expected mode.
    if (::stat(p.c_str(), &st) != 0) return 0xFFFF;
    return st.st_mode & 07777;
}

}  // namespace zenvor::test
