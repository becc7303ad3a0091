#pragma once
// Answers from the page that run screen code (web view events) wait here and run
// inside the next frame, as the engine's every-frame work, so that a failure in them
// is caught and logged like any screen's and never escapes into the page.
#include <deque>
#include <functional>

namespace zenvor::browser {

class Inbox {
public:
    void post(std::function<void()> work) { work_.push_back(std::move(work)); }
    // Runs what was posted before the call; work posted meanwhile waits.
    void drain() {
        std::deque<std::function<void()>> now;
        now.swap(work_);
        for (auto& w : now) w();
    }
    // The one inbox of this page (defined in one file, so every caller shares it).
    static Inbox& instance();

private:
    std::deque<std::function<void()>> work_;
};

}  // namespace zenvor::browser
