#pragma once
// The addresses the web screen opens, and which one it opens when it starts.
#include <string>

#include "state/mydata.h"

namespace zenvor::web {

// mainUrl + loginUrl: the sign-in page.
std::string SignInPageAddress(const MyData& state);
// mainUrl + auto_login + token + "&corporation=" + kurumkodu; the token and the
// code are percent-encoded, so that no stored value can add arguments.
std::string TokenSignInAddress(const MyData& state, const std::string& token);
// mainUrl + the start page path the sign-in page gave, when that address stays on
// the main server's site; otherwise mainUrl + "/". A message's location is
// outside input: "@host", "//host", ":port" or "\\host" would lead elsewhere.
std::string StartPageAddress(const MyData& state, const std::string& location);

// The address without its query and fragment: what may be logged (a sign-in by
// token carries the token in its query).
std::string LoggableAddress(const std::string& url);

struct StartAddress {
    std::string runner;          // the address to load
    bool signsInByToken = false; // login_ok becomes 1 and the push token is registered
    bool setsSignedIn = false;   // uygulama_ici_gezinti becomes true
};

// The choice the web screen makes when it opens, from login_ok,
// uygulama_ici_gezinti and runner in `state` and the stored token and "remember".
StartAddress ChooseStartAddress(const MyData& state, const std::string& token,
                                const std::string& remember);

}  // namespace zenvor::web
