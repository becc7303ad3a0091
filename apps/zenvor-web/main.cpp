// The browser's application. The page loads the module, prepares the data folder
// and the credentials, then calls zenvor_start (exports.cpp); nothing runs before.
#include "application.h"

#include "app/all_scenes.h"
#include "platform/browser/browser_qr_decoder.h"
#include "platform/browser/inbox.h"

namespace zenvor::web_app {
namespace {

std::unique_ptr<Application>& Slot() {
    static std::unique_ptr<Application> app;
    return app;
}

}  // namespace

std::unique_ptr<Application> StartApplication(const std::string& configJson) {
    auto app = std::make_unique<Application>();
    app->platform = std::make_unique<browser::BrowserPlatform>(browser::ParseStartConfig(configJson));
    Services services = app->platform->services();
    // The page's answers that run screen code wait for the frame.
    auto outboxWork = services.everyFrame;
    services.everyFrame = [outboxWork] {
        browser::Inbox::instance().drain();
        if (outboxWork) outboxWork();
    };
    SceneRegistry registry;
    app::RegisterAllScenes(registry, app->platform->outbox.get(), browser::MakeBrowserQrDecoderFactory());
    browser::BrowserShell::Options options;
    options.firstScene = registry.has("menu") ? "menu" : "optik_oku";
    options.dataFolder = app->platform->config.dataFolder;
    app->shell = std::make_unique<browser::BrowserShell>(services, std::move(registry), options);
    app->platform->log.info("Zenvor started in the browser");
    return app;
}

Application* Current() { return Slot().get(); }
void SetCurrent(std::unique_ptr<Application> app) { Slot() = std::move(app); }

}  // namespace zenvor::web_app

// Nothing runs before the page's zenvor_start.
int main() { return 0; }
