// The server's text checks and writers: what isValidUtf8 accepts must survive a
// JSON reply unchanged, the text module's escapes must leave no metacharacter, and
// percent-encoding must decode back through the server's own decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "http/message.h"
#include "http_util.h"
#include "text.h"
#include "text/html.h"
#include "text/percent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zenvor::server;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool utf8 = isValidUtf8(text);
    const std::string dumped = Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    if (utf8 && Json::parse(dumped).get<std::string>() != text) std::abort();
    if (zenvor::text::EscapeHtml(text).find_first_of("<>\"'") != std::string::npos) std::abort();
    if (http::decodeUrl(zenvor::text::PercentEncode(text), false) != text) std::abort();
    (void)parseCount(text);
    (void)parseDecimal(text);
    return 0;
}
