#pragma once
// A one-line progress bar on a terminal's standard error; silent when not a terminal.
#include <cstddef>
#include <functional>
#include <mutex>

namespace zenvor::cli {

class Progress {
public:
    explicit Progress(std::size_t total);
    ~Progress();
    void advance(bool read);
    // Runs `print` with the bar taken off the terminal's line, then draws it again
    // below what was printed.
    void above(const std::function<void()>& print);

private:
    void draw();
    std::mutex mutex_;
    std::size_t total_, done_ = 0, read_ = 0;
    bool enabled_;
};

}  // namespace zenvor::cli
