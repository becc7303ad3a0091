/*
 * Supplies the class, book, unit and test pickers with their queries, labels and choices, while
 * ListScreen does the filling and the tap handling. Each query puts its rows in mydata, and
 * labelOf and choose index that same list. The choice kept by one picker is the filter for the
 * next one's query, so the screens rely on being visited in order. The test query needs both the
 * unit and the book.
 */
#include "screens/pickers/catalogue_pickers.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <utility>

#include "state/mydata.h"

namespace zenvor::pickers {

namespace {

// The whole text must be one number: "9" gives 9, while "9A" stops at the A and gives nothing.
// Empty text and numbers too large for long give nothing as well.
std::optional<long> ClassNumber(const std::string& text) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

}  // namespace

std::vector<std::string> InClassOrder(std::vector<std::string> classes) {
    std::stable_sort(classes.begin(), classes.end(), [](const std::string& a, const std::string& b) {
        const auto x = ClassNumber(a), y = ClassNumber(b);
        if (x && y) return *x < *y;
        // Numbers go before other texts. Two other texts compare as equal, and the stable sort
        // then keeps their order, so "10", "Hazırlık", "9" becomes "9", "10", "Hazırlık".
        return x.has_value() && !y.has_value();
    });
    return classes;
}

sinifView::sinifView(const Services& services, const CatalogueLocation& location)
    : ListScreen(services, "siniflar", location, "kitaplar", "menu") {}

std::size_t sinifView::query(DatabaseManager& db) {
    // The query sorts by text ("10" before "9").
    mydata().siniflar = InClassOrder(db.siniflariGetir());
    return mydata().siniflar.size();
}
// at() throws on an index past the list, so the caller checks it against the length query()
// returned.
std::string sinifView::labelOf(std::size_t index) const { return mydata().siniflar.at(index); }
void sinifView::choose(std::size_t index) { mydata().secilenSinif = mydata().siniflar.at(index); }
void sinifView::clearList() { mydata().siniflar.clear(); }

kitapView::kitapView(const Services& services, const CatalogueLocation& location)
    : ListScreen(services, "kitaplar", location, "uniteler", "siniflar") {}

std::size_t kitapView::query(DatabaseManager& db) {
    mydata().kitaplar = db.KitaplariGetir(mydata().secilenSinif);
    return mydata().kitaplar.size();
}
std::string kitapView::labelOf(std::size_t index) const { return mydata().kitaplar.at(index); }
void kitapView::choose(std::size_t index) { mydata().secilenKitap = mydata().kitaplar.at(index); }
void kitapView::clearList() { mydata().kitaplar.clear(); }

uniteView::uniteView(const Services& services, const CatalogueLocation& location)
    : ListScreen(services, "uniteler", location, "testler", "kitaplar") {}

std::size_t uniteView::query(DatabaseManager& db) {
    mydata().uniteler = db.uniteleriGetir(mydata().secilenKitap);
    return mydata().uniteler.size();
}
std::string uniteView::labelOf(std::size_t index) const { return mydata().uniteler.at(index); }
void uniteView::choose(std::size_t index) { mydata().secilenUnite = mydata().uniteler.at(index); }
void uniteView::clearList() { mydata().uniteler.clear(); }

testsScrollView::testsScrollView(const Services& services, const CatalogueLocation& location)
    : ListScreen(services, "testler", location, "optikform", "uniteler"),
      kitap_adi(&widget<Label>("kitap_adi")) {}

void testsScrollView::start() {
    kitap_adi->text = mydata().secilenKitap;
    // The base start() runs the query and builds the rows; without this call the override would
    // leave the list empty.
    ListScreen::start();
}

std::size_t testsScrollView::query(DatabaseManager& db) {
    mydata().testler = db.TestleriGetir(mydata().secilenUnite, mydata().secilenKitap);
    return mydata().testler.size();
}
std::string testsScrollView::labelOf(std::size_t index) const { return mydata().testler.at(index).test_adi; }
void testsScrollView::choose(std::size_t index) { mydata().secilenTestNo = mydata().testler.at(index).test_no; }
void testsScrollView::clearList() { mydata().testler.clear(); }

namespace {

template <class T>
void Add(SceneRegistry& registry, std::string name, const CatalogueLocation& location) {
    // The factory may run after registration has ended, so it captures location by copy; the
    // reference is to a parameter of RegisterPickerScenes that is gone by then.
    registry.add(std::move(name), [location](const Services& s) { return std::make_unique<T>(s, location); });
}

}  // namespace

void RegisterPickerScenes(SceneRegistry& registry, CatalogueLocation location) {
    Add<sinifView>(registry, "siniflar", location);
    Add<kitapView>(registry, "kitaplar", location);
    Add<uniteView>(registry, "uniteler", location);
    Add<testsScrollView>(registry, "testler", location);
}

}  // namespace zenvor::pickers
