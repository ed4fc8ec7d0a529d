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
#endif
