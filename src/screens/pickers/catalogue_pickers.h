#pragma once
// The four catalogue pickers, class -> book -> unit -> test, each one list screen.
// The test picker hands the chosen test number to the on-screen answer sheet.
#include "platform/engine/scene_registry.h"
#include "screens/pickers/list_screen.h"

namespace zenvor::pickers {

// Entries of the four lists are alike.
using sinifScrollItem = ListEntry;
using kitapScrollItem = ListEntry;
using uniteScrollItem = ListEntry;
using testsScrollItem = ListEntry;

// Classes as a teacher counts them: those that are whole numbers by value (9 before
// 10), then the others ("Hazırlık") in the order given.
std::vector<std::string> InClassOrder(std::vector<std::string> classes);

// "siniflar": the classes of the catalogue, in class order.
class sinifView final : public ListScreen {
public:
    sinifView(const Services& services, const CatalogueLocation& location);

private:
    std::size_t query(DatabaseManager& db) override;
    std::string labelOf(std::size_t index) const override;
    void choose(std::size_t index) override;
    void clearList() override;
};

// "kitaplar": the books of the chosen class.
class kitapView final : public ListScreen {
public:
    kitapView(const Services& services, const CatalogueLocation& location);

private:
    std::size_t query(DatabaseManager& db) override;
    std::string labelOf(std::size_t index) const override;
    void choose(std::size_t index) override;
    void clearList() override;
};

// "uniteler": the units of the chosen book.
class uniteView final : public ListScreen {
public:
    uniteView(const Services& services, const CatalogueLocation& location);

private:
    std::size_t query(DatabaseManager& db) override;
    std::string labelOf(std::size_t index) const override;
    void choose(std::size_t index) override;
    void clearList() override;
};

// "testler": the tests of the chosen unit of the chosen book; shows the book in
// the label "kitap_adi". Entries show the test's name and store its number.
class testsScrollView final : public ListScreen {
public:
    testsScrollView(const Services& services, const CatalogueLocation& location);
    void start() override;

    Label* kitap_adi;

private:
    std::size_t query(DatabaseManager& db) override;
    std::string labelOf(std::size_t index) const override;
    void choose(std::size_t index) override;
    void clearList() override;
};

// Registers "siniflar", "kitaplar", "uniteler" and "testler".
void RegisterPickerScenes(SceneRegistry& registry, CatalogueLocation location = DefaultCatalogueLocation);

}  // namespace zenvor::pickers
