#pragma once
// Videos and cameras opened for reading frame by frame, guarded against hostile files:
// a file must start as a container this tool reads before FFmpeg probes it, its frame
// size is checked before a frame is decoded, and only FFmpeg (files) and V4L2
// (cameras) are used, whose opens and reads give up after a time-out; the other
// backends would try any file themselves and may block on a stalled device.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <opencv2/videoio.hpp>

#include "inputs.h"

namespace zenvor::cli {

// FFmpeg gives up opening a file, or reading its next frame, after this long.
inline constexpr int kVideoTimeoutMs = 10000;
// A camera that delivers no frame for this long counts as stopped.
inline constexpr int kCameraStallSeconds = 5;

struct VideoOpened {
    std::string error;       // why it cannot be read; empty when `capture` is open
    long declaredFrames = 0; // the frames a file's header declares; 0 for a camera or unknown
};

// Opens a Video or Camera input into `capture`.
VideoOpened OpenVideo(const Input& input, cv::VideoCapture& capture);

// Why a video file that starts with `head` (its first bytes) and holds `size` bytes
// is not handed to FFmpeg: empty, no container this tool reads, or (Y4M, whose
// header says it) frames too large. Nothing when it may be opened.
std::optional<std::string> VideoFileRefusal(std::string_view head, std::uintmax_t size);

// Why frames of this size are not read: larger than the pictures' limit, or too
// small to hold a form. Nothing when they are read.
std::optional<std::string> FrameSizeRefusal(double width, double height);

// Settings the video libraries read from the environment once, at their first use:
// FFmpeg's own complaints kept off the terminal (each input's reason says what went
// wrong) and a camera's wait for a frame bounded. A value the user set stays.
void SetUpVideoLibraries();

}  // namespace zenvor::cli
