/*
 * Serves HTTP connections with Asio and Beast: I/O threads do the socket work and a worker pool
 * runs the handlers. Each accepted socket becomes a Session on its own strand, which reads and
 * checks a head, reads the body, posts handle() to a worker and gets the reply posted back to
 * write; then it reads the next head or closes. A Session lives as long as a pending callback
 * holds its shared_ptr, and shares the limits, the router and the connection count through State.
 * bind() must come before serve(), which blocks until stop().
 */
#include "listener.h"

#include <utility>  // before Asio, whose coroutine header uses std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zenvor::server::http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = net::ip::tcp;
using Reply = bhttp::response<bhttp::string_body>;

struct Listener::State {
    State(const Router& r, Limits l) : router(r), limits(l) {}
    const Router& router;
    Limits limits;
    std::atomic<std::size_t> connections{0};  // outlives the sessions the context still holds
    std::atomic<bool> stopped{false};
    net::io_context ioc;
    tcp::acceptor acceptor{ioc};
    // Empty until serve(), because a thread_pool starts its threads when constructed.
    std::optional<net::thread_pool> workers;
};

namespace {

using State = Listener::State;

std::string_view sv(beast::string_view v) { return {v.data(), v.size()}; }

// Lets header values be compared with lower-case literals: " Chunked" becomes "chunked".
std::string lowerTrimmed(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    std::string out(v);
    // A plain char above 127 may be negative, for which tolower() is undefined, hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// What the parser leaves to the server: faults of a well-formed head that still
// make its framing or its meaning doubtful. 0 when there is none.
int framingFault(const bhttp::request_parser<bhttp::string_body>& parser, const Limits& limits) {
    const auto& head = parser.get();
    if (head.version() != 10 && head.version() != 11) return 400;
    if (head.target().size() > limits.maxTargetBytes) return 414;
    std::size_t fields = 0, hosts = 0, bytes = 0;
    for (const auto& f : head) {
        ++fields;
        // Four more bytes for the colon, the blank and the CRLF: "Host: a" counts 4 + 1 + 4 = 9.
        bytes += f.name_string().size() + f.value().size() + 4;
        if (f.name() == bhttp::field::host) ++hosts;
    }
    if (fields > limits.maxHeaderFields || bytes > limits.maxHeadBytes) return 431;
    // HTTP/1.0 may leave Host out, 1.1 may not, and neither may send two.
    if (hosts > 1 || (head.version() == 11 && hosts == 0)) return 400;
    // Only "chunked" alone: any other coding leaves the body's end unknown.
    const auto te = head.find(bhttp::field::transfer_encoding);
    if (te != head.end() && lowerTrimmed(sv(te->value())) != "chunked") return 400;
    const auto target = sv(head.target());
    if (target.empty() || (target.front() != '/' && !(target == "*" && head.method() == bhttp::verb::options)))
        return 400;
    return 0;
}

int statusOfReadError(const beast::error_code& ec) {
    if (ec == bhttp::error::header_limit) return 431;
    if (ec == bhttp::error::body_limit) return 413;
    // Any error of the parser's category becomes 400 unless excepted below; socket errors and
    // timeouts belong to other categories and fall through to 0.
    const auto& parseErrors = bhttp::make_error_code(bhttp::error::bad_method).category();
    // These three are parser errors too, but only mean that bytes are lacking, not that the bytes
    // sent were malformed.
    if (ec.category() == parseErrors && ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message &&
        ec != bhttp::error::need_more)
        return 400;
    return 0;  // the peer went away or ran out of time: nothing to answer
}

const char* refusalText(int status) {
    switch (status) {
        case 413: return "İstek çok büyük.";
        case 414: return "İstek adresi çok uzun.";
        case 431: return "İstek başlığı çok büyük.";
        default: return "İstek okunamadı.";
    }
}

// Replies after which the rest of the connection cannot be trusted to start a request.
bool closesConnection(int status) { return status == 400 || status == 408 || status == 413 || status == 414 || status == 431; }

void fillRequest(bhttp::request<bhttp::string_body>&& msg, Request& req) {
    req.method = std::string(sv(msg.method_string()));
    req.target = std::string(sv(msg.target()));
    req.version = msg.version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
    for (const auto& f : msg) req.headers.emplace(std::string(sv(f.name_string())), std::string(sv(f.value())));
    req.body = std::move(msg.body());
    // Split before decoding, so that an escaped "%3F" stays in the path: "/a%3Fb?c=1" gives the
    // path "/a?b" and c = "1". Without a '?', q is npos and substr() takes the whole target.
    const auto q = req.target.find('?');
    req.path = decodeUrl(std::string_view(req.target).substr(0, q), false);
    if (q != std::string::npos) parseQuery(std::string_view(req.target).substr(q + 1), req.params);
}

// Form fields of the body; false when a body that says it is a form is not one.
bool readForm(Request& req) {
    const std::string type = req.get_header_value("Content-Type");
    // The text after ';' is cut off first, so a type with a charset parameter still counts as a
    // form.
    if (lowerTrimmed(std::string_view(type).substr(0, type.find(';'))) == "application/x-www-form-urlencoded") {
        parseQuery(req.body, req.params);
        return true;
    }
    const std::string boundary = multipartBoundary(type);
    if (!boundary.empty()) return parseMultipart(req.body, boundary, req.files);
    // Reached without a boundary: a multipart type that lacks one is a fault, while any other type
    // leaves the body as it came for the handler.
    return lowerTrimmed(std::string_view(type).substr(0, type.find(';'))) != "multipart/form-data";
}

std::shared_ptr<Reply> makeReply(const Request& req, Response&& res, bool keepAlive) {
    auto reply = std::make_shared<Reply>();
    // Set before keep_alive(), which chooses the Connection field by the version.
    reply->version(req.version == "HTTP/1.0" ? 10 : 11);
    reply->result(static_cast<unsigned>(res.status));
    // insert() adds instead of replacing, so a repeated name such as Set-Cookie keeps each value.
    for (auto& [name, value] : res.headers) reply->insert(name, value);
    reply->keep_alive(keepAlive);
    if (res.status == 204 || res.status == 304) {
        // No body, and no length for one either.
    } else if (req.method == "HEAD") {
        // HEAD announces the length of the body the handler made, but the body stays behind in
        // `res`.
        reply->content_length(res.body.size());
    } else {
        reply->body() = std::move(res.body);
        reply->prepare_payload();
    }
    return reply;
}

// One step is in flight at a time, either a socket operation on the strand or handle() on a
// worker. That is why the members need no lock although several threads use them in turn; a second
// concurrent step would break this.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, State& state) : stream_(std::move(socket)), state_(state) {
        ++state_.connections;
        beast::error_code ec;
        stream_.socket().set_option(tcp::no_delay(true), ec);
        // Fails when the peer is already gone; the address then stays empty and the port 0.
        const auto peer = stream_.socket().remote_endpoint(ec);
        if (!ec) {
            peerAddress_ = peer.address().to_string();
            peerPort_ = peer.port();
        }
    }
    ~Session() { --state_.connections; }

