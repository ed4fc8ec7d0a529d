// The local time zone, read once per process. With TZ unset, the C library
// checks /etc/localtime again on every local-time conversion (Qt asks it to
// on each one): tens of microseconds each, which a screen of 20,000 dated
// rows pays 20,000 times. TZ naming that file makes the library read it once;
// a change of the system's zone is then seen at the next start. Qt takes
// ":/etc/localtime" as "the system zone". Call before any thread starts.
// Header-only, so benchmarks start the way the program does.
#pragma once

#include <cstdlib>

#include <unistd.h>

namespace orvo::platform {

inline void pinLocalTimeZone()
{
    if (std::getenv("TZ") == nullptr && ::access("/etc/localtime", R_OK) == 0) ::setenv("TZ", ":/etc/localtime", 0);
}

}  // namespace orvo::platform
