#pragma once
// Tweens: a group's opacity and place eased from one pose to another over a
// stretch of frame time, one step per frame, as a scene's routine.
#include "platform/engine/routine.h"
#include "platform/engine/widgets.h"

namespace zenvor {

// What a tween moves: the group's opacity and where its pivot sits.
struct GroupPose {
    double opacity = 1;
    double x = 0;
    double y = 0;
    bool operator==(const GroupPose&) const = default;
};

GroupPose PoseOf(const Group& group);
void SetPose(Group& group, const GroupPose& pose);

class Tween {
public:
    // From `from` to `to` in `seconds`, starting and stopping gently; zero or less
    // jumps straight to `to`.
    Tween(GroupPose from, GroupPose to, double seconds);

    // The pose `elapsed` seconds in: `from` before the start, `to` from the end on.
    GroupPose at(double elapsed) const;
    double seconds() const { return seconds_; }

private:
    GroupPose from_;
    GroupPose to_;
    double seconds_;
};

// Sets the group's pose for the frame time passed since the start, every frame
// until the tween's end, whose pose it sets exactly. The first pose is set inside
// the call that starts it.
Routine Animate(Group& group, Tween tween, const FrameTime& time);

}  // namespace zenvor
