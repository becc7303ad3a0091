/*
 * Turns the text sources into rows of strings for the database build. Both readers open the file
 * through openText, go line by line, cut each line with split and throw through badLine at the
 * first line of the wrong width. Fields stay text here; the caller converts the numbers.
 */
#include "source_files.h"

#include <fstream>
#include <stdexcept>

namespace zenvor::dbgen {

namespace {

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(separator, start);
        // On the last field `end` is npos and the count is huge; substr cuts it to the rest of the
        // line. "a,,b" gives three fields and "a," gives two, the second empty.
        fields.push_back(line.substr(start, end - start));
        if (end == std::string::npos) return fields;
        start = end + 1;
    }
}

std::runtime_error badLine(const std::filesystem::path& file, int number, const std::string& why) {
    return std::runtime_error(file.string() + ":" + std::to_string(number) + ": " + why);
}

std::ifstream openText(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return in;
}

}  // namespace

std::vector<CsvRow> readCsv(const std::filesystem::path& file, const std::string& header) {
    std::ifstream in = openText(file);
    std::string line;
    if (!std::getline(in, line) || line != header)
        throw badLine(file, 1, "expected the header " + header);
    const std::size_t width = split(header, ',').size();
    std::vector<CsvRow> rows;
    // Counting starts at 2 after the header, and blank lines count too, so the number in a message
    // matches the file.
    for (int number = 2; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        CsvRow row = split(line, ',');
        if (row.size() != width) throw badLine(file, number, "expected " + std::to_string(width) + " fields");
        rows.push_back(std::move(row));
    }
    return rows;
}

CatalogueSource readCatalogue(const std::filesystem::path& file) {
    std::ifstream in = openText(file);
    CatalogueSource source;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line.front() == '#') continue;
        if (line.rfind("tarih=", 0) == 0) {
            source.tarih = line.substr(6);
            continue;
        }
        auto fields = split(line, '|');
        if (fields.size() != 7) throw badLine(file, number, "expected seven fields separated by |");
        source.tests.push_back(std::move(fields));
    }
    // An empty date counts as missing; the message says 0 because no single line is at fault.
    if (source.tarih.empty()) throw badLine(file, 0, "no tarih= line");
    return source;
}

}  // namespace zenvor::dbgen
