#pragma once
// The HTML pages the app's web view shows. Pages talk to the app by navigating to
// zenvor://PATH?ARG=VALUE&... (values percent-encoded), which the web view catches.
// Shown in a frame (the web application), a page also posts each such address to
// its parent, but only to the page's own origin and the given app origins: the
// messages carry tokens and passwords.
#include <string>
#include <utility>
#include <vector>

#include "store.h"

namespace zenvor::server {

using MessageArgs = std::vector<std::pair<std::string, std::string>>;

// The zenvor:// address of one in-page message.
std::string inPageMessage(const std::string& path, const MessageArgs& args);

struct SignInForm {
    std::string corporation;  // institution code, carried through the form
    std::string appKey;       // application key, carried through the form
    std::string username;     // refilled after a failed attempt
    std::string message;      // shown above the form; empty for none
};
using ParentOrigins = std::vector<std::string>;

std::string signInPage(const SignInForm& form, const ParentOrigins& parents = {});

// A page that sends `message` as soon as it loads, with a link to send it by hand.
// With `next` set, it goes on to that path a moment later, since the app stays
// on the page for messages it does not act on.
std::string messagePage(const std::string& title, const std::string& message,
                        const std::string& next = {}, const ParentOrigins& parents = {});

// The signed-in user's start page with the links that open the app's screens.
std::string startPage(const User& user, const std::vector<Test>& tests, const ParentOrigins& parents = {});

}  // namespace zenvor::server