    void start() {
        // shared_from_this() needs an owning shared_ptr, so the first read cannot start in the
        // constructor.
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->readHead(); });
    }

private:
    const Limits& limits() const { return state_.limits; }

    void readHead() {
        // A Beast parser handles one message, so each request gets a new one. buffer_ is kept,
        // since it may already hold the start of the next request.
        parser_.emplace();
        // The parser's bound covers the request line too; the server tells the two apart.
        parser_->header_limit(static_cast<std::uint32_t>(limits().maxHeadBytes + limits().maxTargetBytes + 64));
        parser_->body_limit(limits().maxBodyBytes);
        stream_.expires_after(std::chrono::seconds(limits().headSeconds));
        bhttp::async_read_header(stream_, buffer_, *parser_,
                                 [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
    }

    void onHead(beast::error_code ec) {
        if (ec) return failedRead(ec);
        if (const int fault = framingFault(*parser_, limits())) return refuse(fault);
        const auto& head = parser_->get();
        const auto expect = head.find(bhttp::field::expect);
        // When the head alone completes the request there is no body to invite, and the interim
        // reply is skipped.
        if (expect != head.end() && lowerTrimmed(sv(expect->value())) == "100-continue" && !parser_->is_done()) {
            auto go = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_, 11);
            stream_.expires_after(std::chrono::seconds(limits().writeSeconds));
            // async_write() only refers to the message, so the callback holds `go` to keep it
            // alive until the write ends.
            bhttp::async_write(stream_, *go, [self = shared_from_this(), go](beast::error_code wec, std::size_t) {
                if (wec) return self->close();
                self->readBody();
            });
            return;
        }
        readBody();
    }

    void readBody() {
        stream_.expires_after(std::chrono::seconds(limits().bodySeconds));
        bhttp::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->failedRead(ec);
            // The next head is not read until this reply is written, so pipelined requests are
            // answered in order.
            net::post(*self->state_.workers, [self] { self->handle(); });
        });
    }

    // On a worker: the handlers may block on the database or a password hash.
    void handle() {
        // Asked before release(), which moves the message out of the parser.
        const bool clientKeepsAlive = parser_->get().keep_alive();
        Request req;
        fillRequest(parser_->release(), req);
        req.remote_addr = peerAddress_;
        req.remote_port = peerPort_;
        Response res;
        if (!readForm(req)) {
            res.status = 400;
            res.set_content(refusalText(400), "text/plain; charset=utf-8");
        } else {
            state_.router.dispatch(req, res);
        }
        ++served_;
        // served_ already counts this request: with a bound of 100, the hundredth finds 100 < 100
        // false and its reply announces the close. A handler's own 400 or 413 ends the connection
        // as well.
        const bool keep = clientKeepsAlive && !closesConnection(res.status) &&
                          served_ < limits().requestsPerConnection && !state_.stopped;
        // Logged before makeReply(), which may move the body out of `res`.
        state_.router.log(req, res);
        auto reply = makeReply(req, std::move(res), keep);
        // The stream belongs to its strand, so the worker hands the reply back instead of writing
        // it.
        net::post(stream_.get_executor(), [self = shared_from_this(), reply, keep] { self->write(reply, keep); });
    }

    void write(std::shared_ptr<Reply> reply, bool keep) {
        stream_.expires_after(std::chrono::seconds(limits().writeSeconds));
        bhttp::async_write(stream_, *reply, [self = shared_from_this(), reply, keep](beast::error_code ec, std::size_t) {
            if (ec) return self->close();
            if (!keep) return self->closeAfterReply();
            self->readHead();
        });
    }

    void failedRead(beast::error_code ec) {
        const int status = statusOfReadError(ec);
        if (status == 0) return close();
        refuse(status);
    }

    // A reply to a request that never reached a handler; the connection ends with it.
    void refuse(int status) {
        Request req;
        if (parser_) {
            // After a parse error the head may be partial, so the method and target can be empty.
            const auto& head = parser_->get();
            req.method = std::string(sv(head.method_string()));
            req.target = std::string(sv(head.target()));
            req.path = decodeUrl(std::string_view(req.target).substr(0, req.target.find('?')), false);
        }
        req.remote_addr = peerAddress_;
        Response res;
        res.status = status;
        res.set_content(refusalText(status), "text/plain; charset=utf-8");
        res.set_header("X-Content-Type-Options", "nosniff");
        state_.router.log(req, res);
        req.method.clear();  // the reply carries its body whatever the method was
        write(makeReply(req, std::move(res), false), false);
    }

    // Unread bytes at close() would reset the connection and could destroy the
    // reply before the client reads it: stop sending, then read to the end for a moment.
    void closeAfterReply() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        // Set once and not renewed by each read, so a peer that trickles bytes is still cut off
        // after a second.
        stream_.expires_after(std::chrono::seconds(1));
        drain();
    }

    void drain() {
        stream_.async_read_some(net::buffer(scratch_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
            self->drained_ += n;
            // An error is the usual way out: the peer closed its side or the second ran out.
            if (ec || self->drained_ > kMaxDrainBytes) return self->close();
            self->drain();
        });
    }

    static constexpr std::size_t kMaxDrainBytes = 256 * 1024;

    // Errors are ignored, as the peer may have closed first. No new callback starts here, so the
    // Session is destroyed when its last reference goes.
    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.socket().close(ec);
    }

    beast::tcp_stream stream_;
    State& state_;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::array<char, 4096> scratch_{};
    std::string peerAddress_;
    int peerPort_ = 0;
    int served_ = 0;
    std::size_t drained_ = 0;
};

