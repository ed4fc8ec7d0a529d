// Every benchmark process starts the way `orvo` does (host/main.cpp), before
// main and so before any thread.
#include "host/platform/local_zone.h"

namespace {
const bool localZonePinned = (orvo::platform::pinLocalTimeZone(), true);
}  // namespace
