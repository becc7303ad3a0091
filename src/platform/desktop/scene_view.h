#pragma once
// The window's one drawing surface: paints the current scene's widgets when they
// change and turns clicks, drags, the wheel and keys into the scene's handlers. Text is
// typed into a real line editor laid over the text input being edited.
#include <cstdint>
#include <functional>
#include <string>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QWidget>

#include "platform/desktop/canvas_geometry.h"
#include "platform/desktop/desktop_device.h"
#include "platform/desktop/drawn_state.h"
#include "platform/desktop/image_cache.h"
#include "platform/engine/engine.h"

namespace zenvor::desktop {

class SceneView final : public QWidget {
public:
    // `sceneSerial` counts the scenes made so far: a held control belongs to the scene
    // of its serial (a new scene may well sit at the old one's address).
    SceneView(Engine& engine, const std::uint64_t& sceneSerial, DesktopDevice& device,
              ImageCache& images);

    // After every frame: forgets controls whose widget left the scene, keeps the line
    // editor on its input, and repaints when anything drawn has changed.
    void frameDone();
    // Repaints after every frame whether or not anything changed (what the idle-cost
    // benchmark compares with).
    void setRepaintEveryFrame(bool on) { repaintEveryFrame_ = on; }
    // Repaints asked for by frames so far.
    std::uint64_t repaints() const { return repaints_; }
    // The vibration stand-in: the border flashes for a moment.
    void flash();
    bool flashing() const;

    // Where the current scene's canvas sits in the view.
    CanvasPlacement placement() const;
    // A widget of the current scene in view pixels.
    QRectF viewRect(const Widget& widget) const;
    bool editing() const { return editingInput() != nullptr; }

    // A handler threw: the text of the failure. The shell ends the run.
    std::function<void(const std::string& what)> onFailure;
    // The user closed the window.
    std::function<void()> onClose;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // A control of a scene: valid only while that scene is current and holds it.
    struct Held {
        std::uint64_t scene = 0;
        Widget* widget = nullptr;
    };
    Held hold(Widget* widget) const { return {sceneSerial_, widget}; }
    Widget* live(const Held& held) const;
    TextInput* editingInput() const;
    Widget* controlAt(QPointF viewPoint) const;

    // Runs a scene call; a failure goes to onFailure instead of through Qt.
    void guarded(const std::function<void()>& call);
    void callHandler(const std::string& handler, const Widget* source = nullptr);
    void release(Widget& control);
    void setSlider(Slider& slider, QPointF viewPoint);
    void openEditor(TextInput& input);
    void closeEditor();
    void placeEditor();
    void paintFlash(QPainter& painter);
    bool drawnStateChanged();

    Engine& engine_;
    const std::uint64_t& sceneSerial_;
    DesktopDevice& device_;
    ImageCache& images_;
    QLineEdit* editor_;
    Held pressed_;
    Held dragging_;
    Held editing_;
    QElapsedTimer flashClock_;
    DrawnState drawn_;
    bool hadScene_ = false;
    bool flashShown_ = false;  // the last paint showed the flash
    bool repaintEveryFrame_ = false;
    std::uint64_t repaints_ = 0;
};

}  // namespace zenvor::desktop
