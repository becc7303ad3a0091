/*
 * Runs HTTP requests over one libcurl multi handle, moved forward by poll(). send() builds a call,
 * configures its easy handle and enters it in the active map. poll() lets curl work, hands each
 * finished transfer to complete(), then ends the calls past their deadline. complete() takes a
 * call out of the map and either starts it again at a redirect's target or finishes it with a
 * status and error text. An easy handle must leave the multi handle before finish() frees it.
 */
#include "platform/net/curl_http_client.h"

#include <curl/curl.h>

#include <chrono>
#include <unordered_map>
#include <utility>

namespace zenvor {
namespace {

void initCurlOnce() {
    // curl_global_init is not reentrant; one call for the process, before any handle.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

using SteadyClock = std::chrono::steady_clock;

// "scheme://host:port" as curl reads the address, default port filled in; empty
// when it does not parse.
std::string originOf(const std::string& url) {
    CURLU* u = curl_url();
    std::string origin;
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
        origin = std::string(scheme) + "://" + host + ":" + port;
    // The strings are freed on success and failure alike; a part that was not fetched is still
    // null, which curl_free accepts.
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(u);
    return origin;
}

// An address that does not parse has an empty origin and so counts as not https, which makes a
// redirect from https to it refused.
bool isHttps(const std::string& url) { return originOf(url).rfind("https://", 0) == 0; }

// State of one request across all its redirects. curl keeps raw pointers to this object and its
// error buffer, so it must stay at one address for as long as its easy handle exists.
class CurlCall final : public HttpCall {
public:
    ~CurlCall() override { releaseHandles(); }

    bool done() const override { return done_; }
    const HttpResponse& response() const override { return result; }

    void finish(std::string error) {
        result.error = std::move(error);
        done_ = true;
        releaseHandles();
    }

    // The easy handle goes first, because it still refers to the parts and the header list.
    // Setting the pointers to null makes a second run harmless, as when the destructor follows
    // finish().
    void releaseHandles() {
        if (easy) curl_easy_cleanup(easy);
        if (mime) curl_mime_free(mime);
        if (headers) curl_slist_free_all(headers);
        easy = nullptr;
        mime = nullptr;
        headers = nullptr;
    }

    // Returning less than was given makes curl end the transfer: past the size
    // bound or the deadline, however fast a compressed reply would still grow.
    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto& call = *static_cast<CurlCall*>(self);
        const size_t n = size * count;
        // A chunk is taken whole or not at all: with a bound of 10 and 8 bytes held, 2 more fit
        // exactly, while 3 more end the transfer and none of them is stored.
        if (call.result.body.size() + n > call.maxBytes) {
            call.stopReason = "The reply is larger than " + std::to_string(call.maxBytes) + " bytes";
            return 0;
        }
        if (SteadyClock::now() >= call.deadline) {
            call.stopReason = call.timeoutText;
            return 0;
        }
        call.result.body.append(data, n);
        return n;
    }

    HttpRequest request;
    std::size_t maxBytes = 0;
    SteadyClock::time_point deadline;
    std::string timeoutText;
    std::string stopReason;  // why onBody ended the transfer
    long redirects = 0;
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpResponse result;

private:
    bool done_ = false;
};

// The most specific reason comes first. A stop by onBody reaches curl as a mere write error, so
// the text saved there must win. CURLE_FILESIZE_EXCEEDED covers a reply whose announced length is
// already over the bound, before onBody sees any of it.
std::string transportError(const CurlCall& call, CURLcode code) {
    if (!call.stopReason.empty()) return call.stopReason;
    if (code == CURLE_FILESIZE_EXCEEDED)
        return "The reply is larger than " + std::to_string(call.maxBytes) + " bytes";
    if (call.errorBuffer[0] != '\0') return call.errorBuffer;
    return curl_easy_strerror(code);
}

}  // namespace

struct CurlHttpClient::Impl {
    HttpOptions options;
    CURLM* multi = nullptr;
    // Calls in flight, keyed by the handle that curl's messages carry. The shared pointer keeps a
    // call alive while curl works on it, even if the caller has dropped its own.
    std::unordered_map<CURL*, std::shared_ptr<CurlCall>> active;

