#pragma once
// Values of a JSON document by position, in document order, with their types: for an
// object its members' values (names ignored), for an array its elements. Only the top
// level is flat; nested arrays and objects are read with at(). Bad data never throws.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zenvor {

enum class JsonType { Absent, Null, Bool, Number, Text, Array, Object };

class JsonValues {
public:
    // Nothing when the body is not JSON or its top level is neither an object nor an array.
    static std::optional<JsonValues> parse(std::string_view body);

    std::size_t size() const { return values_.size(); }
    // Absent for a position past the end.
    JsonType typeAt(std::size_t i) const;

    bool isBool(std::size_t i) const { return typeAt(i) == JsonType::Bool; }
    bool isArray(std::size_t i) const { return typeAt(i) == JsonType::Array; }
    bool isObject(std::size_t i) const { return typeAt(i) == JsonType::Object; }

    // False when absent or not a boolean (the string "true" is not one).
    bool boolAt(std::size_t i) const;
    // Only JSON strings; a number, boolean or null is absent text.
    std::optional<std::string> textAt(std::size_t i) const;
    // Only JSON numbers; a string holding digits is no number.
    std::optional<double> numberAt(std::size_t i) const;
    // The values of a nested array or object; nothing for any other type.
    std::optional<JsonValues> at(std::size_t i) const;

    // Position of the first member with this name; nothing for arrays or a missing name.
    std::optional<std::size_t> positionOf(std::string_view name) const;

private:
    JsonValues(std::shared_ptr<const nlohmann::ordered_json> document, const nlohmann::ordered_json& node);
    const nlohmann::ordered_json* value(std::size_t i) const;

    std::shared_ptr<const nlohmann::ordered_json> document_;  // keeps nested views alive
    const nlohmann::ordered_json* node_;
    std::vector<const nlohmann::ordered_json*> values_;
};

}  // namespace zenvor
