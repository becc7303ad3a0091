#pragma once
// Runs a flow through the real window: after every frame it tries the current step
// on what the screen shows, through the same mouse and key events a user makes,
// until the step holds or its time-out passes. The screens know nothing of it.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QImage>

#include "platform/desktop/desktop_shell.h"
#include "zenvor/flow/camera_queue.h"
#include "flow/flow_script.h"
#include "zenvor/flow/web_page_probe.h"

namespace zenvor::flow {

struct FlowRunOptions {
    std::filesystem::path shots;                // screenshots go here; empty: the current folder
    std::shared_ptr<CameraQueue> cameras;       // what cameras open; null: camera steps fail
    std::string name = "flow";                  // names the failure screenshot "<name>-failed.png"
    // Where the verdict goes (one line when all held, the failing step otherwise).
    std::function<void(const std::string&)> report;
    // Starts the application again in the same window (launchApp); empty: the step fails.
    std::function<void()> relaunch;
    // Takes the device off the network and back (network off|on); empty: the step fails.
    std::function<void(bool)> setNetwork;
};

// Exit codes of a flow run.
enum FlowExit : int { kFlowHeld = 0, kFlowFailed = 1 };

class FlowRunner {
public:
    // Hooks itself to the shell's frames; the shell outlives the runner.
    FlowRunner(desktop::DesktopShell& shell, std::vector<Step> steps, FlowRunOptions options);
    ~FlowRunner();
    FlowRunner(const FlowRunner&) = delete;
    FlowRunner& operator=(const FlowRunner&) = delete;

    bool finished() const { return finished_; }

private:
    enum class Outcome { Held, Pending };
    void afterFrame();
    // Tries the step once; Pending with why_ set while it does not hold yet.
    Outcome attempt(const Step& step);
    Outcome tapOn(const Step& step);
    Outcome inputText(const Step& step);
    Outcome typeOnPage(QWebEngineView* web, const Step& step);
    Outcome shown(const Step& step, bool wanted);
    // The step on the web page shown over the window.
    Outcome onPage(QWebEngineView* web, WebPageProbe::Action action, const Step& step, bool wanted = true);
    Outcome screenshot(const std::string& name);
    void fail(const Step& step, const std::string& why);
    void end(int code, const std::string& verdict);
    std::string whatTheScreenShowed();
    std::filesystem::path shotPath(const std::string& name) const;

    desktop::DesktopShell& shell_;
    std::vector<Step> steps_;
    FlowRunOptions options_;
    std::size_t next_ = 0;
    bool stepStarted_ = false;
    bool typing_ = false;  // inputText: the input was tapped, the text comes next
    QElapsedTimer stepClock_;
    std::string why_;
    WebPageProbe page_;
    QImage lastShot_;  // takeScreenshot: the previous frame, to see the screen stand still
    int failuresBefore_ = 0;
    bool finished_ = false;
};

}  // namespace zenvor::flow
