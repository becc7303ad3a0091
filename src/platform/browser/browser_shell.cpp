/*
 * Runs the engine for the page and turns page input into changes on widgets. frame() steps the
 * engine, writes the scene tree as JSON and now and then checks the data folder for changes to
 * persist. The page reads tree() and picture() after a frame, and its input comes back with the
 * scene serial and widget id from that tree. control() checks both before an input method touches
 * the widget or presses its handler.
 */
#include "platform/browser/browser_shell.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/browser/page.h"

namespace zenvor::browser {
namespace {

// How far a scroll view scrolls: as the desktop's canvas geometry has it.
double MaxScroll(const ScrollView& view) {
    double content = view.contentHeight;
    if (content <= 0) {
        for (const auto& c : view.children()) {
            if (!c->active) continue;
            const double top = c->place.y - c->pivot.y * c->place.h;
            // With y 100, pivot 0.5 and height 40 the top is 80 and the bottom 120; in a view 100
            // high that leaves 20 to scroll.
            double bottom = top + c->place.h;
            if (const auto* grid = dynamic_cast<const ListGrid*>(c.get()))
                bottom = std::max(bottom, top + grid->contentHeight());
            content = std::max(content, bottom);
        }
    }
    // Content shorter than the view gives 0, which also keeps the upper bound in scroll() from
    // falling below the lower.
    return std::max(0.0, content - view.place.h);
}

// The same scenes, each making counted: a scene made again at the same address is
// still a new scene for the page.
SceneRegistry Counting(SceneRegistry scenes, std::shared_ptr<int> made) {
    // Shared, because the factories added below use the original registry long after this function
    // returns.
    auto inner = std::make_shared<const SceneRegistry>(std::move(scenes));
    SceneRegistry counted;
    for (const std::string& name : inner->names())
        counted.add(name, [inner, name, made](const Services& services) {
            // Counted before the making, so the number rises even if make() throws.
            ++*made;
            return inner->make(name, services);
        });
    return counted;
}

}  // namespace

// By content: the page's file system gives times to the second only, and SQLite
// rewrites a page in place, so a row added within a second of the last write leaves
// both the size and the time as they were. The data folder is small (the catalogue's
// working copy with the outbox), so reading it once in a while costs little.
std::uint64_t FolderSignature(const std::filesystem::path& folder) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) {
        // Multiplying after each xor makes the order of the values matter, so a path and its
        // content cannot simply trade places.
        h ^= v;
        h *= 1099511628211ull;
    };
    // The error code replaces exceptions: a missing folder gives the starting value, and a failed
    // step ends the walk with what was mixed so far.
    std::error_code error;
    std::string bytes;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Kept apart from the loop's error, so one unreadable entry is skipped without ending the
        // walk.
        std::error_code ignored;
        if (!it->is_regular_file(ignored)) continue;
        mix(std::hash<std::string>{}(it->path().string()));
        std::ifstream in(it->path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        mix(bytes.size());
        mix(std::hash<std::string>{}(bytes));
    }
    return h;
}

// made_ is declared before engine_ and so is built first; Counting() needs it while the engine is
// being built.
BrowserShell::BrowserShell(const Services& services, SceneRegistry registry, Options options)
    : made_(std::make_shared<int>(0)),
      engine_(services, Counting(std::move(registry), made_)),
      options_(std::move(options)) {
    // Taken before the first scene loads, so a change made by that loading is seen at the next
    // check.
    dataSignature_ = FolderSignature(options_.dataFolder);
    engine_.loadScene(options_.firstScene);
}

int BrowserShell::frame(double seconds) {
    // Stepping comes first, so the tree and the folder check both see this frame's work.
    engine_.step(seconds);
    rebuildTree();
    persistWhenChanged(seconds);
    int bits = 0;
    if (treeChanged_) bits |= kTreeChanged;
    // The quit bit repeats in every later frame as nothing clears quit_, while the tree bit is
    // given once per change.
    if (quit_) bits |= kQuit;
    treeChanged_ = false;
    return bits;
}

void BrowserShell::rebuildTree() {
    Scene* scene = engine_.currentScene();
    sceneSerial_ = *made_;
    std::string text;
    if (scene == nullptr) {
        // The entries point at widgets of a scene that is no longer there; with the list empty,
        // picture() answers nullptr.
        pictures_.clear();
        text = nlohmann::json{{"scene", engine_.currentSceneName()}, {"sceneSerial", sceneSerial_},
                              {"failures", engine_.failures()}, {"failure", engine_.lastFailure()},
                              {"root", nullptr}}
                   .dump();
    } else {
        SceneTreeHeader header{engine_.currentSceneName(), sceneSerial_, scene->layout().canvasWidth,
                               scene->layout().canvasHeight, engine_.failures(), engine_.lastFailure()};
        // Invalid UTF-8 in a widget's text is replaced; the default handler would throw and lose
        // the frame.
        text = SceneTreeJson(header, scene->widgets(), pictures_).dump(-1, ' ', false,
                                                                       nlohmann::json::error_handler_t::replace);
    }
    // The whole text is compared, so any difference in it, a new serial included, makes the page
    // read the tree again.
    if (text != treeText_) {
        treeText_ = std::move(text);
        treeChanged_ = true;
    }
}

