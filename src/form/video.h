#pragma once
// A hand-held sheet coming into view, as a video file: the table alone, then the
// sheet sliding in from below, then the sheet held (with a hand's small jitter).
#include <cstdint>
#include <string>

#include "form/photo.h"
#include "form/render.h"

namespace zenvor::form {

struct VideoOptions {
    double seconds = 6;
    double fps = 30;
    double emptyPart = 0.15;  // share of the video with the table alone
    double enterPart = 0.25;  // share spent sliding in; the rest is held
};

struct VideoOutcome {
    WriteOutcome write;
    int frames = 0;
    int heldFrom = 0;         // first frame of the held sheet
    FrameTruth truth;         // the held sheet's reading (corners of the first held frame)
};

// MJPG in an AVI container at the settings' frame size; raw YUV4MPEG2 (I420) when
// the path ends in ".y4m", which browsers' fake cameras play.
VideoOutcome WriteHandHeldVideo(const std::string& path, const FormGeometry& geometry,
                                const FilledForm& form, const PhotoSettings& settings,
                                const VideoOptions& options, std::uint64_t seed);

// Whether a video path names a Y4M file.
bool IsY4mPath(const std::string& path);

}  // namespace zenvor::form
