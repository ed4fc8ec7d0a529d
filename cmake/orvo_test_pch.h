// The test programs' precompiled header: the shared one, GoogleTest and the
// parts of Qt Test every test source includes (about two seconds of parsing
// per test source otherwise). <QTest> itself stays out: it tests
// QT_NETWORK_LIB, which only some test programs define, and a header built
// without it would be refused by those.
#pragma once
#ifdef __cplusplus
#include "cmake/orvo_pch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtTest/qsignalspy.h>
#include <QtTest/qtestcase.h>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>
#include <QtTest/qtestsystem.h>

// Qt Test's retrying checks end in QVERIFY or QCOMPARE, which under
// GoogleTest only return from the test on a time-out, and the test passes.
// tests/support/try_wait.h has the waits that fail it.
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY2_WITH_TIMEOUT
#undef QTRY_COMPARE
#undef QTRY_COMPARE_WITH_TIMEOUT
#pragma GCC poison QTRY_VERIFY QTRY_VERIFY2 QTRY_VERIFY_WITH_TIMEOUT QTRY_VERIFY2_WITH_TIMEOUT QTRY_COMPARE \
    QTRY_COMPARE_WITH_TIMEOUT
#endif
