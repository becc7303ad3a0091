/*
 * Fills in the POST request that registers a push token and picks the system name at compile time;
 * nothing is sent here.
 */
#include "web/push_registration.h"

namespace zenvor::web {

HttpRequest BuildPushRegistration(const std::string& url, const std::string& token,
                                  const std::string& fcm, const std::string& deviceId,
                                  const std::string& os) {
    HttpRequest request;
    request.method = HttpRequest::Method::Post;
    request.url = url;
    // Empty arguments still get their part, so the request has five parts.
    request.parts = {{"action", "set_fcm"}, {"token", token}, {"fcm", fcm},
                     {"device_id", deviceId}, {"os", os}};
    return request;
}

std::string OperatingSystemName() {
#if defined(__ANDROID__)
    return "android";
#else
    return "ios";
#endif
}

}  // namespace zenvor::web
