#pragma once
// One QApplication for the whole test run, on the offscreen platform.
#include <QApplication>

#include "platform/desktop/qt_web_view.h"

namespace zenvor::desktop::testing {

inline QApplication& App() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_desktop";
        static char* argv[] = {name, nullptr};
        RegisterMessageScheme();
        // Left alive to the end: Qt objects in static storage may outlive main.
        return new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace zenvor::desktop::testing
