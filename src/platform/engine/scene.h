#pragma once
// A scene is one screen: its widgets (from its layout), its handlers, its
// routines, and the engine's calls at start, on every frame and on the back key.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/engine/layout.h"
#include "platform/engine/routine_set.h"
#include "platform/engine/services.h"
#include "platform/engine/tween.h"

namespace zenvor {

class Scene {
public:
    explicit Scene(const Services& services);
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Once, in the first frame of the scene, before its first update.
    virtual void start() {}
    // Every frame, with the frame's duration in seconds.
    virtual void update(double /*frameSeconds*/) {}
    // The device's back key (Escape on the desktop).
    virtual void onBackKey() {}

    // Calls the handler registered under `handler`; throws std::out_of_range when
    // the scene has none by that name (a layout naming a missing handler). `source`
    // is the control that was touched, if any: the handler reads it through
    // pressedWidget() / pressedRow(), as a list row's button must.
    void press(std::string_view handler, const Widget* source = nullptr);
    // While a handler runs: the control that called it (nullptr when called by name).
    const Widget* pressedWidget() const { return pressed_; }
    // While a handler runs: the index of the list row holding the pressed control.
    std::optional<int> pressedRow() const;
    bool hasHandler(std::string_view handler) const;
    // Whether the engine running this scene has a scene by that name.
    bool hasScene(std::string_view name) const;
    // A touch on the named button: presses its handler if the button takes input.
    // False when it does not, or when there is no such button.
    bool tap(std::string_view buttonName);

    Group& widgets() { return *root_; }
    const SceneLayout& layout() const { return layout_; }
    // The widget by name or path; throws std::logic_error when the layout lacks
    // it or it is of another kind.
    template <class T>
    T& widget(std::string_view name) {
        if (T* w = root_->find<T>(name)) return *w;
        throw std::logic_error("scene has no " + std::string(typeid(T).name()) + " '" +
                               std::string(name) + "'");
    }

    // Takes a routine whose first step has run; it lives and dies with the scene.
    RoutineId startRoutine(Routine routine) { return routines_.start(std::move(routine)); }
    bool stopRoutine(RoutineId id) { return routines_.stop(id); }
    void stopAllRoutines() { routines_.stopAll(); }
    RoutineSet& routines() { return routines_; }
    // Eases `group` from its pose now to `to` over `seconds` of frame time, one
    // step a frame; replaces a tween of the same group that is still running.
    RoutineId animate(Group& group, GroupPose to, double seconds);
    // Leaves the group where its running tween has brought it.
    void stopAnimating(const Group& group);

protected:
    // Registers a handler for buttons and shells to call by name.
    void handle(std::string name, std::function<void()> handler);
    // Replaces the widgets by those of assets/scenes/<scene>.json.
    void useLayout(std::string_view scene);
    // Sets the text of the named label when the layout has one: lines a layout may
    // leave out, such as a screen's empty state. False when it has none.
    bool setText(std::string_view label, std::string text);
    // The layout's tuning values ("values" object).
    const nlohmann::json& values() const { return layout_.values; }
    // Replaces this scene at the end of the frame.
    void loadScene(std::string name);
    // Loads the scene the user came from, as the back key does on a phone; false (and
    // nothing loaded) on the first scene.
    bool goBack();
    // The scene the user came from; none on the first scene or outside an engine.
    std::optional<std::string> cameFrom() const;

    const Services& services() const { return services_; }
    Log& log() const { return services_.log; }
    Device& device() const { return services_.device; }

private:
    Services services_;
    FrameTime idleTime_;  // for a scene made outside an engine: time never moves
    SceneLayout layout_;
    Group* root_ = nullptr;
    RoutineSet routines_;
    std::map<std::string, std::function<void()>, std::less<>> handlers_;
    std::map<const Group*, RoutineId> tweens_;  // the latest tween of each group
    const Widget* pressed_ = nullptr;
};

}  // namespace zenvor
