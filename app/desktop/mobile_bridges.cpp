/*
 * Turns down each card with false and keeps nothing of it.
 */
#include "desktop/mobile_bridges.h"

namespace quilta {

bool NfcBridge::setCard(const QString&) { return false; }

}  // namespace quilta
