#pragma once
// The book menu: buttons that only lead to other scenes or to the publisher's web
// site in the system browser. A component; the owner registers handlers().
#include <string>

#include "platform/device.h"
#include "screens/home/mode_menus.h"
#include "screens/home/navigator.h"

namespace zenvor::home {

class kitapsec {
public:
    // `website` is the publisher's web site address (a setting).
    kitapsec(Device& device, Navigator load, std::string website);

    Handlers handlers();

    void clickBtnPuanlama();
    void clickBtnoptikuma();
    void clickBtnyardimhakkimizda();
    void clickBtnGeri();
    void clickBtnGeri2();
    void clickBtnGeri3();
    void clickYardimaGit();
    void clickAriyayin();

private:
    Device& device_;
    Navigator load_;
    std::string website_;
};

}  // namespace zenvor::home
