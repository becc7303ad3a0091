/*
 * Opens a video file or a camera into a cv::VideoCapture, or returns the reason it will not be
 * read. A file passes checks on its first bytes and its size before FFmpeg sees it, while a camera
 * goes directly to its backend; both then have their frame size checked. SetUpVideoLibraries has
 * to run before the first open, because the libraries read those environment settings once.
 */
#include "video_source.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "picture_size.h"

namespace fs = std::filesystem;

namespace zenvor::cli {
namespace {

// Shown to the user in refusals. A new container has to be added here, in knownContainer and in
// the format whitelist below.
constexpr std::string_view kReadable = "AVI, MP4, MOV, MKV, WebM, MPEG, Y4M or MJPEG";

// The demuxers FFmpeg may use (one per container above; it would otherwise try some
// three hundred, playlists among them that open other files and addresses), and
// local files as the only protocol.
constexpr const char* kFfmpegOptions =
    "format_whitelist;avi,mov,matroska,mpeg,mpegts,mpegvideo,yuv4mpegpipe,mjpeg"
    "|protocol_whitelist;file";

// The length is compared first, so substr never gets an offset past the end and a short head
// simply fails to match. "AVI " at 8 needs at least 12 bytes.
bool startsWith(std::string_view head, std::string_view magic, std::size_t at = 0) {
    return head.size() >= at + magic.size() && head.substr(at, magic.size()) == magic;
}

bool knownContainer(std::string_view head) {
    // RIFF alone would also let WAV sound files through, so the form name at offset 8 is checked
    // too.
    if (startsWith(head, "RIFF") && startsWith(head, "AVI ", 8)) return true;
    // These files open with a four-byte box size, so the box name is looked for at offset 4.
    for (std::string_view box : {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"})
        if (startsWith(head, box, 4)) return true;  // MP4 and QuickTime
    if (startsWith(head, "\x1A\x45\xDF\xA3")) return true;  // Matroska and WebM
    // The explicit length matters: built from the bare literal, the view would end at the first
    // zero byte, be empty and match every file.
    if (startsWith(head, std::string_view("\0\0\1\xBA", 4)) || startsWith(head, std::string_view("\0\0\1\xB3", 4)))
        return true;  // MPEG program stream, MPEG video
    // One byte is weak evidence, so the start of the second packet is checked as well whenever the
    // head reaches it.
    if (!head.empty() && head[0] == '\x47' && (head.size() <= 188 || head[188] == '\x47'))
        return true;  // MPEG transport stream: 188-byte packets
    if (startsWith(head, "YUV4MPEG2 ")) return true;
    return startsWith(head, "\xFF\xD8\xFF");  // JPEG frames one after another
}

// A Y4M header's W and H: "YUV4MPEG2 W640 H480 F30:1 ...".
std::optional<PictureSize> y4mFrameSize(std::string_view head) {
    // Only the first line is parsed; without a newline the whole head is taken as that line.
    const std::string_view line = head.substr(0, head.find('\n'));
    double sides[2] = {0, 0};
    for (std::size_t at = 0; at < line.size();) {
        // min turns "no further space" into the end of the line, so the last field is still read
        // and the loop then ends.
        const std::size_t end = std::min(line.find(' ', at), line.size());
        const std::string_view field = line.substr(at, end - at);
        if (field.size() > 1 && (field[0] == 'W' || field[0] == 'H')) {
            long long v = 0;
            const auto [ptr, ec] = std::from_chars(field.data() + 1, field.data() + field.size(), v);
            // The number must fill the field: "W640" gives 640, while "W64x" or an overflowing
            // value gives nothing. A missing W or H stays 0, which FrameSizeRefusal rejects.
            if (ec != std::errc() || ptr != field.data() + field.size()) return std::nullopt;
            sides[field[0] == 'W' ? 0 : 1] = static_cast<double>(v);
        }
        at = end + 1;
    }
    return PictureSize{sides[0], sides[1]};
}

// An empty variable counts as unset. With `after`, a user's value X becomes "X|value", and a
// second call would append the value again.
void addToEnvironment(const char* name, const std::string& value, bool after) {
    const char* was = std::getenv(name);
    if (was == nullptr || *was == '\0') ::setenv(name, value.c_str(), 1);
    else if (after) ::setenv(name, (std::string(was) + "|" + value).c_str(), 1);
}

VideoOpened openFile(const std::string& path, cv::VideoCapture& capture) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {"cannot open the file"};
    std::string head(4096, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cuts the buffer to the bytes really read, so that a short file is not judged by the zero
    // padding.
    head.resize(static_cast<std::size_t>(file.gcount()));
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    // If the size cannot be determined, the number of bytes read stands in for it, and a file that
    // yielded none is still refused as empty.
    if (auto why = VideoFileRefusal(head, ec ? head.size() : size)) return {*why};
    // "file:" so that no part of the name is taken for another protocol.
    const std::string url = "file:" + fs::absolute(path, ec).string();
    if (!capture.open(url, cv::CAP_FFMPEG,
                      {cv::CAP_PROP_OPEN_TIMEOUT_MSEC, kVideoTimeoutMs, cv::CAP_PROP_READ_TIMEOUT_MSEC,
                       kVideoTimeoutMs}))
        return {"cannot open the video: it is cut short, damaged, or holds no video this tool decodes"};
    if (auto why = FrameSizeRefusal(capture.get(cv::CAP_PROP_FRAME_WIDTH), capture.get(cv::CAP_PROP_FRAME_HEIGHT)))
        return {*why};
    const double frames = capture.get(cv::CAP_PROP_FRAME_COUNT);
    // The range is checked before the cast, since converting NaN or a value too large for long is
    // undefined. A count of 250 stays 250; -1 becomes 0, meaning unknown.
    return {"", std::isfinite(frames) && frames > 0 && frames < 1e12 ? static_cast<long>(frames) : 0};
}

VideoOpened openCamera(int device, cv::VideoCapture& capture) {
    const std::string name = "camera " + std::to_string(device);
#if defined(__linux__)
    std::error_code ec;
    // With `ec` a failed check counts as a missing device instead of throwing.
    if (!fs::exists("/dev/video" + std::to_string(device), ec))
        return {"no " + name + " on this machine (no /dev/video" + std::to_string(device) + ")"};
    const int api = cv::CAP_V4L2;
#else
    const int api = cv::CAP_ANY;
#endif
    if (!capture.open(device, api)) return {"cannot open " + name};
    if (auto why = FrameSizeRefusal(capture.get(cv::CAP_PROP_FRAME_WIDTH), capture.get(cv::CAP_PROP_FRAME_HEIGHT)))
        return {*why};
    return {};
}

}  // namespace

std::optional<std::string> VideoFileRefusal(std::string_view head, std::uintmax_t size) {
    if (size == 0) return "empty file";
    if (!knownContainer(head)) return "not a video this tool reads (" + std::string(kReadable) + ")";
    // Y4M states its frame size in plain text, so oversized frames can be refused here, before the
    // file is opened for decoding.
    if (startsWith(head, "YUV4MPEG2 ")) {
        const auto frame = y4mFrameSize(head);
        if (!frame) return "the Y4M header gives no frame size";
        if (auto why = FrameSizeRefusal(frame->width, frame->height)) return why;
    }
    return std::nullopt;
}

std::optional<std::string> FrameSizeRefusal(double width, double height) {
    const std::string subject = "the video's frames are";
    // Comes first so that the limit checks below see only finite, positive sides.
    if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0))
        return "the video gives no frame size";
    if (auto why = PictureSizeRefusal({width, height}, subject)) return why;
    if (auto why = TooSmallToRead({width, height}, subject)) return why;
    return std::nullopt;
}

// Every kind other than Camera is opened as a file path, so callers pass only Video or Camera
// inputs. Success is told by an empty `error`.
VideoOpened OpenVideo(const Input& input, cv::VideoCapture& capture) {
    return input.kind == Input::Kind::Camera ? openCamera(input.device, capture)
                                             : openFile(input.path, capture);
}

// Call it before other threads start, since setenv is not safe alongside threads that read the
// environment.
void SetUpVideoLibraries() {
    addToEnvironment("OPENCV_FFMPEG_LOGLEVEL", "-8", false);  // AV_LOG_QUIET
    addToEnvironment("OPENCV_VIDEOIO_V4L_SELECT_TIMEOUT", std::to_string(kCameraStallSeconds), false);
    // The whitelists go last, so that they hold whatever else the user set.
    addToEnvironment("OPENCV_FFMPEG_CAPTURE_OPTIONS", kFfmpegOptions, true);
}

}  // namespace zenvor::cli
