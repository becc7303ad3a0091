#include "platform/net/curl_http_client.h"

#include <curl/curl.h>

#include <unordered_map>
#include <utility>

namespace zenvor {
namespace {

void initCurlOnce() {
    // curl_global_init is not reentrant; one call for the process, before any handle.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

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

    void releaseHandles() {
        if (easy) curl_easy_cleanup(easy);
        if (mime) curl_mime_free(mime);
        if (headers) curl_slist_free_all(headers);
        easy = nullptr;
        mime = nullptr;
        headers = nullptr;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        static_cast<CurlCall*>(self)->result.body.append(data, size * count);
        return size * count;
    }

    HttpRequest request;
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpResponse result;

private:
    bool done_ = false;
};

std::string transportError(const CurlCall& call, CURLcode code) {
    if (call.errorBuffer[0] != '\0') return call.errorBuffer;
    return curl_easy_strerror(code);
}

}  // namespace

struct CurlHttpClient::Impl {
    HttpOptions options;
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::shared_ptr<CurlCall>> active;

    bool configure(CurlCall& call);
    void complete(CURL* easy, CURLcode code);
};

bool CurlHttpClient::Impl::configure(CurlCall& call) {
    CURL* e = call.easy;
    const HttpRequest& r = call.request;
    bool ok = true;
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
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    set(CURLOPT_MAXREDIRS, options.maxRedirects);
    set(CURLOPT_ACCEPT_ENCODING, "");
    if (!options.userAgent.empty()) set(CURLOPT_USERAGENT, options.userAgent.c_str());

    if (r.method == HttpRequest::Method::Post) {
        call.mime = curl_mime_init(e);
        if (!call.mime) return false;
        for (const HttpPart& p : r.parts) {
            curl_mimepart* part = curl_mime_addpart(call.mime);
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

void CurlHttpClient::Impl::complete(CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    std::shared_ptr<CurlCall> call = std::move(it->second);
    active.erase(it);
    curl_multi_remove_handle(multi, easy);

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    call->result.status = status;
    if (code != CURLE_OK) {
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

CurlHttpClient::~CurlHttpClient() {
    for (auto& [easy, call] : impl_->active) {
        curl_multi_remove_handle(impl_->multi, easy);
        call->finish("Request cancelled");
    }
    impl_->active.clear();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

std::shared_ptr<HttpCall> CurlHttpClient::send(HttpRequest request) {
    auto call = std::make_shared<CurlCall>();
    call->request = std::move(request);
    call->easy = curl_easy_init();
    if (!impl_->multi || !call->easy) {
        call->finish("Could not start the request");
        return call;
    }
    if (!impl_->configure(*call)) {
        call->finish("Could not set up the request");
        return call;
    }
    if (curl_multi_add_handle(impl_->multi, call->easy) != CURLM_OK) {
        call->finish("Could not start the request");
        return call;
    }
    impl_->active.emplace(call->easy, call);
    return call;
}

void CurlHttpClient::poll() {
    if (impl_->active.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
        if (msg->msg == CURLMSG_DONE) impl_->complete(msg->easy_handle, msg->data.result);
    }
}

std::size_t CurlHttpClient::pendingCount() const { return impl_->active.size(); }

}  // namespace zenvor
