#pragma once
// A thin reader over pugixml: elements chosen by name, their text content as sent.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace zenvor {

// An element of a parsed document, or none (a name that was not found). Holds its
// document alive, so an element outlives the XmlDocument it came from.
class XmlElement {
public:
    XmlElement() = default;
    XmlElement(std::shared_ptr<const pugi::xml_document> document, pugi::xml_node node)
        : document_(std::move(document)), node_(node) {}

    bool found() const { return static_cast<bool>(node_); }
    explicit operator bool() const { return found(); }
    std::string name() const { return node_.name(); }

    // First child element with this name; none when missing.
    XmlElement child(std::string_view name) const;
    // Every child element with this name, in document order.
    std::vector<XmlElement> children(std::string_view name) const;
    // All text below the element, in document order, white space kept as sent.
    std::string text() const;

private:
    std::shared_ptr<const pugi::xml_document> document_;
    pugi::xml_node node_;
};

class XmlDocument {
public:
    // Always returns a document; ok() is false when the body is not XML.
    static XmlDocument parse(std::string_view body);

    bool ok() const { return error_.empty(); }
    // Why the body is not XML; empty when ok().
    const std::string& error() const { return error_; }

    // First element with this name at the top of the document; none when missing.
    XmlElement topElement(std::string_view name) const;

private:
    std::shared_ptr<pugi::xml_document> document_;
    std::string error_;
};

}  // namespace zenvor
