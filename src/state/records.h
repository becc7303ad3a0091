#pragma once
// The small records that travel between screens through mydata. Plain value holders,
// every field empty (or 0) when created.
#include <cstdint>
#include <string>
#include <string_view>

namespace zenvor {

// The test graded on the scanning screen, filled by the QR lookup.
struct zenvor_test {
    std::string title1;   // heading shown above the scan result
    std::string title2;   // the test's name shown under the heading
    std::string answers;  // answer key, one letter "A".."E" per question
    std::int32_t type = 0;  // wrong answers that cancel one correct answer; 0: wrong costs nothing
    std::string test_no;  // the server's number of the test
};

// A test of the local catalogue. A lookup that finds nothing gives notFound().
struct Test {
    std::string test_no;    // decimal text of the catalogue's integer test number
    std::string sinif;      // class (school year)
    std::string test_adi;   // the test's name
    std::string unite_adi;  // name of its unit
    std::string kitap_adi;  // name of its book
    std::string brans;      // school subject
    std::string cevaplar;   // answer key, one letter "A".."E" per question

    // The record of a test that is not in the catalogue: "-1" in every field but the name.
    static Test notFound() { return {"-1", "-1", "", "-1", "-1", "-1", "-1"}; }
};

// A province.
struct il {
    std::string il_no;   // decimal text of the province's integer id
    std::string il_adi;  // its name
};

// A district.
struct ilce {
    std::string ilce_no;   // decimal text of the district's integer id
    std::string ilce_adi;  // its name
};

// One earlier result as the report server lists it.
struct rapor {
    std::string id;      // the server's id of the result
    std::string dogru;   // correct answers
    std::string yanlis;  // wrong answers
    std::string bos;     // empty answers
    std::string sid;     // test number of the result's test
    std::string tarih;   // date as the server gives it
    std::string oc;      // the student's answers, one character per question
};

// Ranking figures for one result.
struct SiralamaClass {
    float genelOrtalama = 0;  // average over all participants, in questions
    float ilOrtalama = 0;     // average over the province
    float ilceOrtalama = 0;   // average over the district
    std::string genelKatilim; // participants overall
    std::string ilKatilim;    // participants in the province
    std::string ilceKatilim;  // participants in the district

    // Fills a new record from a JSON object with these member names (numbers for the
    // averages, texts for the counts). A missing or wrongly typed member leaves its
    // field 0 or empty; a text that is not a JSON object gives an empty record.
    static SiralamaClass CreateFromJSON(std::string_view jsonString);
};

}  // namespace zenvor
