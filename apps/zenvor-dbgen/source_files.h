#pragma once
// The text sources of the packaged database: the province and district lists and the
// demo catalogue. A malformed line stops the build with its file and line number.
#include <filesystem>
#include <string>
#include <vector>

namespace zenvor::dbgen {

// One row of a comma-separated file, header removed.
using CsvRow = std::vector<std::string>;

// Reads a CSV file (UTF-8, no quoting) whose first line must equal `header`; every row
// must have as many fields as the header.
std::vector<CsvRow> readCsv(const std::filesystem::path& file, const std::string& header);

struct CatalogueSource {
    std::string tarih;                          // the catalogue date
    std::vector<std::vector<std::string>> tests;  // seven fields each, in catalogue order
};

// Reads the demo catalogue: "#" comments, one "tarih=..." line, and one test per line as
// test_no|sinif|test_adi|unite_adi|kitap_adi|brans|cevaplar.
CatalogueSource readCatalogue(const std::filesystem::path& file);

}  // namespace zenvor::dbgen
