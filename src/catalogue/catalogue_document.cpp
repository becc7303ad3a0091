/*
 * Turns the server's XML into a catalogue or an error, with no partial result. The text of each
 * test element is gathered first, then split at "|" into fields, which are copied into a Test. The
 * splitting helpers work on views into that text, so the text must outlive them.
 */
#include "catalogue/catalogue_document.h"

#include <pugixml.hpp>

namespace zenvor {

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";

// All text below an element in document order, as sent.
std::string innerText(const pugi::xml_node& element) {
    // Recursion keeps text inside nested elements in its place: "a<b>c</b>d" gives "acd". Nodes
    // that are neither text, CDATA nor elements add nothing.
    std::string text;
    for (pugi::xml_node node = element.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            text += node.value();
        else if (node.type() == pugi::node_element)
            text += innerText(node);
    }
    return text;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kWhiteSpace);
    // Text of white space alone stops here, so the second search below is sure to find a
    // character. For " ABC\n" the first is 1 and the last 3, giving length 3.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// The first seven fields at "|"; fewer when the line has fewer.
std::vector<std::string_view> firstSevenFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (fields.size() < 7) {
        // A separator at the end still opens a field: "7|8|" gives "7", "8" and an empty one. The
        // seventh field also ends at its own "|", which drops whatever follows.
        const std::size_t end = line.find('|', start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return fields;
}

CatalogueError badTest(std::size_t index, const std::string& line) {
    return {"test " + std::to_string(index) + " has fewer than seven fields: \"" + line + "\""};
}

}  // namespace

std::optional<Test> ParseTestLine(std::string_view line) {
    const auto f = firstSevenFields(line);
    if (f.size() < 7) return std::nullopt;
    return Test{std::string(f[0]), std::string(f[1]), std::string(f[2]), std::string(f[3]),
                std::string(f[4]), std::string(f[5]), std::string(trimmed(f[6]))};
}

ParsedCatalogue ParseCatalogueDocument(std::string_view body) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(body.data(), body.size());
    if (!parsed)
        return CatalogueError{std::string("not XML: ") + parsed.description() + " at offset " +
                              std::to_string(parsed.offset)};
    const pugi::xml_node data = document.child("data");
    if (!data) return CatalogueError{"no data element"};
    const pugi::xml_node tarih = data.child("tarih");
    if (!tarih) return CatalogueError{"no tarih in data"};

    CatalogueDocument catalogue{innerText(tarih), {}};
    // Counts from 1, so an error about the first test says "test 1".
    std::size_t index = 0;
    for (pugi::xml_node test : data.child("testler").children("test")) {
        ++index;
        const std::string line = innerText(test);
        auto parsedTest = ParseTestLine(line);
        // One short line rejects the whole document, and the tests read before it are dropped with
        // the local catalogue.
        if (!parsedTest) return badTest(index, line);
        catalogue.tests.push_back(std::move(*parsedTest));
    }
    return catalogue;
}

}  // namespace zenvor
