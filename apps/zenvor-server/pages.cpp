#include "pages.h"

#include <nlohmann/json.hpp>

#include "http_util.h"
#include "text/html.h"
#include "text/percent.h"

namespace zenvor::server {

namespace {

// Defines zenvorSend(url): hands the address to a parent frame, if any, then
// navigates to it as the desktop's web view expects; clicks on zenvor: links
// reach the parent the same way.
std::string frameScript(const ParentOrigins& parents) {
    return "<script>(function(){var parents=" + nlohmann::json(parents).dump() + ";"
           "function toParent(url){if(window.parent===window)return;"
           "var seen={};var targets=[window.location.origin].concat(parents);"
           "for(var i=0;i<targets.length;i++){var t=targets[i];if(seen[t])continue;seen[t]=1;"
           "try{window.parent.postMessage(url,t);}catch(e){}}}"
           "window.zenvorSend=function(url){toParent(url);window.location.href=url;};"
           "document.addEventListener('click',function(e){"
           "var a=e.target&&e.target.closest?e.target.closest('a[href]'):null;"
           "if(!a)return;var href=a.getAttribute('href');"
           "if(href.lastIndexOf('zenvor:',0)===0)toParent(href);},true);"
           "})();</script>";
}

std::string page(const std::string& title, const std::string& head, const std::string& body,
                 const ParentOrigins& parents) {
    return "<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" + text::EscapeHtml(title) + "</title>" + frameScript(parents) + head +
           "<style>body{font-family:'DejaVu Sans',sans-serif;margin:0;padding:1.5em;"
           "background:#1b2233;color:#eef2f8}"
           "main{max-width:28em;margin:0 auto;background:#f6f7fb;color:#1b2233;"
           "border-radius:12px;padding:1.2em 1.4em}"
           "h1{font-size:1.5em;margin:.2em 0 .6em}"
           "label,input,button{display:block;margin:.4em 0;font-size:1.1em;font-family:inherit}"
           "input:not([type=checkbox]){width:100%;box-sizing:border-box;"
           "padding:.55em;border:1px solid #b8c0d0;border-radius:8px}"
           "input[type=checkbox]{display:inline;width:auto}"
           "button{width:100%;padding:.7em;border:0;border-radius:8px;background:#2f7de1;"
           "color:#fff;font-weight:bold;margin-top:.9em}.msg{color:#b00020}"
           "a.btn{display:block;padding:.7em;margin:.5em 0;background:#2f7de1;color:#fff;"
           "text-decoration:none;border-radius:8px;text-align:center;font-weight:bold}"
           "li{margin:.6em 0}</style></head><body><main>\n" + body + "\n</main></body></html>\n";
}

std::string link(const std::string& href, const std::string& text, const std::string& id = {}) {
    std::string idAttr = id.empty() ? "" : " id=\"" + text::EscapeHtml(id) + "\"";
    return "<a class=\"btn\"" + idAttr + " href=\"" + text::EscapeHtml(href) + "\">" + text::EscapeHtml(text) + "</a>";
}

}  // namespace

std::string inPageMessage(const std::string& path, const MessageArgs& args) {
    std::string url = "zenvor://" + path;
    char sep = '?';
    for (const auto& [name, value] : args) {
        url += sep + text::PercentEncode(name) + "=" + text::PercentEncode(value);
        sep = '&';
    }
    return url;
}

std::string signInPage(const SignInForm& form, const ParentOrigins& parents) {
    // What a field takes, in the browser's count (UTF-16 units, at most 3 UTF-8 bytes
    // each): a typed name or password never reaches the server's field limit, which
    // answers with a bare error page in place of the form.
    const std::string maxLength = std::to_string(kMaxFieldBytes / 4);
    std::string body = "<h1>Giriş</h1>\n";
    if (!form.message.empty()) body += "<p class=\"msg\" id=\"message\">" + text::EscapeHtml(form.message) + "</p>\n";
    body += "<form method=\"post\" action=\"/login_mobile.php\">\n"
            "<input type=\"hidden\" name=\"corporation\" value=\"" + text::EscapeHtml(form.corporation) + "\">\n"
            "<input type=\"hidden\" name=\"app_key\" value=\"" + text::EscapeHtml(form.appKey) + "\">\n"
            "<label for=\"user\">Kullanıcı adı</label>"
            "<input id=\"user\" name=\"user\" autocomplete=\"username\" required maxlength=\"" +
            maxLength + "\" value=\"" +
            text::EscapeHtml(form.username) + "\">\n"
            "<label for=\"password\">Şifre</label>"
            "<input id=\"password\" name=\"password\" type=\"password\" autocomplete=\"current-password\" required "
            "maxlength=\"" + maxLength + "\">\n"
            "<label><input type=\"checkbox\" name=\"remember\" value=\"1\"> Beni hatırla</label>\n"
            "<button type=\"submit\">Giriş yap</button>\n</form>";
    return page("Giriş", "", body, parents);
}

std::string messagePage(const std::string& title, const std::string& message, const std::string& next,
                        const ParentOrigins& parents) {
    // The message address holds only URL-safe characters after percent-encoding,
    // so it can stand inside a script string as it is.
    // The application cancels the message's navigation, and a page refresh that was
    // pending dies with it, so the way on is a timer of the page's own.
    std::string onLoad = "zenvorSend('" + message + "');";
    if (!next.empty())
        onLoad += "setTimeout(function(){window.location.href=" + nlohmann::json(next).dump() + ";},1000);";
    std::string head = "<script>window.addEventListener('load',function(){" + onLoad + "});</script>";
    if (!next.empty())
        head += "<meta http-equiv=\"refresh\" content=\"1;url=" + text::EscapeHtml(next) + "\">";
    std::string body = "<h1>" + text::EscapeHtml(title) + "</h1>\n" + link(message, "Devam", "continue");
    return page(title, head, body, parents);
}

std::string startPage(const User& user, const std::vector<Test>& tests, const ParentOrigins& parents) {
    std::string body = "<h1>Hoş geldiniz, " + text::EscapeHtml(user.displayName) + "</h1>\n";
    body += link(inPageMessage("qr_cam", {}), "QR kod okut", "qr_cam") + "\n<h2>Testler</h2>\n<ul>\n";
    for (const Test& t : tests) {
        if (t.qrCode.empty()) continue;
        body += "<li>" + text::EscapeHtml(t.kitapAdi + " - " + t.testAdi) + " (" +
                std::to_string(t.cevaplar.size()) + " soru) " +
                "<a href=\"/qr/" + text::EscapeHtml(text::PercentEncode(t.qrCode)) + ".png\">QR kodu</a>" +
                link(inPageMessage("optic_read", {{"test_no", std::to_string(t.testNo)}}), "Optik oku") +
                "</li>\n";
    }
    body += "</ul>\n" + link(inPageMessage("app_exit", {}), "Uygulamadan çık", "app_exit");
    return page("Ana sayfa", "", body, parents);
}

}  // namespace zenvor::server
