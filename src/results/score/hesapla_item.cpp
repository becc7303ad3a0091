/*
 * Prepares one row of the score grid: the constructor looks up the widgets and setUp fills them in
 * once. A lookup may leave a null pointer, and Need turns it into an exception at the moment the
 * widget is used. setUp catches and logs that, while a direct call to setColor or closeAll lets it
 * through to the caller. result has to be set before setUp, as the sign is drawn from it there.
 */
#include "results/score/hesapla_item.h"

#include <stdexcept>
#include <string>

namespace zenvor::score {
namespace {

template <class T>
T& Need(T* widget, std::string_view name) {
    if (widget == nullptr) throw std::logic_error("row has no widget '" + std::string(name) + "'");
    return *widget;
}

}  // namespace

std::string_view SignImage(std::int32_t result) {
    if (result == 0) return "UI/bos";
    if (result == 1) return "UI/dogru";
    return "UI/yanlis";
}

hesaplaItem::hesaplaItem(Widget& row, Log& log) : row_(row), log_(log) {
    kisacevap = row.find<TextInput>("kisacevap");
    kisacevapCG = row.find<Group>("kisacevapCG");
    background = row.find<Picture>("background");
    A = row.find<Picture>("A");
    B = row.find<Picture>("B");
    C = row.find<Picture>("C");
    D = row.find<Picture>("D");
    E = row.find<Picture>("E");
    cgD = row.find<Group>("cgD");
    cgE = row.find<Group>("cgE");
    cozum = row.find<Picture>("cozum");
    info = row.find<Label>("info");
    cevap = row.find<Label>("cevap");
}

void hesaplaItem::setUp() {
    const auto index = RowIndex(row_);
    if (oneTime || !index) return;
    try {
        // Set before any step can throw, so a row that lacks a widget is logged once and not tried
        // again.
        oneTime = true;
        id = *index;
        Need(info, "info").text = std::to_string(id + 1);
        // Even question numbers get a white background; the others keep the template's colour.
        if (id % 2 == 1) Need(background, "background").color = kWhite;
        Need(cgD, "cgD").show();
        Need(cgE, "cgE").show();
        closeAll();
        Need(cozum, "cozum").image = std::string(SignImage(result));
    } catch (const std::exception& e) {
        log_.error(std::string("hesaplaItem set-up: ") + e.what());
    }
}

void hesaplaItem::setColor(std::string_view c, const Colour& color) {
    Picture* choice = c == "A" ? A : c == "B" ? B : c == "C" ? C : c == "D" ? D : E;
    Need(choice, c).color = color;
}

void hesaplaItem::closeAll() {
    for (std::string_view c : {"A", "B", "C", "D", "E"}) setColor(c, kWhite);
}

void hesaplaItem::OnRemoveItem() {
    // A row without a parent is left alone.
    if (Widget* parent = row_.parent()) parent->remove(row_);
}

}  // namespace zenvor::score
