// The desktop device: the screen a scene sees, the browser, vibration and quit.
#include <gtest/gtest.h>

#include "platform/desktop/desktop_device.h"
#include "platform/fakes/memory_log.h"

namespace zenvor::desktop {
namespace {

TEST(DesktopDevice, TheWindowsShorterSideCountsAs1080ScreenPixels) {
    struct Case {
        int w, h;
        int screenW, screenH;
        ScreenOrientation orientation;
    };
    // The factor is 1080 over the shorter side. For 900 x 1600 it is 1.2, and 1600 * 1.2 = 1920;
    // for 800 x 450 it is 2.4, taken from the height. A square window counts as portrait.
    for (const Case& c : {Case{450, 800, 1080, 1920, ScreenOrientation::Portrait},
                          Case{900, 1600, 1080, 1920, ScreenOrientation::Portrait},
                          Case{800, 450, 1920, 1080, ScreenOrientation::LandscapeLeft},
                          Case{500, 500, 1080, 1080, ScreenOrientation::Portrait}}) {
        MemoryLog log;
        DesktopDevice device(log);
        device.setWindowSize(c.w, c.h);
        EXPECT_EQ(device.screenWidth(), c.screenW) << c.w << "x" << c.h;
        EXPECT_EQ(device.screenHeight(), c.screenH) << c.w << "x" << c.h;
        EXPECT_EQ(device.orientation(), c.orientation) << c.w << "x" << c.h;
    }
}

TEST(DesktopDevice, OnlyWebAddressesReachTheBrowser) {
    struct Case {
        const char* url;
        bool opens;
    };
    for (const Case& c : {Case{"https://example.org/kitap?id=3", true},
                          Case{"http://127.0.0.1:8080/", true}, Case{"file:///etc/passwd", false},
                          Case{"javascript:alert(1)", false}, Case{"zenvor://close", false},
                          Case{"", false}}) {
        MemoryLog log;
        DesktopDevice device(log);
        std::vector<std::string> opened;
        // Stands in for the browser, so nothing is launched and each address that passes the
        // scheme check is recorded.
        device.openExternally = [&](const QUrl& url) {
            opened.push_back(url.toString().toStdString());
            return true;
        };
        device.openUrl(c.url);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
        // A refused address must leave a log line and an accepted one must not. The empty address
        // has no scheme and is refused like the others.
        EXPECT_EQ(log.contains("only http and https"), !c.opens) << c.url;
    }
}

TEST(DesktopDevice, VibrationPulsesAndKeepAwakeAndQuitAreRecorded) {
    MemoryLog log;
    DesktopDevice device(log);
    int pulses = 0;
    // The hook and the device's own counter are separate, so both are checked after a single
    // vibration.
    device.onVibrate = [&] { ++pulses; };
    device.vibrate();
    device.setKeepAwake(true);
    // The repeated call changes nothing and must not add a second log line.
    device.setKeepAwake(true);
    device.quit();
    EXPECT_EQ(pulses, 1);
    EXPECT_EQ(device.vibrations(), 1);
    EXPECT_TRUE(device.keepAwake());
    EXPECT_TRUE(device.quitRequested());
    int keepAwakeLines = 0;
    // The comparison adds 1 for an equal line and 0 otherwise.
    for (const auto& l : log.lines) keepAwakeLines += l.text == "Device: keep the screen awake";
    EXPECT_EQ(keepAwakeLines, 1) << "only changes are logged";
}

}  // namespace
}  // namespace zenvor::desktop
