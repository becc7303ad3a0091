#pragma once
// The browser's application: the platform and the shell, wired as the desktop's
// main wires its own, and made once per page.
#include <memory>
#include <string>

#include "platform/browser/browser_platform.h"
#include "platform/browser/browser_shell.h"

namespace zenvor::web_app {

struct Application {
    std::unique_ptr<browser::BrowserPlatform> platform;
    std::unique_ptr<browser::BrowserShell> shell;
};

// Made from the start's JSON; throws with a readable reason.
std::unique_ptr<Application> StartApplication(const std::string& configJson);

// The page's one application; nullptr before the start.
Application* Current();
void SetCurrent(std::unique_ptr<Application> app);

}  // namespace zenvor::web_app
