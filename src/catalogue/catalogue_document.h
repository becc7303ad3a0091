#pragma once
// The catalogue document the report server sends: a `data` element holding the
// catalogue date (`tarih`) and one `test` element per test under `testler`, each the
// seven fields test_no|sinif|test_adi|unite_adi|kitap_adi|brans|cevaplar.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "state/records.h"

namespace zenvor {

struct CatalogueDocument {
    std::string tarih;        // the catalogue date, as sent
    std::vector<Test> tests;  // in document order
};

// Why a document cannot be used; nothing in it may be applied.
struct CatalogueError {
    std::string message;
};

using ParsedCatalogue = std::variant<CatalogueDocument, CatalogueError>;

// Reads and checks the whole document before anything is changed: a body that is not
// XML, lacks `data` or `tarih`, or has a `test` line of fewer than seven fields is an
// error naming the problem.
ParsedCatalogue ParseCatalogueDocument(std::string_view body);

// One `test` line: fields after the seventh are ignored, white space around the answer
// key is removed, the other fields are kept as sent. None when there are fewer than seven.
std::optional<Test> ParseTestLine(std::string_view line);

}  // namespace zenvor
