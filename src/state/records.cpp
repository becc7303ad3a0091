/*
 * Builds a ranking record from JSON text without raising parse errors; the two helpers overwrite a
 * field only when its member has the expected type.
 */
#include "state/records.h"

#include <nlohmann/json.hpp>

namespace zenvor {
using nlohmann::json;

namespace {

void readNumber(const json& doc, const char* name, float& field) {
    auto it = doc.find(name);
    if (it != doc.end() && it->is_number()) field = it->get<float>();
}

void readText(const json& doc, const char* name, std::string& field) {
    auto it = doc.find(name);
    if (it != doc.end() && it->is_string()) field = it->get<std::string>();
}

}  // namespace

SiralamaClass SiralamaClass::CreateFromJSON(std::string_view jsonString) {
    SiralamaClass r;
    // With exceptions off, malformed text gives a discarded value, which is not an object either,
    // so the next check catches both bad syntax and other JSON such as arrays.
    json doc = json::parse(jsonString, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return r;
    readNumber(doc, "genelOrtalama", r.genelOrtalama);
    readNumber(doc, "ilOrtalama", r.ilOrtalama);
    readNumber(doc, "ilceOrtalama", r.ilceOrtalama);
    readText(doc, "genelKatilim", r.genelKatilim);
    readText(doc, "ilKatilim", r.ilKatilim);
    readText(doc, "ilceKatilim", r.ilceKatilim);
    return r;
}

}  // namespace zenvor
