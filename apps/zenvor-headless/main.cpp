// zenvor-headless: runs the scanning screen without a window over a camera, video,
// image or folder, and prints what the screen shows once it has read a sheet.
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/real_platform.h"
#include "platform/engine/engine.h"
#include "platform/headless/headless_device.h"
#include "platform/headless/headless_runner.h"
#include "scan/screen/scan_manager.h"
#include "state/mydata.h"

using namespace zenvor;

namespace {

struct Args {
    app::PlatformOptions platform;
    zenvor_test test;
    int maxFrames = 1800;
    bool send = false;
};

void printScreen(const scan::ScanManager& s, int frames) {
    std::cout << "read after " << frames << " frames\n"
              << s.testbaslik->text << "\n"
              << s.testadi->text << "\n"
              << s.testsonuc->text << "\n"
              << s.ogrencino->text << "\n"
              << "answers: \"" << s.ogrenci_cevaplari << "\", net " << s.net << ", puan "
              << s.puan << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    args.platform.quietLog = true;
    args.test.title1 = "Zenvor";
    args.test.title2 = "Deneme sınavı";
    CLI::App cli{"zenvor-headless: the scanning screen without a window. It steps the screen "
                 "at 60 frames a second over the camera source until a sheet is read, then "
                 "prints the result panel."};
    cli.add_option("--camera", args.platform.camera,
                   "a device number, a video file, an image or a folder (default: the setting)");
    cli.add_option("--key", args.test.answers, "answer key, one letter A-E per question");
    cli.add_option("--type", args.test.type, "wrong answers that cancel one correct answer");
    cli.add_option("--title1", args.test.title1, "test heading shown on the result panel");
    cli.add_option("--title2", args.test.title2, "test name shown on the result panel");
    cli.add_option("--max-frames", args.maxFrames, "give up after this many frames (1800)");
    cli.add_option("--log", args.platform.logFile, "write the diagnostic log to this file");
    cli.add_flag("--send", args.send, "press send after the read and print the server's answer");
    CLI11_PARSE(cli, argc, argv);
    if (!args.platform.logFile.empty()) args.platform.quietLog = false;

    app::RealPlatform platform(args.platform);
    mydata().ftest = args.test;
    HeadlessDevice device;
    SceneRegistry registry;
    app::RegisterAllScenes(registry);
    Engine engine(platform.services(device), registry);
    HeadlessRunner runner(engine);
    engine.loadScene(std::string(scan::ScanManager::kSceneName));
    runner.frames(1);

    int frames = 1;
    auto finished = [&] {
        auto* s = engine.currentScene<scan::ScanManager>();
        ++frames;
        return s != nullptr && s->scanningIsFinished;
    };
    if (!runner.until(finished, args.maxFrames)) {
        std::cerr << "zenvor-headless: no sheet read in " << args.maxFrames << " frames\n";
        return 1;
    }
    auto& screen = *engine.currentScene<scan::ScanManager>();
    printScreen(screen, frames);
    if (args.send) {
        screen.sendResult();
        runner.until([&] { return screen.cgLoadingImage->opacity == 0; },
                     static_cast<int>(platform.settings.httpTimeoutMs / 1000.0 * 60) + 60);
        std::cout << "server: " << screen.txtLoading->text << "\n";
    }
    std::cout << "vibrations: " << device.vibrations << "\n";
    return 0;
}
