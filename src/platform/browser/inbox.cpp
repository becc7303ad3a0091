/*
 * Holds the single Inbox, made at the first call of instance().
 */
#include "inbox.h"

namespace zenvor::browser {

Inbox& Inbox::instance() {
    static Inbox inbox;
    return inbox;
}

}  // namespace zenvor::browser
