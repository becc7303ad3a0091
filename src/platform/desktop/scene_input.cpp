// Touches, the wheel, keys and the line editor of the scene view.
#include <algorithm>
#include <exception>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/desktop/scene_view.h"
#include "platform/desktop/theme.h"

namespace zenvor::desktop {

Widget* SceneView::controlAt(QPointF viewPoint) const {
    Scene* scene = engine_.currentScene();
    if (scene == nullptr) return nullptr;
    return ControlAt(scene->widgets(), placement().toCanvas(viewPoint));
}

// Only std::exception is caught; without an onFailure the failure is dropped silently.
void SceneView::guarded(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        if (onFailure) onFailure(e.what());
    }
}

void SceneView::callHandler(const std::string& handler, const Widget* source) {
    // The engine logs a failing handler and keeps the scene.
    if (!handler.empty()) engine_.press(handler, source);
}

void SceneView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press anywhere in the scene ends the typing first; a press on a text input then opens the
    // editor afresh.
    closeEditor();
    Widget* control = controlAt(event->position());
    if (control == nullptr) return;
    if (auto* slider = dynamic_cast<Slider*>(control)) {
        // Held, not kept as a bare pointer: later events go through live(), which gives null once
        // the scene or the widget is gone.
        dragging_ = hold(slider);
        // The value jumps to the pressed point at once, without waiting for a move. This may run
        // the slider's handler, so the slider is not touched afterwards.
        setSlider(*slider, event->position());
    } else if (auto* input = dynamic_cast<TextInput*>(control)) {
        openEditor(*input);
    } else if (auto* button = dynamic_cast<Button*>(control); button == nullptr || button->interactable) {
        // Reached by an interactable button and by any other kind of control left over, such as a
        // toggle. A button that is not interactable is never held, so its release does nothing.
        pressed_ = hold(control);
    }
    update();
}

void SceneView::mouseMoveEvent(QMouseEvent* event) {
    // The cast relies on mousePressEvent putting nothing but sliders into dragging_.
    if (auto* slider = static_cast<Slider*>(live(dragging_))) setSlider(*slider, event->position());
}

// A button or toggle acts when the press is let go over it, as on a phone.
void SceneView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = {};
    // Resolved before pressed_ is cleared, and cleared before release() runs a handler, so that
    // the handler finds no control still held down.
    Widget* held = live(pressed_);
    pressed_ = {};
    // Hit-tested again, so sliding off the control before letting go cancels the press.
    if (held != nullptr && controlAt(event->position()) == held) release(*held);
    update();
}

void SceneView::release(Widget& control) {
    if (auto* button = dynamic_cast<Button*>(&control)) {
        // A copy, because callHandler takes a reference and the string must outlast the button
        // should the handler do away with it.
        const std::string handler = button->onPress;
        callHandler(handler, button);
    } else if (auto* toggle = dynamic_cast<Toggle*>(&control)) {
        // Flipped before the handler runs, so the handler sees the new state.
        toggle->isOn = !toggle->isOn;
        const std::string handler = toggle->onChange;
        callHandler(handler, toggle);
    }
}

void SceneView::setSlider(Slider& slider, QPointF viewPoint) {
    const QRectF r = viewRect(slider);
    // The knob's centre travels between insets of 0.32 of the height. In a slider 200 x 50 the
    // inset is 16 and the span 168, so a press 100 from the left gives (100 - 16) / 168 = 0.5.
    // Presses beyond the ends are clamped, and a slider too narrow for any span takes its minimum.
    const double knob = r.height() * 0.32;
    const double span = r.width() - 2 * knob;
    const double share = span > 0 ? std::clamp((viewPoint.x() - r.left() - knob) / span, 0.0, 1.0) : 0;
    const double value = slider.min + share * (slider.max - slider.min);
    // Dragging on past an end leaves the value alone, so onChange is not called again for each
    // move.
    if (value == slider.value) return;
    slider.value = value;
    const std::string handler = slider.onChange;
    callHandler(handler, &slider);
}

void SceneView::wheelEvent(QWheelEvent* event) {
    Scene* scene = engine_.currentScene();
    if (scene == nullptr) return;
    const CanvasPlacement where = placement();
    ScrollView* scroll = ScrollViewAt(scene->widgets(), where.toCanvas(event->position()));
    if (scroll == nullptr) return;
    // One wheel notch (120) moves a tenth of the view's height.
    const double step = scroll->place.h / 10 * event->angleDelta().y() / 120.0;
    // In a view 500 units high one notch is 50 units; a positive delta lowers the position,
    // towards the start.
    scroll->position = std::clamp(scroll->position - step, 0.0, MaxScroll(*scroll));
    update();
}

void SceneView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Escape is the back key; while typing it only ends the typing.
    if (editing()) {
        closeEditor();
        return;
    }
    // Guarded so that an exception goes to onFailure instead of out through Qt's event handling.
    guarded([this] { engine_.backKey(); });
}

void SceneView::closeEvent(QCloseEvent* event) {
    if (onClose) onClose();
    event->accept();
}

void SceneView::openEditor(TextInput& input) {
    // Set before placeEditor(), which finds the input through editing_ and would otherwise do
    // nothing.
    editing_ = hold(&input);
    editor_->setEchoMode(input.password ? QLineEdit::Password : QLineEdit::Normal);
    editor_->setPlaceholderText(QString::fromStdString(input.placeholder));
    editor_->setText(QString::fromStdString(input.text));
    placeEditor();
    editor_->show();
    editor_->setFocus();
}

void SceneView::placeEditor() {
    TextInput* input = editingInput();
    if (input == nullptr) return;
    const QRectF r = viewRect(*input);
    // All in proportion to the height: an input 50 high gets side insets of 15, 6 above and below,
    // and a font of size 20.
    const double inset = r.height() * 0.3;
    editor_->setGeometry(r.adjusted(inset, r.height() * 0.12, -inset, -r.height() * 0.12).toRect());
    const QFont font = theme::Font(r.height() * 0.4);
    // frameDone() comes here on every frame while typing, so the font is set only when it differs.
    if (editor_->font() != font) editor_->setFont(font);
}

void SceneView::closeEditor() {
    // May be called with nothing open; the focus is taken back only if the editor was showing.
    editing_ = {};
    if (editor_->isVisible()) {
        editor_->hide();
        setFocus();
    }
}

}  // namespace zenvor::desktop