    bool configure(CurlCall& call);
    bool start(const std::shared_ptr<CurlCall>& call);
    void complete(CURL* easy, CURLcode code);
    // Sends the call again to where a 3xx reply points, when the rules allow it;
    // otherwise the error text that ends the call.
    std::string followRedirect(const std::shared_ptr<CurlCall>& call, long status);
    void endOverdue();
};

bool CurlHttpClient::Impl::configure(CurlCall& call) {
    CURL* e = call.easy;
    const HttpRequest& r = call.request;
    bool ok = true;
    // After the first refused option the rest are skipped and ok stays false, so one check at the
    // end covers them all.
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK; };

    set(CURLOPT_URL, r.url.c_str());
    set(CURLOPT_ERRORBUFFER, call.errorBuffer);
    set(CURLOPT_WRITEFUNCTION, &CurlCall::onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&call));
    // Signals would interrupt the host's main loop; time-outs work without them.
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caBundle.empty()) set(CURLOPT_CAINFO, options.caBundle.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, not by curl, which would send a POST's parts on
    // to any address a 307 names.
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxReplyBytes));
    set(CURLOPT_ACCEPT_ENCODING, "");
    if (!options.userAgent.empty()) set(CURLOPT_USERAGENT, options.userAgent.c_str());

    if (r.method == HttpRequest::Method::Post) {
        call.mime = curl_mime_init(e);
        if (!call.mime) return false;
        for (const HttpPart& p : r.parts) {
            curl_mimepart* part = curl_mime_addpart(call.mime);
            // The value goes in with its length, so it may hold zero bytes; the name is passed as
            // a C string and ends at the first one.
            ok = ok && part && curl_mime_name(part, p.name.c_str()) == CURLE_OK &&
                 curl_mime_data(part, p.value.data(), p.value.size()) == CURLE_OK;
        }
        set(CURLOPT_MIMEPOST, call.mime);
        // No "Expect: 100-continue" round trip: some servers never answer it.
        call.headers = curl_slist_append(nullptr, "Expect:");
        set(CURLOPT_HTTPHEADER, call.headers);
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }
    return ok;
}

// The map entry is made only after curl has accepted the handle, so complete() can take its
// presence as proof that the transfer is running.
bool CurlHttpClient::Impl::start(const std::shared_ptr<CurlCall>& call) {
    if (curl_multi_add_handle(multi, call->easy) != CURLM_OK) return false;
    active.emplace(call->easy, call);
    return true;
}

