/*
 * Keeps a scene's suspended routines in the order they were started and resumes those whose wait
 * is over. Each wait is stamped with the current frame and a deadline when its routine is taken in
 * or suspends again, and isDue() compares that stamp with the engine's frame time. Stopping only
 * empties an entry; dropFinished() removes empty and finished ones after a pass has walked the
 * list.
 */
#include "platform/engine/routine_set.h"

#include <algorithm>
#include <utility>

namespace zenvor {
namespace {
// Frame durations are summed in double; 6 x (1/60) must count as 0.1 s.
constexpr double kTimeSlack = 1e-9;
}  // namespace

RoutineId RoutineSet::start(Routine routine) {
    if (routine.done()) {
        routine.rethrowFailure();
        // Ids begin at 1, so 0 never names a running routine.
        return 0;
    }
    stamp(routine.wait());
    const RoutineId id = nextId_++;
    entries_.push_back({id, std::move(routine)});
    return id;
}

// Entries are never erased here, only emptied: a pass may be walking the list.
// A routine that is running right now is destroyed once it has suspended.
bool RoutineSet::stop(RoutineId id) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end() || it->routine.done()) return false;
    if (id == resuming_) {
        // A frame cannot be destroyed while it executes; resumeEntry() reads this flag once
        // control is back.
        stopResuming_ = true;
        return true;
    }
    // The entry is emptied before the frame is destroyed, so destructors in that frame that call
    // back into the set already find the routine done.
    Routine doomed = std::move(it->routine);
    return true;
}

void RoutineSet::stopAll() {
    std::vector<RoutineId> ids;
    for (const Entry& e : entries_) ids.push_back(e.id);
    for (RoutineId id : ids) stop(id);
    if (resuming_ == 0) dropFinished();
}

std::size_t RoutineSet::running() const {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [](const Entry& e) { return !e.routine.done(); }));
}

void RoutineSet::stamp(RoutineWait& wait) const {
    if (wait.stamped) return;
    wait.stamped = true;
    wait.setInFrame = time_->frame;
    // A wait(0.1) begun at 2.0 s is over at 2.1 s.
    wait.deadline = time_->seconds + wait.seconds;
}

bool RoutineSet::isDue(RoutineWait& wait) const {
    // Holds back even wait(0): stamped in frame 7, it is first due in frame 8.
    if (wait.setInFrame >= time_->frame) return false;
    switch (wait.kind) {
        case RoutineWait::Kind::Duration: return time_->seconds + kTimeSlack >= wait.deadline;
        case RoutineWait::Kind::NextFrame: return true;
        case RoutineWait::Kind::Request: return wait.call->done();
        case RoutineWait::Kind::EndOfFrame:
        case RoutineWait::Kind::None: return false;
    }
    return false;
}

void RoutineSet::resumeEntry(std::size_t index) {
    resuming_ = entries_[index].id;
    stopResuming_ = false;
    try {
        entries_[index].routine.resume();
    } catch (...) {
        resuming_ = 0;
        throw;
    }
    resuming_ = 0;
    // Look the entry up again: the routine may have started others and moved the list.
    Routine& routine = entries_[index].routine;
    if (std::exchange(stopResuming_, false)) {
        Routine doomed = std::move(routine);
        return;
    }
    if (!routine.done()) {
        stamp(routine.wait());
    } else if (!onFailure) {
        routine.rethrowFailure();
    } else {
        try {
            routine.rethrowFailure();
        } catch (...) {
            onFailure(std::current_exception());
        }
    }
}

void RoutineSet::resumeDue() {
    // The count is fixed on entry, so routines started during the pass, which are appended, are
    // left for the next one.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        Routine& routine = entries_[i].routine;
        if (!routine.done() && isDue(routine.wait())) resumeEntry(i);
    }
    dropFinished();
}

void RoutineSet::resumeEndOfFrame() {
    // Collecting the ids first keeps a routine that awaits endOfFrame() again from being resumed
    // twice in one pass.
    std::vector<RoutineId> waiting;
    for (Entry& e : entries_)
        if (!e.routine.done() && e.routine.wait().kind == RoutineWait::Kind::EndOfFrame)
            waiting.push_back(e.id);
    for (RoutineId id : waiting) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [id](const Entry& e) { return e.id == id; });
        if (it != entries_.end() && !it->routine.done())
            resumeEntry(static_cast<std::size_t>(it - entries_.begin()));
    }
    dropFinished();
}

void RoutineSet::dropFinished() {
    std::erase_if(entries_, [](const Entry& e) { return e.routine.done(); });
}

}  // namespace zenvor
