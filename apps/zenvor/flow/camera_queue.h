#pragma once
// What the desktop's cameras open, as a flow sets it: each camera that opens takes the
// next source in line, and the last one stays for every camera after it. A flow can so
// give the QR screen a QR picture and the scanning screen after it a sheet, however
// quickly one follows the other.
#include <deque>
#include <string>
#include <vector>

namespace zenvor::flow {

class CameraQueue {
public:
    explicit CameraQueue(std::string initial) : last_(std::move(initial)) {}

    // The sources for the cameras opened from now on, in turn.
    void set(const std::vector<std::string>& sources) {
        waiting_.assign(sources.begin(), sources.end());
    }
    // The source for a camera opening now.
    std::string next() {
        if (!waiting_.empty()) {
            last_ = waiting_.front();
            waiting_.pop_front();
        }
        return last_;
    }

private:
    std::deque<std::string> waiting_;
    std::string last_;
};

}  // namespace zenvor::flow
