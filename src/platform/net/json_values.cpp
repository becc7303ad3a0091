/*
 * Gives access by position to a parsed JSON tree. parse() reads the body once into a shared
 * document; each view lists pointers to its node's direct children, and at() makes another view on
 * the same document without copying it. The tree must not change after parsing, since the views
 * point into it.
 */
#include "platform/net/json_values.h"

#include <nlohmann/json.hpp>

namespace zenvor {

using nlohmann::ordered_json;

std::optional<JsonValues> JsonValues::parse(std::string_view body) {
    auto document = std::make_shared<ordered_json>(
        ordered_json::parse(body, /*callback=*/nullptr, /*allow_exceptions=*/false));
    // With exceptions off, a syntax error yields a discarded value, which is neither object nor
    // array and so ends here too.
    if (!document->is_object() && !document->is_array()) return std::nullopt;
    // Taken before the pointer is moved; the move hands over ownership but leaves the tree where
    // it is.
    const ordered_json& root = *document;
    return JsonValues(std::move(document), root);
}

JsonValues::JsonValues(std::shared_ptr<const ordered_json> document, const ordered_json& node)
    : document_(std::move(document)), node_(&node) {
    values_.reserve(node.size());
    for (const ordered_json& v : node) values_.push_back(&v);
}

const ordered_json* JsonValues::value(std::size_t i) const {
    return i < values_.size() ? values_[i] : nullptr;
}

JsonType JsonValues::typeAt(std::size_t i) const {
    const ordered_json* v = value(i);
    if (!v) return JsonType::Absent;
    switch (v->type()) {
        case ordered_json::value_t::null: return JsonType::Null;
        case ordered_json::value_t::boolean: return JsonType::Bool;
        case ordered_json::value_t::number_integer:
        case ordered_json::value_t::number_unsigned:
        case ordered_json::value_t::number_float: return JsonType::Number;
        case ordered_json::value_t::string: return JsonType::Text;
        case ordered_json::value_t::array: return JsonType::Array;
        case ordered_json::value_t::object: return JsonType::Object;
        default: return JsonType::Absent;
    }
}

bool JsonValues::boolAt(std::size_t i) const {
    const ordered_json* v = value(i);
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<std::string> JsonValues::textAt(std::size_t i) const {
    const ordered_json* v = value(i);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<double> JsonValues::numberAt(std::size_t i) const {
    const ordered_json* v = value(i);
    if (!v || !v->is_number()) return std::nullopt;
    // Integers beyond 2^53 may be rounded here.
    return v->get<double>();
}

std::optional<JsonValues> JsonValues::at(std::size_t i) const {
    const ordered_json* v = value(i);
    if (!v || !v->is_structured()) return std::nullopt;
    return JsonValues(document_, *v);
}

std::optional<std::size_t> JsonValues::positionOf(std::string_view name) const {
    if (!node_->is_object()) return std::nullopt;
    std::size_t i = 0;
    // Counts in the same order as values_, so the result fits the other methods: in {"a":5,"b":7},
    // "b" gives 1 and numberAt(1) gives 7.
    for (auto it = node_->begin(); it != node_->end(); ++it, ++i) {
        if (it.key() == name) return i;
    }
    return std::nullopt;
}

}  // namespace zenvor
