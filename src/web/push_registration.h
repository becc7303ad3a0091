#pragma once
// The push-token registration request to the main server.
#include <string>

#include "platform/http.h"

namespace zenvor::web {

// POST to `url` with the text parts in order: action "set_fcm", token, fcm,
// device_id, os.
HttpRequest BuildPushRegistration(const std::string& url, const std::string& token,
                                  const std::string& fcm, const std::string& deviceId,
                                  const std::string& os);

// "android" on Android, "ios" on every other platform (the server knows only these).
std::string OperatingSystemName();

inline constexpr const char* kRegistrationResultPrefix = "token gönderim sonucu   : ";

}  // namespace zenvor::web
