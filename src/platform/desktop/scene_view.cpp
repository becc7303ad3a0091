// The view's drawing and its bookkeeping between frames; input is in scene_input.cpp.
#include "platform/desktop/scene_view.h"

#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>

#include <utility>

#include "platform/desktop/theme.h"
#include "platform/desktop/widget_painter.h"

namespace zenvor::desktop {
namespace {

constexpr qint64 kFlashMs = 300;

QSizeF CanvasSize(const Scene& scene) {
    return {scene.layout().canvasWidth, scene.layout().canvasHeight};
}

}  // namespace

SceneView::SceneView(Engine& engine, const std::uint64_t& sceneSerial, DesktopDevice& device,
                     ImageCache& images)
    : engine_(engine), sceneSerial_(sceneSerial), device_(device), images_(images), editor_(new QLineEdit(this)) {
    // Qt does not clear the background before painting, so paintEvent must cover the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setFont(theme::Font(16));
    editor_->hide();
    editor_->setFrame(false);
    editor_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; }")
                               .arg(theme::kFieldBackground.name(), theme::kFieldText.name()));
    // textEdited comes from the user's typing only, not from setText(), so text put in by
    // openEditor() or frameDone() does not call onChange. The input's text is stored before the
    // handler runs, so the handler reads the new one.
    connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) {
        TextInput* input = editingInput();
        if (input == nullptr) return;
        input->text = text.toStdString();
        const std::string handler = input->onChange;
        callHandler(handler, input);
    });
    connect(editor_, &QLineEdit::returnPressed, this, [this] { closeEditor(); });
}

CanvasPlacement SceneView::placement() const {
    const Scene* scene = engine_.currentScene();
    if (scene == nullptr) return {};
    return PlaceCanvas(CanvasSize(*scene), QSizeF(size()));
}

QRectF SceneView::viewRect(const Widget& widget) const {
    return placement().toView(CanvasRect(widget));
}

Widget* SceneView::live(const Held& held) const {
    Scene* scene = engine_.currentScene();
    // The serial is compared before the tree is searched: a new scene could have a widget at the
    // old address. The search then catches a widget taken out of the same scene.
    if (held.widget == nullptr || scene == nullptr || held.scene != sceneSerial_) return nullptr;
    return InTree(scene->widgets(), held.widget) ? held.widget : nullptr;
}

// The cast relies on openEditor() being the one place that fills editing_.
TextInput* SceneView::editingInput() const { return static_cast<TextInput*>(live(editing_)); }

// Run after a frame: it lets go of controls that are gone, brings the line editor into step with
// its input, and only then decides about painting, since closing the editor changes what would be
// drawn.
void SceneView::frameDone() {
    if (live(pressed_) == nullptr) pressed_ = {};
    if (live(dragging_) == nullptr) dragging_ = {};
    // The editor closes when its input is gone or no longer takes input. Its text is replaced only
    // when it differs, since setText() moves the cursor to the end.
    if (TextInput* input = editingInput(); input != nullptr && TakesInput(*input)) {
        // The scene may set the text itself while the user types.
        if (editor_->text().toStdString() != input->text)
            editor_->setText(QString::fromStdString(input->text));
        placeEditor();
    } else if (editor_->isVisible() || editing_.widget != nullptr) {
        closeEditor();
    }
    // A still screen costs no painting; the flash fades over frames of its own.
    const bool flashVisible = flashing();
    // Called outside the condition below, where a short circuit could skip it: the drawn state
    // must be kept up to date even when something else already forces the repaint.
    const bool changed = drawnStateChanged();
    // flashShown_ adds one repaint after the flash has ended, which wipes its last faint border.
    if (repaintEveryFrame_ || changed || flashVisible || flashShown_) {
        ++repaints_;
        update();
    }
    flashShown_ = flashVisible;
}

bool SceneView::drawnStateChanged() {
    Scene* scene = engine_.currentScene();
    // True once when the scene has just gone, so that the empty view is painted, then false until
    // there is a scene again.
    if (scene == nullptr) return std::exchange(hadScene_, false);
    hadScene_ = true;
    // The same PaintState as in paintEvent; if the two differed, a change could go unpainted.
    return drawn_.changed(scene->widgets(), PaintState{live(pressed_), editingInput()}, sceneSerial_);
}

void SceneView::flash() {
    flashClock_.start();
    update();
}

bool SceneView::flashing() const {
    // The clock is invalid until the first flash().
    return flashClock_.isValid() && flashClock_.elapsed() < kFlashMs;
}

void SceneView::resizeEvent(QResizeEvent* event) {
    device_.setWindowSize(event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

void SceneView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::kLetterbox);
    Scene* scene = engine_.currentScene();
    if (scene != nullptr) {
        const CanvasPlacement where = placement();
        const QRectF canvas = where.toView(QRectF(QPointF(0, 0), CanvasSize(*scene)));
        QLinearGradient backdrop(canvas.topLeft(), canvas.bottomLeft());
        backdrop.setColorAt(0, theme::kBackdropTop);
        backdrop.setColorAt(1, theme::kBackdropBottom);
        painter.fillRect(canvas, backdrop);
        // Keeps widgets that reach past the canvas off the letterbox bars. The clip is lifted
        // again below, because the flash runs round the whole widget.
        painter.setClipRect(canvas);
        PaintWidgets(painter, scene->widgets(), where, images_,
                     PaintState{live(pressed_), editingInput()});
        painter.setClipping(false);
    }
    paintFlash(painter);
}

void SceneView::paintFlash(QPainter& painter) {
    if (!flashing()) return;
    QColor colour = theme::kVibration;
    // Fades in a straight line: 75 ms in, the border is 0.75 opaque.
    colour.setAlphaF(1.0 - static_cast<double>(flashClock_.elapsed()) / kFlashMs);
    // A widget of 800 x 600 gets a line of 12; below 200 pixels on the shorter side the minimum of
    // 4 holds.
    const double line = std::max(4.0, std::min(width(), height()) * 0.02);
    painter.setPen(QPen(colour, line));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the rectangle's edge, so moving in by half its width keeps the whole
    // line in view.
    painter.drawRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2));
}

}  // namespace zenvor::desktop
