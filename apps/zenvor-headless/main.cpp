// zenvor-headless: runs the scanning screen without a window over a camera, video,
// image or folder, and prints what the screen shows once it has read a sheet.
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/real_platform.h"
#include "cli_usage.h"
#include "platform/camera/opencv_camera_source.h"
#include "scan/reader/answer_key.h"
#include "watched_camera.h"
#include "platform/engine/engine.h"
#include "platform/headless/headless_device.h"
#include "platform/headless/headless_runner.h"
#include "scan/screen/scan_manager.h"
#include "state/mydata.h"

using namespace zenvor;

namespace {

// CLI11 stores references to these fields and writes them while parsing, so the object has to live
// through the whole parse.
struct Args {
    app::PlatformOptions platform;
    zenvor_test test;
    // 1800 frames at 60 a second are 30 seconds of stepping.
    int maxFrames = 1800;
    bool send = false;
};

// Mixes the panel's own texts with the answers, net and puan fields of the screen. incelemeText
// brings its line end with it, so an empty one leaves no blank line.
void printScreen(const scan::ScanManager& s, int frames) {
    std::cout << "read after " << frames << " frames\n"
              << s.testbaslik->text << "\n"
              << s.testadi->text << "\n"
              << s.testsonuc->text << "\n"
              << s.ogrencino->text << "\n"
              << (s.incelemeText->text.empty() ? "" : s.incelemeText->text + "\n")
              << "answers: \"" << s.ogrenci_cevaplari << "\", net " << s.net << ", puan "
              << s.puan << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    // Quiet is the starting point; whether --log names a file is known only after parsing, and the
    // setting is turned back there.
    args.platform.quietLog = true;
    args.test.title1 = "Zenvor";
    args.test.title2 = "Deneme sınavı";
    CLI::App cli{"zenvor-headless: the scanning screen without a window. It steps the screen "
                 "at 60 frames a second over the camera source until a sheet is read, then "
                 "prints the result panel.\nExit code: 0 when a sheet was read, 1 when none "
                 "was (or the camera did not open), 2 on bad usage."};
    cli.add_option("--camera", args.platform.camera,
                   "a device number, a video file, an image or a folder (default: the setting)");
    cli.add_option("--key", args.test.answers,
                   "answer key, one letter A-E per question (either case); a shorter key grades "
                   "only the first questions");
    cli::AddVersionFlag(cli, "zenvor-headless");
    cli.add_option("--type", args.test.type, "wrong answers that cancel one correct answer")
        ->check(cli::WholeNumberIn(0, 100));
    cli.add_option("--title1", args.test.title1, "test heading shown on the result panel");
    cli.add_option("--title2", args.test.title2, "test name shown on the result panel");
    // The value lands in an int, so the ceiling of 1e9 stays under the 32-bit maximum of
    // 2147483647.
    cli.add_option("--max-frames", args.maxFrames, "give up after this many frames (1800)")
        ->check(cli::WholeNumberIn(1, 1e9));
    cli.add_option("--log", args.platform.logFile, "write the diagnostic log to this file");
    cli.add_flag("--send", args.send, "press send after the read and print the server's answer");
    if (auto code = cli::ParseOrExit(cli, argc, argv)) return *code;
    // Checked before the platform and the camera exist, so a bad key ends the run with nothing
    // opened.
    const scan::KeyCheck key = scan::CheckAnswerKey(args.test.answers, scan::LargestCapacity());
    if (!key.error.empty())
        return cli::Refuse("zenvor-headless", cli::Refusal{"--key " + args.test.answers + ": " + key.error});
    // The checked form of the key has to replace the typed one before the test is copied into
    // mydata below.
    args.test.answers = key.key;
    if (!args.platform.logFile.empty()) args.platform.quietLog = false;

    app::RealPlatform platform(args.platform);
    mydata().ftest = args.test;
    HeadlessDevice device;
    // Shared by this function, the factory and the watched camera's error handler; each holds its
    // own reference, so a late error event still has a place to write.
    auto cameraError = std::make_shared<std::optional<int>>();
    // Keeps the requested settings but swaps in the source from the platform's settings. It
    // captures the platform by reference, so the platform must outlive the factory.
    CameraFactory watched = [&platform, cameraError](const CameraSettings& requested) {
        CameraSettings s = requested;
        s.source = platform.settings.camera;
        return std::make_unique<WatchedCamera>(
            std::make_unique<OpenCvCameraSource>(s, platform.log), cameraError);
    };
    const Services services = platform.services(device, watched);
    SceneRegistry registry;
    app::RegisterAllScenes(registry, platform.outbox.get());
    Engine engine(services, registry);
    HeadlessRunner runner(engine);
    engine.loadScene(std::string(scan::ScanManager::kSceneName));
    runner.frames(1);

    // Starts at 1 to count the frame stepped just above.
    int frames = 1;
    // Counts as well as tests: each call adds one to frames. A missing scene means not finished
    // yet, and a camera error also ends the wait, so a stop alone does not mean a sheet was read.
    auto finished = [&] {
        auto* s = engine.currentScene<scan::ScanManager>();
        ++frames;
        return (s != nullptr && s->scanningIsFinished) || cameraError->has_value();
    };
    const bool stopped = runner.until(finished, args.maxFrames);
    // Tested before `stopped`, because a camera error also makes the condition true and would
    // otherwise pass for a read sheet.
    if (*cameraError) {
        std::cerr << "zenvor-headless: the camera source " << platform.settings.camera
                  << " does not open: " << CameraErrorText(**cameraError) << "\n";
        return 1;
    }
    if (!stopped) {
        std::cerr << "zenvor-headless: no sheet read in " << args.maxFrames << " frames\n";
        return 1;
    }
    // With camera errors ruled out, the stop came from scanningIsFinished, which was read through
    // a non-null scene, so the pointer can be dereferenced.
    auto& screen = *engine.currentScene<scan::ScanManager>();
    printScreen(screen, frames);
    if (args.send) {
        screen.sendResult();
        // The frame limit is the HTTP timeout at 60 frames a second plus one more second: 1500 ms
        // gives 90 + 60 = 150 frames.
        runner.until([&] { return screen.cgLoadingImage->opacity == 0; },
                     static_cast<int>(platform.settings.httpTimeoutMs / 1000.0 * 60) + 60);
        std::cout << "server: " << screen.txtLoading->text << "\n";
    }
    std::cout << "vibrations: " << device.vibrations << "\n";
    return 0;
}
