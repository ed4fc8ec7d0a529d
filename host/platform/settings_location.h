// Where the program's QSettings live: the organisation is "Orvo", so both
// preference files sit in "<config home>/Orvo" (orvo.conf for the default
// QSettings, orvo.ini for Preferences). Called once at start, before any
// QSettings is made: names the organisation, moves what an older version
// kept under "Unknown Organization" (keys the new file already has win), and
// leaves the folder at 0700 and both files at 0600 (QSettings keeps an
// existing file's mode when it rewrites it). UI thread.
#pragma once

#include <QString>

namespace orvo::platform {

inline constexpr char kOrganizationName[] = "Orvo";

// False when the old file's content could not be moved (it is then kept).
bool prepareSettings();

}  // namespace orvo::platform
