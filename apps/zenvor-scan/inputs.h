#pragma once
// What the command line names: images, folders of images, video files, cameras.
#include <string>
#include <vector>

namespace zenvor::cli {

struct Input {
    enum class Kind { Image, Video, Camera };
    Kind kind;
    std::string path;   // as the user wrote it (folders expand to their files)
    int device = -1;    // Camera only
};

struct ExpandedInputs {
    std::vector<Input> inputs;
    std::vector<std::string> errors;  // names that are neither a file, a folder nor camera:N
};

// Folders expand to their image and video files, sorted by name, not recursing.
ExpandedInputs ExpandInputs(const std::vector<std::string>& names);

bool IsImageFile(const std::string& path);
bool IsVideoFile(const std::string& path);

}  // namespace zenvor::cli
