#include "scan/screen/scan_manager.h"

namespace zenvor::scan {

// The result upload is not part of this build yet: the press is only logged.
void ScanManager::sendResult() { log().error("sendResult: the result upload is not available"); }

}  // namespace zenvor::scan
