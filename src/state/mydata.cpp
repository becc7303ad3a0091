/*
 * Creates the shared state on first use and resets it by assignment, so references obtained from
 * mydata() stay valid across a reset.
 */
#include "state/mydata.h"

namespace zenvor {

MyData& mydata() {
    static MyData state;
    return state;
}

void ResetMyData(const Settings& settings) {
    MyData& d = mydata();
    d = MyData{};
    d.mainUrl = settings.mainUrl;
    d.locationUrl = settings.mainUrl;
    d.kurumkodu = settings.institutionCode;
    d.app_key = settings.appKey;
    d.loginUrl = "/login_mobile.php?ver=2&corporation=" + d.kurumkodu + "&app_key=" + d.app_key;
}

}  // namespace zenvor