void BrowserShell::persistWhenChanged(double seconds) {
    sincePersistCheck_ += seconds;
    // At 60 frames a second and the default 0.5 s, the folder is read about every 30 frames.
    if (sincePersistCheck_ < options_.persistCheckSeconds) return;
    sincePersistCheck_ = 0;
    const std::uint64_t now = FolderSignature(options_.dataFolder);
    if (now == dataSignature_) return;
    dataSignature_ = now;
    page::persist();
}

const unsigned char* BrowserShell::picture(int id) {
    if (id < 0 || id >= static_cast<int>(pictures_.size())) return nullptr;
    const RawPicture* widget = pictures_[id].widget;
    if (widget == nullptr || widget->picture.empty()) return nullptr;
    // The pointer returned leads into packed_, which the next call writes over, so the pixels must
    // be used before then.
    ToPackedRgba(widget->picture, packed_);
    return packed_.data;
}

template <class T>
T* BrowserShell::control(int serial, const std::string& id, const char* what) {
    Scene* scene = engine_.currentScene();
    Log& log = engine_.services().log;
    // Two comparisons, because a scene may have been made since the last tree: with a tree of
    // serial 3 and a fourth scene made, input for 3 still matches sceneSerial_ but not *made_.
    if (scene == nullptr || serial != sceneSerial_ || serial != *made_) {
        log.info(std::string("page: ") + what + " for a scene that is gone; ignored");
        return nullptr;
    }
    // A missing id and a widget of another kind both end as nullptr here.
    auto* widget = dynamic_cast<T*>(WidgetById(scene->widgets(), id));
    if (widget == nullptr) {
        log.error(std::string("page: ") + what + " names no such widget (" + id + "); ignored");
        return nullptr;
    }
    if (!TakesInput(*widget)) {
        log.info(std::string("page: ") + what + " on \"" + widget->name() + "\", which takes no input; ignored");
        return nullptr;
    }
    return widget;
}

void BrowserShell::tap(int serial, const std::string& id) {
    auto* button = control<Button>(serial, id, "a tap");
    if (button == nullptr || !button->interactable) return;
    // A copy, so the name outlives the button if the handler changes the scene.
    const std::string handler = button->onPress;
    if (!handler.empty()) engine_.press(handler, button);
}

void BrowserShell::toggle(int serial, const std::string& id, bool on) {
    auto* toggle = control<Toggle>(serial, id, "a toggle");
    if (toggle == nullptr) return;
    // Set before the handler runs, so it reads the new state. There is no test for an unchanged
    // value: the handler runs then too.
    toggle->isOn = on;
    const std::string handler = toggle->onChange;
    if (!handler.empty()) engine_.press(handler, toggle);
}

void BrowserShell::text(int serial, const std::string& id, const std::string& text) {
    auto* input = control<TextInput>(serial, id, "a text change");
    // Text equal to the widget's own is dropped, so an echo from the page does not run onChange
    // again.
    if (input == nullptr || input->text == text) return;
    input->text = text;
    const std::string handler = input->onChange;
    if (!handler.empty()) engine_.press(handler, input);
}

void BrowserShell::slider(int serial, const std::string& id, double value) {
    auto* slider = control<Slider>(serial, id, "a slider move");
    if (slider == nullptr) return;
    // std::clamp needs its bounds in order, and a slider may run backwards: with min 10 and max 0,
    // a value of 12 becomes 10.
    const double clamped = std::clamp(value, std::min(slider->min, slider->max), std::max(slider->min, slider->max));
    if (clamped == slider->value) return;
    slider->value = clamped;
    const std::string handler = slider->onChange;
    if (!handler.empty()) engine_.press(handler, slider);
}

void BrowserShell::scroll(int serial, const std::string& id, double position) {
    auto* view = control<ScrollView>(serial, id, "a scroll");
    if (view == nullptr) return;
    view->position = std::clamp(position, 0.0, MaxScroll(*view));
}

void BrowserShell::back() {
    try {
        engine_.backKey();
    } catch (const std::exception& e) {
        engine_.services().log.error(std::string("back key: ") + e.what());
    }
}

}  // namespace zenvor::browser
