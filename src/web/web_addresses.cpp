/*
 * Builds the web screen's addresses by appending to mainUrl and picks the first one from the
 * sign-in state.
 */
#include "web/web_addresses.h"

#include <algorithm>
#include <cctype>

#include "platform/in_page_message.h"
#include "text/percent.h"

namespace zenvor::web {

std::string SignInPageAddress(const MyData& state) { return state.mainUrl + state.loginUrl; }

std::string TokenSignInAddress(const MyData& state, const std::string& token) {
    return state.mainUrl + state.auto_login + text::PercentEncode(token) + "&corporation=" +
           text::PercentEncode(state.kurumkodu);
}

std::string StartPageAddress(const MyData& state, const std::string& location) {
    // Exactly one leading slash is required: "/a" passes, while "", "a" and "//a" fall back to
    // mainUrl + "/", as does a location with a backslash, space or control character.
    const bool path = location.size() >= 1 && location[0] == '/' && location.rfind("//", 0) != 0 &&
                      location.find('\\') == std::string::npos &&
                      std::none_of(location.begin(), location.end(),
                                   [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
    const std::string address = state.mainUrl + location;
    if (path && SameOrigin(address, state.mainUrl)) return address;
    return state.mainUrl + "/";
}

std::string LoggableAddress(const std::string& url) {
    // Without "?" or "#" the search gives npos, and substr then keeps the whole address.
    return url.substr(0, url.find_first_of("?#"));
}

StartAddress ChooseStartAddress(const MyData& state, const std::string& token,
                                const std::string& remember) {
    if (state.login_ok == 0) {
        if (remember == "1" && !token.empty())
            return {TokenSignInAddress(state, token), true, true};
        return {SignInPageAddress(state), false, false};
    }
    // Here login_ok is not 0, so remember plays no part; without the flag or a token, runner is
    // loaded as it stands.
    if (state.uygulama_ici_gezinti && !token.empty())
        return {TokenSignInAddress(state, token), true, false};
    return {state.runner, false, false};
}

}  // namespace zenvor::web
