// The contract of resumable routines as the engine runs them.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/fakes/fake_http_client.h"
#include "platform/headless/headless_host.h"

namespace zenvor {
namespace {

// A scene that records what its routines did, frame by frame.
class TraceScene : public Scene {
public:
    explicit TraceScene(const Services& s) : Scene(s) {}
    std::vector<std::string>* trace = nullptr;
    // Run by start(), so routines launched here begin in frame 1, the frame that host.start runs.
    std::function<void(TraceScene&)> onStart;
    void start() override {
        if (onStart) onStart(*this);
    }
    // Adds the current frame number to the text, as in "second@7". The tests check timing by these
    // numbers. The trace pointer must be set before the first call.
    void note(const std::string& what) {
        trace->push_back(what + "@" + std::to_string(services().host->frameTime().frame));
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.registry.add("trace", [this](const Services& s) {
            auto scene = std::make_unique<TraceScene>(s);
            scene->trace = &trace;
            // Copied when the scene is made, so a test has to assign onStart before it calls
            // startTrace(); a later change does not reach the running scene.
            scene->onStart = onStart;
            return scene;
        });
        host.registry.add<Scene>("empty");
    }
    TraceScene& startTrace() {
        host.start("trace");
        return host.scene<TraceScene>();
    }
    std::vector<std::string> trace;
    std::function<void(TraceScene&)> onStart;
    HeadlessHost host;
};

// Keeps a reference to the scene across its waits, so it must not be resumed once the scene is
// gone. The set that runs it belongs to the scene, which is what makes the reference usable.
Routine WaitTwice(TraceScene& scene, double seconds) {
    scene.note("first");
    co_await wait(seconds);
    scene.note("second");
    co_await wait(seconds);
    scene.note("third");
}

TEST_F(RoutineTest, FirstStepRunsInsideTheStartingCall) {
    onStart = [this](TraceScene& s) {
        // Creating the routine already runs it up to its first co_await. That is why "first" is in
        // the trace before startRoutine has been given the routine.
        Routine r = WaitTwice(s, 0.1);
        // Nothing of the engine ran in between: the step is already done.
        EXPECT_EQ(trace, std::vector<std::string>{"first@1"});
        s.startRoutine(std::move(r));
    };
    startTrace();
    EXPECT_EQ(trace, std::vector<std::string>{"first@1"});
}

TEST_F(RoutineTest, WaitOfATenthResumesSixFramesLaterAtSixtyFps) {
    onStart = [](TraceScene& s) { s.startRoutine(WaitTwice(s, 0.1)); };
    startTrace();
    // Starts in frame 1, so the waits of six frames end in frames 7 and 13. Running on to frame 21
    // also shows that nothing more is written after the third step.
    host.runner().frames(20);
    // 6 x 1/60 s must count as 0.1 s in spite of rounding in the sum.
    EXPECT_EQ(trace, (std::vector<std::string>{"first@1", "second@7", "third@13"}));
}

TEST_F(RoutineTest, ZeroWaitAndNextFrameResumeInTheNextFrame) {
    onStart = [](TraceScene& s) {
        // The scene is passed as a parameter instead of being captured. Parameters are kept in the
        // coroutine's own frame, while captures live in the lambda object, a temporary that is
        // gone when this statement ends and the routine is still waiting.
        s.startRoutine([](TraceScene& s) -> Routine {
            // Even a wait of zero gives up the current frame: started in frame 1, the routine goes
            // on in frame 2.
            co_await wait(0);
            s.note("zero");
            co_await nextFrame();
            s.note("next");
        }(s));
    };
    startTrace();
    host.runner().frames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"zero@2", "next@3"}));
}

TEST_F(RoutineTest, EndOfFrameResumesAfterTheOtherRoutinesOfTheSameFrame) {
    onStart = [](TraceScene& s) {
        s.startRoutine([](TraceScene& s) -> Routine {
            co_await endOfFrame();
            s.note("end");
            // Asked for during the end of frame 1, this resumes at the end of frame 2 and not once
            // more in the same frame.
            co_await endOfFrame();
            s.note("end again");
        }(s));
        s.startRoutine([](TraceScene& s) -> Routine {
            co_await nextFrame();
            s.note("next");
        }(s));
    };
    startTrace();
    EXPECT_EQ(trace, std::vector<std::string>{"end@1"});
    host.runner().frames(1);
    // The "end" routine was started first, yet its line comes last in frame 2, so the order comes
    // from the kind of wait and not from the order of starting.
    EXPECT_EQ(trace, (std::vector<std::string>{"end@1", "next@2", "end again@2"}));
}

// A call the test completes by hand.
class FakeCall final : public HttpCall {
public:
    bool done() const override { return finished; }
    const HttpResponse& response() const override { return reply; }
    bool finished = false;
    HttpResponse reply;
};

