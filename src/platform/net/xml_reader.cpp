/*
 * Finds elements by name in a pugixml tree and gathers their text. parse() loads the body into a
 * shared document, and each element found carries that pointer, since a pugixml node is only a
 * handle into the tree. A lookup without a match gives an empty element, on which further lookups
 * also find nothing, so they can be chained.
 */
#include "platform/net/xml_reader.h"

namespace zenvor {
namespace {

bool named(const pugi::xml_node& node, std::string_view name) {
    return node.type() == pugi::node_element && name == node.name();
}

// Iterative walk: a deeply nested body must not exhaust the stack.
void appendText(const pugi::xml_node& root, std::string& out) {
    pugi::xml_node n = root.first_child();
    while (n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
        // Going down before moving on keeps document order: x, then an element holding y, then z
        // gives "xyz".
        if (n.type() == pugi::node_element && n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != root && !n.next_sibling()) n = n.parent();
        // Without this stop the walk would run on into the siblings of root.
        if (n == root) break;
        n = n.next_sibling();
    }
}

}  // namespace

XmlElement XmlElement::child(std::string_view name) const {
    for (pugi::xml_node n : node_.children()) {
        if (named(n, name)) return XmlElement(document_, n);
    }
    return {};
}

std::vector<XmlElement> XmlElement::children(std::string_view name) const {
    std::vector<XmlElement> out;
    for (pugi::xml_node n : node_.children()) {
        if (named(n, name)) out.emplace_back(document_, n);
    }
    return out;
}

std::string XmlElement::text() const {
    std::string out;
    appendText(node_, out);
    return out;
}

XmlDocument XmlDocument::parse(std::string_view body) {
    XmlDocument doc;
    doc.document_ = std::make_shared<pugi::xml_document>();
    // Keep white-space-only text too, so text() is exactly what the server sent.
    const unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata;
    pugi::xml_parse_result result =
        doc.document_->load_buffer(body.data(), body.size(), flags, pugi::encoding_auto);
    if (!result) {
        doc.error_ = std::string(result.description()) + " at offset " + std::to_string(result.offset);
        // Drops whatever was read before the error, so topElement() finds nothing after a failed
        // parse.
        doc.document_->reset();
    }
    return doc;
}

XmlElement XmlDocument::topElement(std::string_view name) const {
    for (pugi::xml_node n : document_->children()) {
        if (named(n, name)) return XmlElement(document_, n);
    }
    return {};
}

}  // namespace zenvor
