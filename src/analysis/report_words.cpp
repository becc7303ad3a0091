/*
 * Holds the page's wording as one table per language and the small template function that puts
 * values into it. WordsFor maps a language code to a table, whose strings the page and chart
 * builders either insert directly or pass through Fill as patterns. Tables are built on first use
 * and live until the program ends, so references and pointers to them may be kept.
 */
#include "analysis/report_words.h"

namespace zenvor::analysis {

// The strings are matched to the members of ReportWords by position alone. All members are `const
// char*`, so two swapped lines still compile and show up only as wrong words on the page, and a
// string missing at the end leaves a null pointer. A new member needs its text at the same place
// in both tables.
const ReportWords& EnglishWords() {
    static const ReportWords words{
        "en", "Item analysis",
        "students", "questions", "mean right", "standard deviation", "lowest – highest",
        "mean score (of 100)", "reliability (KR-20)",
        "Questions right", "Students per number of questions right.", "Questions", "Students",
        "Q", "Key", "Right", "Discr.", "Blank", "Double", "Choices",
        "Student no", "Sheet", "Wrong", "Net", "Score", "(no number)",
        "Discrimination:", "0.30 and over", "under 0.20 (worth a look)",
        "Dashed line: mean share right.",
        "A question counts right when the key's letter alone is marked. Discrimination is the "
        "share right in the upper group minus the lower group ({0}); r<sub>pb</sub> is the point-biserial correlation of the "
        "question with the score. KR-20 estimates the test's reliability from the questions' "
        "shares and the spread of the scores. Spreads divide by the number of students.",
        "the {0} highest and lowest scores, 27% of the class; students tied at a group's edge "
        "share its last places",
        "there are no groups yet: they need at least two sheets",
        "students per number right", "score {0}: {1} students", "share right per question",
        "question {0}: {1}% right, discrimination {2}", "choices of question {0}", "blank",
        "double",
        "{0} of {1} inputs read; key {2}",
        "{0}%",
    };
    return words;
}

// Placeholders are numbered so that a sentence can take its values in another order: the subtitle
// here uses {1} before {0}, and the percent sign comes before its number.
const ReportWords& TurkishWords() {
    static const ReportWords words{
        "tr", "Madde analizi",
        "öğrenci", "soru", "ortalama doğru", "standart sapma", "en düşük – en yüksek",
        "ortalama puan (100 üzerinden)", "güvenirlik (KR-20)",
        "Doğru sayıları", "Doğru sayısına göre öğrenci sayısı.", "Sorular", "Öğrenciler",
        "Soru", "Cevap", "Doğru", "Ayırt.", "Boş", "Çift", "Seçimler",
        "Öğrenci no", "Form", "Yanlış", "Net", "Puan", "(numara yok)",
        "Ayırt edicilik:", "0.30 ve üstü", "0.20 altı (bakılmalı)",
        "Kesikli çizgi: ortalama doğru oranı.",
        "Bir soru, yalnızca cevap anahtarındaki harf işaretlendiğinde doğru sayılır. Ayırt "
        "edicilik, üst gruptaki doğru oranından alt gruptakinin çıkarılmasıdır ({0}); r<sub>pb</sub>, sorunun puanla nokta çift "
        "serili korelasyonudur. KR-20, soruların doğru oranlarından ve puanların dağılımından "
        "testin güvenirliğini kestirir. Dağılımlar öğrenci sayısına bölünür.",
        "en yüksek ve en düşük puanlı {0} öğrenci, sınıfın %27'si; sınırda eşit puanlı "
        "öğrenciler son yerleri paylaşır",
        "gruplar için en az iki form gerekir",
        "doğru sayısına göre öğrenci sayısı", "{0} doğru: {1} öğrenci", "soru başına doğru oranı",
        "soru {0}: %{1} doğru, ayırt edicilik {2}", "{0}. sorunun seçimleri", "boş", "çift",
        "{1} girdiden {0} tanesi okundu; cevap anahtarı {2}",
        "%{0}",
    };
    return words;
}

// Codes are compared exactly, so "TR" or "en-US" gives no value. When there is a value, the
// pointer in it is not null.
std::optional<const ReportWords*> WordsFor(std::string_view code) {
    if (code == "en") return &EnglishWords();
    if (code == "tr") return &TurkishWords();
    return std::nullopt;
}

// Works in one pass and copies values without scanning them again, so a value that contains "{1}"
// stays as it is. "{0} of {1}" with "28" and "30" becomes "28 of 30". Only one digit is
// recognised, which limits a pattern to ten values; a brace that starts no valid placeholder, or a
// number with no value, is copied unchanged.
std::string Fill(std::string_view pattern, const std::vector<std::string>& values) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
            pattern[i + 1] <= '9' && static_cast<std::size_t>(pattern[i + 1] - '0') < values.size()) {
            out += values[static_cast<std::size_t>(pattern[i + 1] - '0')];
            // Together with the loop's own step this passes the three characters of the
            // placeholder.
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace zenvor::analysis