// An empty result means either that the call was started again or that the 3xx reply stands;
// complete() tells the two apart by looking in active. The handle must already be out of the multi
// handle, since start() adds it again.
std::string CurlHttpClient::Impl::followRedirect(const std::shared_ptr<CurlCall>& call, long status) {
    char* target = nullptr;
    curl_easy_getinfo(call->easy, CURLINFO_REDIRECT_URL, &target);
    if (!options.followRedirects || target == nullptr) return {};  // the 3xx reply is the answer
    // Copied because the string belongs to the easy handle, which is about to be given a new
    // address and reused.
    const std::string next = target;
    const std::string from = call->request.url;
    if (isHttps(from) && !isHttps(next)) return "Redirect from https to another scheme refused";
    const bool post = call->request.method == HttpRequest::Method::Post;
    // 301, 302 and 303 turn a POST into a GET, as browsers do; 307 and 308 keep it.
    const bool keepsBody = post && (status == 307 || status == 308);
    // Default ports are filled in before comparing, so going from a host without a port to the
    // same host with :443 stays within one https origin, while :8443 does not.
    if (keepsBody && originOf(next) != originOf(from))
        return "Redirect of a form to another site refused";
    // With a maximum of 10, the tenth redirect is still followed (9 were counted before it) and
    // the eleventh ends the call.
    if (call->redirects >= options.maxRedirects)
        return "Too many redirects (" + std::to_string(options.maxRedirects) + ")";
    ++call->redirects;
    call->request.url = next;
    // onBody has gathered the redirect's own body; left in place, it would precede the final reply
    // and count towards its size bound.
    call->result.body.clear();
    bool ok = curl_easy_setopt(call->easy, CURLOPT_URL, call->request.url.c_str()) == CURLE_OK;
    if (post && !keepsBody) {
        call->request.method = HttpRequest::Method::Get;
        call->request.parts.clear();
        ok = ok && curl_easy_setopt(call->easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    }
    if (!ok || !start(call)) return "Could not follow the redirect";
    return "";
}

void CurlHttpClient::Impl::complete(CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    // Held locally because the map entry goes next and may have been the last other owner.
    std::shared_ptr<CurlCall> call = std::move(it->second);
    active.erase(it);
    curl_multi_remove_handle(multi, easy);

    long status = 0;
    // Read before any finish(), which frees the handle.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    call->result.status = status;
    if (code == CURLE_OK && status >= 300 && status < 400) {
        const std::string refused = followRedirect(call, status);
        if (active.count(easy) != 0) return;  // on its way to the new address
        call->finish(refused);
    } else if (code != CURLE_OK) {
        call->finish(transportError(*call, code));
    } else if (status >= 400) {
        call->finish("HTTP " + std::to_string(status));
    } else {
        call->finish({});
    }
}

CurlHttpClient::CurlHttpClient(HttpOptions options) : impl_(std::make_unique<Impl>()) {
    initCurlOnce();
    impl_->options = std::move(options);
    impl_->multi = curl_multi_init();
}

// Each handle leaves the multi handle before finish() cleans it up, and the multi handle goes
// last. A caller still holding a call sees it done.
CurlHttpClient::~CurlHttpClient() {
    for (auto& [easy, call] : impl_->active) {
        curl_multi_remove_handle(impl_->multi, easy);
        call->finish("Request cancelled");
    }
    impl_->active.clear();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

// The result is never null: when something fails here, the call comes back already done, with the
// error text set. The transfer itself waits for poll().
std::shared_ptr<HttpCall> CurlHttpClient::send(HttpRequest request) {
    auto call = std::make_shared<CurlCall>();
    call->request = std::move(request);
    call->maxBytes = static_cast<std::size_t>(std::max(0L, impl_->options.maxReplyBytes));
    // Set once per call, so all its redirects share this time, whereas CURLOPT_TIMEOUT_MS starts
    // anew with each transfer.
    call->deadline = SteadyClock::now() + std::chrono::milliseconds(impl_->options.totalTimeoutMs);
    call->timeoutText = "Operation timed out after " + std::to_string(impl_->options.totalTimeoutMs) + " milliseconds";
    call->easy = curl_easy_init();
    if (!impl_->multi || !call->easy) {
        call->finish("Could not start the request");
        return call;
    }
    if (!impl_->configure(*call)) {
        call->finish("Could not set up the request");
        return call;
    }
    if (!impl_->start(call)) {
        call->finish("Could not start the request");
        return call;
    }
    return call;
}

// curl's own time-out is checked only while it works on the transfer; this one
// holds whatever the reply does, redirects included.
void CurlHttpClient::Impl::endOverdue() {
    const auto now = SteadyClock::now();
    for (auto it = active.begin(); it != active.end();) {
        if (now < it->second->deadline) {
            ++it;
            continue;
        }
        std::shared_ptr<CurlCall> call = std::move(it->second);
        it = active.erase(it);
        curl_multi_remove_handle(multi, call->easy);
        call->finish(call->timeoutText);
    }
}

void CurlHttpClient::poll() {
    if (impl_->active.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
        // The handle and result are passed by value, because the message does not survive the
        // removal of the handle inside complete().
        if (msg->msg == CURLMSG_DONE) impl_->complete(msg->easy_handle, msg->data.result);
    }
    // Comes after the messages, so that a call which finished in this round keeps its real outcome
    // instead of a time-out.
    impl_->endOverdue();
}

std::size_t CurlHttpClient::pendingCount() const { return impl_->active.size(); }

}  // namespace zenvor
