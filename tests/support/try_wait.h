// Waits that fail the test. Qt Test's QTRY_ macros end in QVERIFY/QCOMPARE,
// which outside a Qt Test run only return from the function on a time-out:
// the rest of the test is skipped and the test passes. These poll the event
// loop the same way and fail through GoogleTest instead.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#define ORVO_TRY_VERIFY_WITH_TIMEOUT(expr, timeoutMs) \
    ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return static_cast<bool>(expr); }, timeoutMs)) \
        << "waited " << (timeoutMs) << " ms for: " #expr
#define ORVO_TRY_VERIFY(expr) ORVO_TRY_VERIFY_WITH_TIMEOUT(expr, 5000)

#define ORVO_TRY_COMPARE_WITH_TIMEOUT(actual, expected, timeoutMs)                   \
    do {                                                                              \
        (void)QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, timeoutMs); \
        ASSERT_EQ(actual, expected) << "after waiting " << (timeoutMs) << " ms";     \
    } while (false)
#define ORVO_TRY_COMPARE(actual, expected) ORVO_TRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
