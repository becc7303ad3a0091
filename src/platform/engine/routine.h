#pragma once
// Resumable routines: C++20 coroutines run by the engine on its one thread.
//
// A routine runs its first step inside the call that starts it, up to its first
// wait. Its owner (a scene's RoutineSet) resumes it when the wait is over:
//   co_await wait(0.1);          once 0.1 s of frame time has passed
//   co_await nextFrame();        in the next frame
//   co_await endOfFrame();       at the end of the current frame
//   auto r = co_await request(call);   in the first frame that sees call->done()
//   auto r = co_await request(services().http, req);   sends, then the same
// Destroying the routine (with its scene) ends it where it waits; it never resumes.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "platform/http.h"

namespace zenvor {

// Frame time as the engine counts it; waits are measured against it, not the wall clock.
struct FrameTime {
    double seconds = 0;     // sum of the durations of all frames so far
    std::int64_t frame = 0; // frames stepped so far; the current frame while stepping
};

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, Duration, NextFrame, EndOfFrame, Request };
    Kind kind = Kind::None;
    double seconds = 0;                 // Duration: how long
    std::shared_ptr<HttpCall> call;     // Request: the call to wait for
    // Filled by the owner when it takes note of the wait.
    bool stamped = false;
    double deadline = 0;                // Duration: frame time at which it is over
    std::int64_t setInFrame = 0;        // frame in which the wait began
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr failure;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        // The first step runs inside the starting call.
        std::suspend_never initial_suspend() noexcept { return {}; }
        // Kept alive at the end so the owner can see it is done and free it.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    // Rethrows an exception that escaped the routine's body, once.
    void rethrowFailure();
    RoutineWait& wait() { return handle_.promise().wait; }
    // Runs the routine to its next wait or its end; it must be suspended, not done.
    void resume();

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

namespace detail {
// Records the wait in the routine's promise and suspends.
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
struct RequestAwaiter {
    std::shared_ptr<HttpCall> call;
    std::optional<HttpResponse> at_once;  // the response without a call: no waiting
    bool await_ready() const noexcept { return at_once.has_value(); }
    void await_suspend(Routine::Handle h) noexcept;
    HttpResponse await_resume() const { return at_once ? *at_once : call->response(); }
};
}  // namespace detail

// Resumes once `seconds` of frame time have passed; never in the frame it began.
detail::WaitAwaiter wait(double seconds);
// Resumes in the next frame.
detail::WaitAwaiter nextFrame();
// Resumes at the end of the current frame, after every other routine has run.
detail::WaitAwaiter endOfFrame();
// Resumes in the first frame in which the call is done; gives its response.
detail::RequestAwaiter request(std::shared_ptr<HttpCall> call);
// Sends `req` on `http` and resumes as above. Without a client (a run with no network,
// Services::http null) it does not wait: the response is the error kNoNetworkError.
detail::RequestAwaiter request(HttpClient* http, const HttpRequest& req);
inline constexpr const char* kNoNetworkError = "no network in this run";

}  // namespace zenvor
