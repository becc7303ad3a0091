/*
 * Turns the start's JSON into the set of services that scenes run on. ParseStartConfig checks the
 * text, the constructor derives settings, preferences and the HTTP client from it, and services()
 * bundles them with the outbox. The bundle refers to members of the platform, so the platform must
 * outlive every Services it returns.
 */
#include "platform/browser/browser_platform.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/browser/browser_camera_source.h"
#include "platform/browser/browser_stores.h"
#include "platform/browser/browser_web_view.h"
#include "platform/browser/packaged_times.h"
#include "platform/stores/stored_preferences.h"
#include "state/mydata.h"

namespace zenvor::browser {
namespace {

// A missing or null object gives an empty map. Values are not converted: a number under "env" key
// "A" throws "env.A is not a text".
std::map<std::string, std::string> TextMap(const nlohmann::json& object, const char* what) {
    std::map<std::string, std::string> out;
    if (object.is_null()) return out;
    if (!object.is_object()) throw std::invalid_argument(std::string(what) + " is not an object");
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().is_string())
            throw std::invalid_argument(std::string(what) + "." + it.key() + " is not a text");
        out[it.key()] = it.value().get<std::string>();
    }
    return out;
}

HttpOptions HttpOptionsOf(const Settings& s) {
    HttpOptions o;
    o.connectTimeoutMs = s.httpConnectTimeoutMs;
    o.totalTimeoutMs = s.httpTimeoutMs;
    o.maxReplyBytes = s.httpMaxReplyBytes;
    return o;
}

std::unique_ptr<Preferences> OpenPreferences(const StartConfig& config, Log& log) {
    std::map<std::string, std::string> credentials;
    for (const auto& [key, value] : config.credentials)
        if (Preferences::isCredentialKey(key)) credentials[key] = value;
    return std::make_unique<StoredPreferences>(
        std::make_unique<LocalStoragePreferences>(),
        std::make_unique<SealedCredentialStore>(std::move(credentials), config.credentialsProtected, log), log);
}

}  // namespace

StartConfig ParseStartConfig(const std::string& json) {
    // With exceptions switched off, bad JSON comes back as a discarded value, which the next line
    // turns into the documented exception.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) throw std::invalid_argument("the start's configuration is not a JSON object");
    StartConfig c;
    c.env = TextMap(doc.value("env", nlohmann::json()), "env");
    c.credentials = TextMap(doc.value("credentials", nlohmann::json()), "credentials");
    if (doc.contains("dataFolder")) c.dataFolder = doc.at("dataFolder").get<std::string>();
    if (doc.contains("assetsFolder")) c.assetsFolder = doc.at("assetsFolder").get<std::string>();
    // When the flag is absent, the credentials count as protected.
    c.credentialsProtected = doc.value("credentialsProtected", true);
    return c;
}

EnvLookup ConfigEnvironment(const std::map<std::string, std::string>& env) {
    // The map is captured by copy, so the lookup stays usable after the caller's map is gone.
    return [env](std::string_view name) -> std::optional<std::string> {
        auto it = env.find(std::string(name));
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
}

BrowserPlatform::BrowserPlatform(StartConfig c)
    : config(std::move(c)),
      settings(loadSettings(ConfigEnvironment(config.env), log)),
      preferences(OpenPreferences(config, log)),
      http(HttpOptionsOf(settings)) {
    RestorePackagedTimes(config.assetsFolder, log);
    ResetMyData(settings);
}

Services BrowserPlatform::services() {
    std::error_code ignored;
    // A failure does not throw here; if the outbox then cannot open its file, its constructor logs
    // that and goes on without a store.
    std::filesystem::create_directories(config.dataFolder, ignored);
    CameraFactory camera = [](const CameraSettings& requested) -> std::unique_ptr<CameraSource> {
        return std::make_unique<BrowserCameraSource>(requested);
    };
    // The values are positional, so their order must follow that of Services.
    Services s{log,    clock, random, *preferences, device, &networkSwitch, &settings, camera,
               Assets(config.assetsFolder), config.dataFolder, nullptr, MakeBrowserWebViewFactory(log),
               &push, &networkSwitch};
    // Later calls reuse the same outbox, but each new Services still needs its own frame hook, so
    // the attach is outside the condition.
    if (!outbox) outbox = std::make_unique<outbox::OutboxService>(s);
    outbox::AttachOutbox(s, *outbox);
    return s;
}

}  // namespace zenvor::browser
