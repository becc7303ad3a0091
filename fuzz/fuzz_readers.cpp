// Every reader of a server reply or page message, on whatever bytes libFuzzer makes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/reader_walk.h"
#include "platform/in_page_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    zenvor::fuzz::readJsonReplies(body);
    zenvor::fuzz::readCatalogue(body);
    (void)zenvor::ParseInPageMessage(body, std::string(body));
    (void)zenvor::SameOrigin(body, "http://127.0.0.1:8080");
    return 0;
}
