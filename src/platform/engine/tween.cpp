/*
 * Eases a group between two poses. Each frame, Animate() measures the time since its start, asks
 * the Tween for the pose at that moment and writes it to the group.
 */
#include "platform/engine/tween.h"

#include <algorithm>

namespace zenvor {

namespace {

// Smoothstep: no jolt at either end.
double Ease(double t) { return t * t * (3 - 2 * t); }

double Between(double a, double b, double f) { return a + (b - a) * f; }

}  // namespace

GroupPose PoseOf(const Group& group) { return {group.opacity, group.place.x, group.place.y}; }

void SetPose(Group& group, const GroupPose& pose) {
    group.opacity = pose.opacity;
    group.place.x = pose.x;
    group.place.y = pose.y;
}

Tween::Tween(GroupPose from, GroupPose to, double seconds) : from_(from), to_(to), seconds_(seconds) {}

GroupPose Tween::at(double elapsed) const {
    // Tested first, so a zero length never reaches the division below.
    if (seconds_ <= 0 || elapsed >= seconds_) return to_;
    if (elapsed <= 0) return from_;
    // A quarter of the way in, f is 0.0625 * 2.5 = 0.15625.
    const double f = Ease(elapsed / seconds_);
    return {Between(from_.opacity, to_.opacity, f), Between(from_.x, to_.x, f), Between(from_.y, to_.y, f)};
}

// The suspended frame keeps references to group and time, so both must outlive the routine.
Routine Animate(Group& group, Tween tween, const FrameTime& time) {
    const double start = time.seconds;
    for (;;) {
        const double elapsed = time.seconds - start;
        SetPose(group, tween.at(elapsed));
        if (elapsed >= tween.seconds()) co_return;
        co_await nextFrame();
    }
}

}  // namespace zenvor
