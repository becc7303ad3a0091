/*
 * Moves coroutine frames between owners, resumes them and builds the awaiters that routines
 * suspend on. As a routine suspends, its awaiter leaves a RoutineWait in the promise, which the
 * owner reads to decide when to call resume(). A Routine owns its frame alone, so moving one
 * empties the source.
 */
#include "platform/engine/routine.h"

#include <stdexcept>

namespace zenvor {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void Routine::rethrowFailure() {
    if (!handle_) return;
    // Swapping in null before the throw makes a second call return quietly.
    if (std::exception_ptr failure = std::exchange(handle_.promise().failure, nullptr))
        std::rethrow_exception(failure);
}

void Routine::resume() {
    if (done()) throw std::logic_error("Routine::resume: the routine is not suspended");
    handle_.promise().wait = {};
    handle_.resume();
}

void detail::RequestAwaiter::await_suspend(Routine::Handle h) noexcept {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Request;
    // Copied, not moved: await_resume() still reads the response from this awaiter's own call.
    w.call = call;
    h.promise().wait = std::move(w);
}

detail::WaitAwaiter wait(double seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Duration;
    w.seconds = seconds;
    return {std::move(w)};
}

detail::WaitAwaiter nextFrame() {
    RoutineWait w;
    w.kind = RoutineWait::Kind::NextFrame;
    return {std::move(w)};
}

detail::WaitAwaiter endOfFrame() {
    RoutineWait w;
    w.kind = RoutineWait::Kind::EndOfFrame;
    return {std::move(w)};
}

detail::RequestAwaiter request(std::shared_ptr<HttpCall> call) {
    if (!call) throw std::invalid_argument("request: no call to wait for");
    return {std::move(call), std::nullopt};
}

detail::RequestAwaiter request(HttpClient* http, const HttpRequest& req) {
    if (http == nullptr) {
        HttpResponse none;
        none.error = kNoNetworkError;
        // A filled at_once makes await_ready() true, so the null call is never used.
        return {nullptr, std::move(none)};
    }
    return request(http->send(req));
}

}  // namespace zenvor