// Keeps a single accept pending, each callback starting the next, so the count check and the
// increment in the Session constructor cannot interleave with those of another accept.
void accept(State& state) {
    // With a strand of its own, a connection's callbacks run one at a time whichever I/O thread
    // picks them up.
    state.acceptor.async_accept(net::make_strand(state.ioc), [&state](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !state.acceptor.is_open()) return;
        if (!ec) {
            if (state.connections.load() >= state.limits.maxConnections) {
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                std::make_shared<Session>(std::move(socket), state)->start();
            }
        }
        accept(state);
    });
}

}  // namespace

Listener::Listener(const Router& router, Limits limits) : state_(std::make_shared<State>(router, limits)) {}

Listener::~Listener() {
    stop();
    if (state_->workers) state_->workers->join();
}

int Listener::bind(const std::string& host, int port) {
    beast::error_code ec;
    tcp::resolver resolver(state_->ioc);
    auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) throw std::runtime_error("cannot resolve " + host);
    // A name that resolves to several addresses is bound on the first only.
    const tcp::endpoint at = *found.begin();
    auto& acceptor = state_->acceptor;
    acceptor.open(at.protocol(), ec);
    // Only SO_REUSEADDR: with SO_REUSEPORT a second server on a port in use
    // would start and share its requests with the first.
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(at, ec);
    if (!ec) acceptor.listen(state_->limits.backlog > 0 ? state_->limits.backlog : net::socket_base::max_listen_connections, ec);
    if (ec) {
        acceptor.close(ec);
        throw std::runtime_error(ec.message());
    }
    // Asked of the socket, because with port 0 the system chose the number.
    return acceptor.local_endpoint().port();
}

void Listener::serve() {
    State& state = *state_;
    if (state.stopped) return;
    state.workers.emplace(std::max<std::size_t>(1, state.limits.workers));
    // The pending accept gives the context work; without it run() would return at once.
    accept(state);
    std::vector<std::thread> io;
    // Counts from 1 because the calling thread runs the context too: ioThreads = 2 adds one
    // thread.
    for (std::size_t i = 1; i < std::max<std::size_t>(1, state.limits.ioThreads); ++i)
        io.emplace_back([&state] { state.ioc.run(); });
    state.ioc.run();
    for (auto& t : io) t.join();
    // Waits for the handlers already queued or running, which still use the router and the state.
    state.workers->join();
}

void Listener::stop() {
    State& state = *state_;
    // Only the first call acts, so the destructor may follow an explicit stop().
    if (state.stopped.exchange(true)) return;
    net::post(state.ioc, [&state] {
        beast::error_code ec;
        state.acceptor.close(ec);
    });
    state.ioc.stop();
}

}  // namespace zenvor::server::http
