/*
 * Turns the book menu's button events into scene loads through load_, or into opening website_
 * through device_, and keeps no state that changes between clicks.
 */
#include "screens/home/kitapsec.h"

namespace zenvor::home {

kitapsec::kitapsec(Device& device, Navigator load, std::string website)
    : device_(device), load_(std::move(load)), website_(std::move(website)) {}

// Each entry pairs the name an event is registered under with a lambda that holds this, so the
// component must outlive the registered handlers and stay at the same address while they are in
// use.
Handlers kitapsec::handlers() {
    return {{"clickBtnPuanlama", [this] { clickBtnPuanlama(); }},
            {"clickBtnoptikuma", [this] { clickBtnoptikuma(); }},
            {"clickBtnyardimhakkimizda", [this] { clickBtnyardimhakkimizda(); }},
            {"clickBtnGeri", [this] { clickBtnGeri(); }},
            {"clickBtnGeri2", [this] { clickBtnGeri2(); }},
            {"clickBtnGeri3", [this] { clickBtnGeri3(); }},
            {"clickYardimaGit", [this] { clickYardimaGit(); }},
            {"clickAriyayin", [this] { clickAriyayin(); }}};
}

void kitapsec::clickBtnPuanlama() { load_("Puanlama"); }
void kitapsec::clickBtnoptikuma() { load_("bb"); }
void kitapsec::clickBtnyardimhakkimizda() { load_("bb"); }
void kitapsec::clickBtnGeri() { load_("sinavlar"); }
void kitapsec::clickBtnGeri2() { load_("optikgoster"); }
void kitapsec::clickBtnGeri3() { load_("optikgoster"); }
void kitapsec::clickYardimaGit() { device_.openUrl(website_); }
void kitapsec::clickAriyayin() { device_.openUrl(website_); }

}  // namespace zenvor::home
