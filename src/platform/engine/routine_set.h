#pragma once
// The routines a scene has started. The engine resumes them once per frame, in two
// passes: waits for time, frames and requests after the scene's update, then the
// end-of-frame waits. Destroying the set destroys every routine where it waits.
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "platform/engine/routine.h"

namespace zenvor {

using RoutineId = std::uint64_t;

class RoutineSet {
public:
    // `time` is the engine's frame time, read whenever a wait begins or is checked.
    explicit RoutineSet(const FrameTime& time) : time_(&time) {}
    const FrameTime& time() const { return *time_; }
    RoutineSet(const RoutineSet&) = delete;
    RoutineSet& operator=(const RoutineSet&) = delete;

    // Takes a routine whose first step has already run. A routine that finished
    // in that step is dropped (its escaped exception, if any, is rethrown).
    RoutineId start(Routine routine);
    // Ends a routine where it waits; false when it is not running.
    bool stop(RoutineId id);
    void stopAll();

    // First pass of a frame: resumes every routine whose wait (time, next frame,
    // request) is over. Waits that began in this frame are not over yet.
    void resumeDue();
    // Second pass: resumes the routines waiting for the end of the frame.
    void resumeEndOfFrame();

    std::size_t running() const;

    // Where an exception that escapes a resumed routine goes; without one it leaves
    // the pass (and the frame). The failed routine is finished either way.
    std::function<void(std::exception_ptr)> onFailure;

private:
    struct Entry {
        RoutineId id;
        Routine routine;  // emptied when stopped; the entry goes at the end of a pass
    };
    bool isDue(RoutineWait& wait) const;
    void stamp(RoutineWait& wait) const;
    void resumeEntry(std::size_t index);
    void dropFinished();

    const FrameTime* time_;
    std::vector<Entry> entries_;
    RoutineId nextId_ = 1;
    RoutineId resuming_ = 0;        // the routine running right now, if any
    bool stopResuming_ = false;     // it asked to stop itself (or was stopped by another)
};

}  // namespace zenvor
