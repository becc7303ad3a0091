#pragma once
// What the command line names, as a list of named inputs: images, pages of PDFs and
// multi-page TIFFs (one input per page, named FILE#page=N), videos and cameras.
// A name that cannot be read stays in the list with its reason, so a batch reports
// it in its place and reads the rest.
#include <string>
#include <vector>

namespace zenvor::cli {

struct Input {
    enum class Kind { Image, PdfPage, TiffPage, Video, Camera, StandardInput, Unreadable };
    Kind kind = Kind::Image;
    std::string path;    // the file as the user wrote it (folders expand to their files)
    int device = -1;     // Camera only
    int page = 0;        // PdfPage, TiffPage: 1-based page number
    std::string error;   // Unreadable: why

    // How outputs name it: the path, FILE#page=N for a page, camera:N for a camera.
    std::string name() const;

    static Input File(Kind kind, std::string path, int page = 0);
    static Input CameraDevice(std::string name, int device);
    static Input Unreadable(std::string path, std::string why);
};

struct ExpandedInputs {
    std::vector<Input> inputs;
    std::vector<std::string> skipped;  // files in the given folders that are no image, PDF or video
};

// Folders expand to their image, PDF and video files, sorted by name, not recursing;
// PDFs and TIFFs to one input per page; "-" is the one picture on standard input.
ExpandedInputs ExpandInputs(const std::vector<std::string>& names);

bool IsImageFile(const std::string& path);
bool IsVideoFile(const std::string& path);
bool IsPdfFile(const std::string& path);
bool IsTiffFile(const std::string& path);

}  // namespace zenvor::cli
