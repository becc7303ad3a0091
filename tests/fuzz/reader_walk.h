#pragma once
// Reads a reply with every reader the application has for it and every accessor
// of what they return: shared by the seeded tests and the libFuzzer targets.
#include <string_view>
#include <variant>

#include "catalogue/catalogue_document.h"
#include "platform/net/json_values.h"
#include "platform/net/xml_reader.h"
#include "results/reports/report_list.h"
#include "state/records.h"

namespace zenvor::fuzz {

// Every position, nested ones too, read with every accessor.
inline void walk(const JsonValues& values, int depth = 0) {
    for (std::size_t i = 0; i <= values.size(); ++i) {
        (void)values.typeAt(i);
        (void)values.boolAt(i);
        (void)values.textAt(i);
        (void)values.numberAt(i);
        if (depth < 8)
            if (auto nested = values.at(i)) walk(*nested, depth + 1);
    }
    (void)values.positionOf("status");
}

inline void walk(const XmlElement& element, int depth = 0) {
    (void)element.text();
    if (depth > 8) return;
    for (const char* name : {"tarih", "testler", "test", "data"})
        for (const XmlElement& child : element.children(name)) walk(child, depth + 1);
}

// The list, upload, lookup and ranking replies are all JSON read by position.
inline void readJsonReplies(std::string_view body) {
    if (auto values = JsonValues::parse(body)) walk(*values);
    if (auto list = reports::ReadReportList(body)) {
        for (const rapor& r : list->results) {
            (void)reports::SonucText(r);
            (void)reports::AnswerList(r.oc);
        }
    }
    (void)SiralamaClass::CreateFromJSON(body);
}

// True when the catalogue reader accepted the document.
inline bool readCatalogue(std::string_view body) {
    XmlDocument doc = XmlDocument::parse(body);
    if (doc.ok()) walk(doc.topElement("data"));
    ParsedCatalogue parsed = ParseCatalogueDocument(body);
    return std::holds_alternative<CatalogueDocument>(parsed);
}

}  // namespace zenvor::fuzz
