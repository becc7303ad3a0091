#pragma once
// The camera-permission prompt. Where the platform grants the camera only on request
// (Android), a screen carrying the prompt asks at start and, for as long as the
// permission is missing, keeps a rationale dialog in front.
#include <optional>
#include <string>

#include "platform/device.h"
#include "platform/engine/scene.h"
#include "platform/engine/widgets.h"

namespace zenvor::home {

// The platform's camera permission ("android.permission.CAMERA").
class CameraPermission {
public:
    virtual ~CameraPermission() = default;
    virtual bool granted() const = 0;
    // Asks the system; the answer shows in granted() later.
    virtual void request() = 0;
};

// The desktop: the camera needs no permission.
class AlwaysGrantedCameraPermission final : public CameraPermission {
public:
    bool granted() const override { return true; }
    void request() override {}
};

// The dialog that explains why the camera is needed, in screen pixels.
struct PermissionsRationaleDialog {
    static constexpr int kDialogWidth = 300;
    static constexpr int kDialogHeight = 100;
    static constexpr const char* kTitle = "Kamera kullanım izni";
    static constexpr const char* kText = "Bu uygulamanın kameranızı kullanmasına izin veriyor musunuz!";
    static constexpr const char* kNo = "Hayır";
    static constexpr const char* kYes = "Evet";

    // Centred on a screen of this size.
    static Rect window(int screenWidth, int screenHeight);
    // Places inside the window.
    static constexpr Rect kTextPlace{10, 20, 280, 50};
    static constexpr Rect kNoPlace{10, 70, 100, 20};
    static constexpr Rect kYesPlace{190, 70, 100, 20};

    // "Evet": asks again and closes the dialog.
    void Evet(CameraPermission& permission);
    // "Hayır": changes nothing.
    void Hayir() {}

    bool windowOpen = true;
};

// Names of the dialog's widgets in the owning layout (a group with two buttons).
struct PermissionWidgets {
    std::string dialog = "PermissionsRationaleDialog";
};

class camerapermission {
public:
    // `view`: the layout's group that draws the dialog; may be null (nothing drawn).
    camerapermission(CameraPermission& permission, const Device& device, Group* view);

    // The owner registers these for the dialog's buttons.
    static constexpr const char* kYesHandler = "PermissionEvet";
    static constexpr const char* kNoHandler = "PermissionHayir";

    // Asks for the permission when it is missing and makes the empty holder.
    void start();
    // Every interface pass: keeps one open dialog while the permission is missing,
    // drops the holder once it is granted.
    void OnGUI();
    void Evet();
    void Hayir();

    // The holder; it exists only while the permission is missing.
    struct Holder {
        std::optional<PermissionsRationaleDialog> rationale;
    };
    std::optional<Holder> dialog;

private:
    void showView();

    CameraPermission& permission_;
    const Device& device_;
    Group* view_;
};

}  // namespace zenvor::home