TEST_F(RoutineTest, RequestWaitResumesInTheFirstFrameAfterTheCallIsDone) {
    auto call = std::make_shared<FakeCall>();
    std::string body;
    onStart = [&](TraceScene& s) {
        s.startRoutine([](TraceScene& s, std::shared_ptr<HttpCall> c, std::string& out) -> Routine {
            // Takes part in ownership of the call through its own shared_ptr copy, so the call
            // lives as long as the routine waits for it.
            HttpResponse r = co_await request(c);
            out = r.body;
            s.note("reply");
        }(s, call, body));
    };
    startTrace();
    // Frame 1 plus these five make six frames without an answer. The call is finished after frame
    // 6, so the reply is seen in frame 7.
    host.runner().frames(5);
    EXPECT_TRUE(trace.empty());
    call->reply.status = 200;
    call->reply.body = "ok";
    call->finished = true;
    host.runner().frames(1);
    EXPECT_EQ(trace, std::vector<std::string>{"reply@7"});
    EXPECT_EQ(body, "ok");
}

// Sending through the run's client: with one, the request goes out and
// the routine waits for its answer; without one, it goes on at once with the error.
TEST_F(RoutineTest, ARequestWithoutAClientEndsAtOnceWithTheNoNetworkError) {
    struct Case { const char* name; bool client; std::vector<std::string> trace; std::string error; };
    // Without a client there is nothing to wait for and the routine goes on inside frame 1. With
    // one, even an answer that is ready beforehand is picked up in frame 2.
    for (const Case& c : {Case{"no client", false, {"reply@1"}, kNoNetworkError},
                          Case{"a client", true, {"reply@2"}, ""}}) {
        SCOPED_TRACE(c.name);
        trace.clear();
        FakeHttpClient http;
        http.reply(FakeHttpClient::ok("ok"));
        // Set before startTrace(), because onStart reads host.http when it launches the routine.
        host.http = c.client ? &http : nullptr;
        HttpResponse got;
        onStart = [&](TraceScene& s) {
            s.startRoutine([](TraceScene& s, HttpClient* client, HttpResponse& out) -> Routine {
                HttpRequest req;
                req.url = "http://127.0.0.1:9/x";
                out = co_await request(client, req);
                s.note("reply");
            }(s, host.http, got));
        };
        startTrace();
        host.runner().frames(1);
        EXPECT_EQ(trace, c.trace);
        EXPECT_EQ(got.error, c.error);
        EXPECT_EQ(http.requests.size(), c.client ? 1u : 0u);
        // Replaces the trace scene before this pass ends, since its copy of onStart refers to got,
        // a local of the pass. The next case then starts from a scene without routines.
        host.engine().loadScene("empty");
        host.runner().frames(1);
    }
}

TEST_F(RoutineTest, RoutineNeverResumesAfterItsSceneIsGone) {
    auto sentinel = std::make_shared<int>(0);
    onStart = [&](TraceScene& s) {
        s.startRoutine([](TraceScene& s, std::shared_ptr<int> held) -> Routine {
            co_await wait(0.1);
            s.note("resumed");
            (void)held;
        }(s, sentinel));
    };
    startTrace();
    // One owner is the test and the other the parameter stored in the routine's frame. The count
    // therefore shows whether that frame still exists.
    EXPECT_EQ(sentinel.use_count(), 2);  // the waiting routine holds a copy
    host.engine().loadScene("empty");
    // Far beyond the six frames of the wait, so a routine that had survived the switch would have
    // written its line by now.
    host.runner().frames(30);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(sentinel.use_count(), 1) << "the routine's frame was not destroyed";
}

TEST_F(RoutineTest, StoppedRoutineDoesNotResumeAndOthersGoOn) {
    RoutineId first = 0;
    onStart = [&](TraceScene& s) {
        // The id is stored before the second routine is started, which receives it by value.
        first = s.startRoutine(WaitTwice(s, 0.1));
        s.startRoutine([](TraceScene& s, RoutineId victim) -> Routine {
            co_await nextFrame();
            EXPECT_TRUE(s.stopRoutine(victim));
            s.note("stopped it");
        }(s, first));
    };
    startTrace();
    // Runs to frame 11, past frame 7 where the stopped routine would have written "second".
    host.runner().frames(10);
    EXPECT_EQ(trace, (std::vector<std::string>{"first@1", "stopped it@2"}));
    EXPECT_EQ(host.scene<TraceScene>().routines().running(), 0u);
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndTheOthersGoOn) {
    onStart = [](TraceScene& s) {
        s.startRoutine([]() -> Routine {
            co_await nextFrame();
            throw std::runtime_error("broken invariant");
        }());
        s.startRoutine(WaitTwice(s, 0.1));
    };
    TraceScene& scene = startTrace();
    host.runner().frames(15);
    EXPECT_EQ(host.engine().currentScene(), &scene);
    EXPECT_TRUE(host.log.contains("scene \"trace\": a routine failed: broken invariant"));
    // The failure comes in frame 2, while this routine is waiting; its steps still fall in frames
    // 7 and 13, as they do without a failing neighbour.
    EXPECT_EQ(trace, (std::vector<std::string>{"first@1", "second@7", "third@13"}));
}

TEST(RoutineSetFailures, WithoutAHandlerTheFailureLeavesThePass) {
    FrameTime time;
    RoutineSet set(time);
    // Does not throw here: the first step ends at the co_await, before the throw is reached.
    set.start([]() -> Routine {
        co_await nextFrame();
        throw std::runtime_error("broken invariant");
    }());
    // No engine runs here, so the test moves the clock itself; without a new frame number the wait
    // for the next frame would not be due.
    ++time.frame;
    EXPECT_THROW(set.resumeDue(), std::runtime_error);
}

}  // namespace
}  // namespace zenvor
