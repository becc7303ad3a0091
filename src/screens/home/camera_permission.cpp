/*
 * Asks for the camera permission at start, then polls granted() on each OnGUI pass, because
 * request() returns no answer. The nested optionals hold the dialog's state, and showView copies
 * that state to the layout's group.
 */
#include "screens/home/camera_permission.h"

namespace zenvor::home {

Rect PermissionsRationaleDialog::window(int screenWidth, int screenHeight) {
    // On a 1080 by 1920 screen the corner is x = 540 - 150 = 390, y = 960 - 50 = 910.
    return Rect{screenWidth / 2.0 - kDialogWidth / 2.0, screenHeight / 2.0 - kDialogHeight / 2.0,
                static_cast<double>(kDialogWidth), static_cast<double>(kDialogHeight)};
}

void PermissionsRationaleDialog::Evet(CameraPermission& permission) {
    permission.request();
    windowOpen = false;
}

camerapermission::camerapermission(CameraPermission& permission, const Device& device, Group* view)
    : permission_(permission), device_(device), view_(view) {
    if (view_ != nullptr) view_->active = false;
}

void camerapermission::start() {
    if (permission_.granted()) return;
    permission_.request();
    dialog.emplace();
}

void camerapermission::OnGUI() {
    if (dialog) {
        if (permission_.granted())
            dialog.reset();
        else if (!dialog->rationale || !dialog->rationale->windowOpen)
            dialog->rationale.emplace();
    }
    showView();
}

void camerapermission::Evet() {
    if (dialog && dialog->rationale && dialog->rationale->windowOpen) dialog->rationale->Evet(permission_);
    showView();
}

void camerapermission::Hayir() {
    if (dialog && dialog->rationale) dialog->rationale->Hayir();
}

void camerapermission::showView() {
    if (view_ == nullptr) return;
    view_->active = dialog && dialog->rationale && dialog->rationale->windowOpen;
    if (!view_->active) return;
    // Recomputed on each call, so the dialog stays centred when the screen size changes.
    const Rect window = PermissionsRationaleDialog::window(device_.screenWidth(), device_.screenHeight());
    view_->place.x = window.x;
    view_->place.y = window.y;
}

}  // namespace zenvor::home
