#pragma once
// Steps an engine without a window, at a fixed frame rate: for tests and the
// command-line tools. Frame time advances by exactly 1 / framesPerSecond a frame.
#include <chrono>
#include <functional>

#include "platform/engine/engine.h"

namespace zenvor {

class HeadlessRunner {
public:
    explicit HeadlessRunner(Engine& engine, double framesPerSecond = 60)
        : engine_(engine), frameSeconds_(1.0 / framesPerSecond) {}

    // Steps `count` frames.
    void frames(int count);
    // Steps until `done` holds after a frame, at most `maxFrames` frames; returns
    // whether it came to hold. Checked once before the first frame as well.
    bool until(const std::function<bool()>& done, int maxFrames = 600);
    // Steps until `done` holds while work outside the engine completes in real time
    // (a server on loopback): `pause` of wall-clock time passes between frames, for at
    // most `limit` in all. Headless frames alone take no time at all.
    bool untilInRealTime(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(20),
                         std::chrono::milliseconds pause = std::chrono::milliseconds(1));
    // Steps frames covering `seconds` of frame time (rounded up to whole frames).
    void seconds(double seconds);

    double frameSeconds() const { return frameSeconds_; }
    Engine& engine() { return engine_; }

private:
    Engine& engine_;
    double frameSeconds_;
};

}  // namespace zenvor
