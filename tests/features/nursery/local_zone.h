// Runs a test in a named local time zone: TZ set and re-read by the C
// library (which Qt's local time follows), the previous zone back afterwards.
#pragma once

#include "tests/support/temp_env.h"

#include <QByteArray>

#include <ctime>
#include <memory>

namespace orvo::test {

class LocalZone {
public:
    explicit LocalZone(const QByteArray& zone) : env_(std::make_unique<ScopedEnv>("TZ", zone)) { tzset(); }
    ~LocalZone()
    {
        env_.reset();
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::unique_ptr<ScopedEnv> env_;
};

// The zones the day rules are checked in: one whose midnight is skipped in
// spring and whose autumn day lasts 25 h, one that changes at 02:00, and UTC.
inline constexpr const char* kCheckedZones[] = {"Asia/Beirut", "America/Los_Angeles", "UTC"};

}  // namespace orvo::test
