#pragma once
// The browser's shell: the engine stepped once per animation frame of the page, the
// current scene's tree handed to the page when it changed, and the page's input
// (taps, text, sliders, toggles, scrolling, the back key) delivered as the
// desktop's scene view delivers mouse and keys.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/browser/scene_tree.h"
#include "platform/engine/engine.h"

namespace zenvor::browser {

class BrowserShell {
public:
    // Bits of frame()'s answer.
    static constexpr int kTreeChanged = 1;
    static constexpr int kQuit = 2;

    struct Options {
        std::string firstScene = "menu";
        // Written to IndexedDB after the data folder changed, checked this often.
        std::filesystem::path dataFolder = "/data";
        double persistCheckSeconds = 0.5;
    };

    BrowserShell(const Services& services, SceneRegistry registry, Options options);

    int frame(double seconds);
    // The tree of the last frame, and a picture of it as packed RGBA (nullptr: no such).
    const std::string& tree() const { return treeText_; }
    const unsigned char* picture(int id);

    // Input; each does nothing (and logs) for another scene's serial, an id that
    // names no widget of the kind, or a widget that takes no input.
    void tap(int serial, const std::string& id);
    void toggle(int serial, const std::string& id, bool on);
    void text(int serial, const std::string& id, const std::string& text);
    void slider(int serial, const std::string& id, double value);
    void scroll(int serial, const std::string& id, double position);
    void back();

    Engine& engine() { return engine_; }
    // True once the application asked to quit.
    bool quitAsked() const { return quit_; }
    void askQuit() { quit_ = true; }

private:
    template <class T>
    T* control(int serial, const std::string& id, const char* what);
    void rebuildTree();
    void persistWhenChanged(double seconds);

    std::shared_ptr<int> made_;  // scenes made so far
    Engine engine_;
    Options options_;
    int sceneSerial_ = 0;        // the scene of the last tree
    std::string treeText_;
    bool treeChanged_ = false;
    std::vector<TreePicture> pictures_;
    cv::Mat packed_;
    double sincePersistCheck_ = 0;
    std::uint64_t dataSignature_ = 0;
    bool quit_ = false;
};

// What the data folder holds, as one number: every file's path and content.
std::uint64_t FolderSignature(const std::filesystem::path& folder);

}  // namespace zenvor::browser
