#pragma once
// Drawing a scene's widget tree with QPainter, in the order of the tree: later
// widgets lie on top of earlier ones.
#include <QPainter>

#include "platform/desktop/canvas_geometry.h"
#include "platform/desktop/image_cache.h"
#include "platform/engine/widget.h"

namespace zenvor::desktop {

struct PaintState {
    const Widget* pressed = nullptr;  // the button held down: drawn pressed
    const Widget* editing = nullptr;  // the text input under the line editor: its box only
};

void PaintWidgets(QPainter& painter, const Widget& root, const CanvasPlacement& placement,
                  ImageCache& images, const PaintState& state);

}  // namespace zenvor::desktop
