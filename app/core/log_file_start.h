// How the program's start opens its log file: the earlier runs' files stay
// until its window is on screen, since deleting files can wait on a busy disk.
#pragma once

namespace orvo {

// As AppLogger::initialize(), but no earlier file is removed.
void initializeLogKeepingEarlierFiles();
// Removes all but the five newest earlier log files of the folder chosen,
// never this run's, whatever its time says. Any thread; nothing before the
// log file is started.
void removeEarlierLogFiles();

}  // namespace orvo
