/*
 * Runs one screen: finds widgets and handlers by name and hands routines and tweens to the scene's
 * RoutineSet. A tap goes from the button found in the layout, through its onPress name, to
 * press(), which calls the registered function. Scene changes are passed to the host; without one,
 * cameFrom() is empty and loadScene() throws.
 */
#include "platform/engine/scene.h"

#include "platform/engine/assets.h"
#include "platform/engine/scene_host.h"
#include "platform/engine/widgets.h"

namespace zenvor {

Scene::Scene(const Services& services)
    : services_(services),
      routines_(services.host != nullptr ? services.host->frameTime() : idleTime_) {
    // An empty root and values object keep widgets() and values() usable before useLayout() is
    // called.
    layout_.root = std::make_unique<Group>("");
    root_ = layout_.root.get();
    layout_.values = nlohmann::json::object();
}

// Routines go first: their suspended frames may refer to the scene's members.
Scene::~Scene() { routines_.stopAll(); }

void Scene::handle(std::string name, std::function<void()> handler) {
    handlers_[std::move(name)] = std::move(handler);
}

bool Scene::hasHandler(std::string_view handler) const {
    return handlers_.find(handler) != handlers_.end();
}

void Scene::press(std::string_view handler, const Widget* source) {
    auto it = handlers_.find(handler);
    if (it == handlers_.end())
        throw std::out_of_range("scene has no handler \"" + std::string(handler) + "\"");
    // A copy: the handler may register or replace handlers.
    std::function<void()> call = it->second;
    // Puts the earlier source back on return or throw, so a handler that presses another control
    // gets its own pressedWidget() again.
    struct Restore {
        const Widget*& slot;
        const Widget* old;
        ~Restore() { slot = old; }
    } restore{pressed_, pressed_};
    pressed_ = source;
    call();
}

std::optional<int> Scene::pressedRow() const {
    // Climbs until the parent is a ListGrid: for a button inside a group inside the grid, the
    // group is the row. With nested grids the innermost counts.
    for (const Widget* w = pressed_; w != nullptr; w = w->parent())
        if (w->parent() != nullptr && dynamic_cast<const ListGrid*>(w->parent()) != nullptr)
            return RowIndex(*w);
    return std::nullopt;
}

bool Scene::tap(std::string_view buttonName) {
    Button* button = root_->find<Button>(buttonName);
    if (button == nullptr || !button->interactable || !TakesInput(*button)) return false;
    press(button->onPress, button);
    return true;
}

void Scene::useLayout(std::string_view scene) {
    // Assigning destroys the old widgets, so references obtained from them end here. If loading
    // throws, the old layout stays.
    layout_ = LoadLayout(services_.assets.sceneLayout(scene));
    root_ = layout_.root.get();
}

bool Scene::setText(std::string_view label, std::string text) {
    Label* line = root_->find<Label>(label);
    if (line == nullptr) return false;
    line->text = std::move(text);
    return true;
}

void Scene::stopAnimating(const Group& group) {
    if (auto it = tweens_.find(&group); it != tweens_.end()) {
        // The tween may have finished already; stop() then just returns false.
        routines_.stop(it->second);
        tweens_.erase(it);
    }
}

RoutineId Scene::animate(Group& group, GroupPose to, double seconds) {
    // Stopped first, or two tweens would set the same group's pose every frame. The new one starts
    // from wherever the old one left the group.
    stopAnimating(group);
    const RoutineId id = startRoutine(Animate(group, Tween(PoseOf(group), to, seconds), routines_.time()));
    tweens_[&group] = id;
    return id;
}

bool Scene::hasScene(std::string_view name) const {
    return services_.host != nullptr && services_.host->hasScene(name);
}

void Scene::loadScene(std::string name) {
    if (services_.host == nullptr)
        throw std::logic_error("loadScene(\"" + name + "\"): the scene runs in no engine");
    services_.host->loadScene(std::move(name));
}

std::optional<std::string> Scene::cameFrom() const {
    if (services_.host == nullptr) return std::nullopt;
    return services_.host->cameFrom();
}

bool Scene::goBack() {
    const std::optional<std::string> from = cameFrom();
    if (!from) return false;
    loadScene(*from);
    return true;
}

}  // namespace zenvor
