/*
 * Drives the host's windows and runtime inside the test process. Method calls go straight to
 * HostWindow::handleMethodCall, and their effect is read from the reply and from the widget's own
 * state. The runtime tests create windows through HostRuntime, where the first is the main one,
 * and count runs of the shutdown hook as windows close or Ctrl+Q is typed. The font warm-up test
 * changes the processor affinity it runs under, so it must put the mask back before it tries the
 * case with processors to spare.
 */
#include "host/host_runtime.h"
#include "host/host_window.h"
#include "host/platform/platform.h"

#include <QApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <sched.h>

using namespace orvo::host;

namespace {

// Left out, `arguments` is an invalid QVariant, which is how a call without arguments differs from
// one with an empty map.
MethodCall call(const char* method, QVariant arguments = {})
{
    return {QString::fromLatin1(method), std::move(arguments)};
}

TEST(HostChannels, ThemeCalls)
{
    struct Case {
        const char* name;
        MethodCall call;
        MethodReply::Kind kind;
        // The title bar after the call; a refused call must leave it light, as a new window has
        // it.
        bool darkAfter;
    };
    const Case cases[] = {
        {"no arguments", call("setDarkMode"), MethodReply::Kind::Error, false},
        {"empty map", call("setDarkMode", QVariantMap{}), MethodReply::Kind::Error, false},
        {"text value", call("setDarkMode", QVariantMap{{"isDark", "x"}}), MethodReply::Kind::Error, false},
        {"not a map", call("setDarkMode", QVariantList{true}), MethodReply::Kind::Error, false},
        {"dark", call("setDarkMode", QVariantMap{{"isDark", true}}), MethodReply::Kind::Success, true},
        {"light", call("setDarkMode", QVariantMap{{"isDark", false}}), MethodReply::Kind::Success, false},
        {"unknown method", call("setLightMode", QVariantMap{{"isDark", true}}), MethodReply::Kind::NotImplemented,
         false},
    };
    for (const Case& c : cases) {
        // A new window for each case, so the dark title bar of one case cannot carry over into the
        // next.
        HostWindow window(QStringLiteral("orvo"), QSize(1280, 720));
        const MethodReply reply = window.handleMethodCall(QLatin1String(kThemeChannel), c.call);
        EXPECT_EQ(reply.kind, c.kind) << c.name;
        if (c.kind == MethodReply::Kind::Error) {
            EXPECT_EQ(reply.errorCode, QStringLiteral("INVALID_ARGUMENT")) << c.name;
            EXPECT_EQ(reply.errorMessage, QStringLiteral("Invalid arguments")) << c.name;
            EXPECT_FALSE(reply.errorDetails.isValid()) << c.name;
        }
        if (c.kind == MethodReply::Kind::Success) {
            EXPECT_EQ(reply.value, QVariant(true)) << c.name;
        }
        EXPECT_EQ(orvo::platform::isDarkTitleBar(&window), c.darkAfter) << c.name;
    }
}

TEST(HostChannels, UnknownChannelOrMethodIsNotImplemented)
{
    HostWindow window(QStringLiteral("orvo"), QSize(1280, 720));
    EXPECT_EQ(window.handleMethodCall(QStringLiteral("com.zibbo.solution/other"), call("toggleFullscreen")).kind,
              MethodReply::Kind::NotImplemented);
    // The method exists, but on the theme channel: a name is looked up within its channel only.
    EXPECT_EQ(window.handleMethodCall(QLatin1String(kFullscreenChannel), call("setDarkMode")).kind,
              MethodReply::Kind::NotImplemented);
}

TEST(HostChannels, FullscreenStateBelongsToEachWindow)
{
    HostWindow first(QStringLiteral("orvo"), QSize(1280, 720));
    HostWindow second(QStringLiteral("Kitchen Display"), QSize(1280, 720));
    first.showMaximized();
    second.showNormal();
    // Returns the reply's value, which is the state after the toggle: true once the window is full
    // screen, false once it has left it.
    auto toggle = [](HostWindow& w) {
        return w.handleMethodCall(QLatin1String(kFullscreenChannel), call("toggleFullscreen")).value.toBool();
    };

    EXPECT_TRUE(toggle(first));
    EXPECT_TRUE(first.isFullScreen());
    EXPECT_FALSE(second.isFullScreen());

    // The second window enters before the first one leaves, so state shared between them would
    // show up in one of these two replies.
    EXPECT_TRUE(toggle(second));
    EXPECT_FALSE(toggle(first));
    EXPECT_FALSE(first.isFullScreen());
    EXPECT_TRUE(first.isMaximized());
    EXPECT_TRUE(second.isFullScreen()) << "leaving full screen in one window must not touch another";

    EXPECT_FALSE(toggle(second));
    // This window was shown normal, yet leaving full screen is expected to end maximised, not in
    // the state it had before.
    EXPECT_TRUE(second.isMaximized());
    EXPECT_FALSE(second.isFullScreen());
}

TEST(HostRuntime, WindowsAndShutdown)
{
    HostRuntime runtime;
    QWidget* main = runtime.createWindow(QStringLiteral("orvo"), QSize(1280, 720));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("orvo"));
    EXPECT_EQ(main->minimumSize(), QSize(480, 320));
    EXPECT_EQ(main->size(), QSize(1280, 720));

    // Only the first window is the main one.
    QWidget* second = runtime.createWindow(QStringLiteral("Second"), QSize(640, 480));
    ASSERT_NE(second, nullptr);

    int shutdowns = 0;
    runtime.setShutdownHook([&] { ++shutdowns; });
    second->close();
    EXPECT_EQ(shutdowns, 0) << "closing a second window must not shut down";
    main->close();
    EXPECT_EQ(shutdowns, 1);
    // Closing the main window does not delete it: the pointer is used again here, and the repeated
    // close must not reach the hook.
    main->close();
    EXPECT_EQ(shutdowns, 1) << "shutdown runs once";
}

// Ctrl+Q, typed in the main window or in a second one, runs the shut-down
// the main window's close runs, once.
TEST(HostRuntime, CtrlQQuitsFromAnyWindowThroughTheMainWindowsClose)
{
    // Each round needs its own runtime, since the shutdown of the first round would otherwise have
    // been spent already.
    for (const bool fromSecond : {false, true}) {
        SCOPED_TRACE(fromSecond ? "second window" : "main window");
        HostRuntime runtime;
        QWidget* main = runtime.createWindow(QStringLiteral("orvo"), QSize(800, 600));
        QWidget* second = runtime.createWindow(QStringLiteral("Second"), QSize(640, 480));
        int shutdowns = 0;
        runtime.setShutdownHook([&] { ++shutdowns; });
        main->show();
        second->show();
        QWidget* typedIn = fromSecond ? second : main;
        typedIn->activateWindow();
        // A shortcut is matched against the active window, so the key may only be sent once the
        // window system has made this one active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(typedIn));
        QTest::keyClick(typedIn, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(shutdowns, 1);
        EXPECT_FALSE(main->isVisible());
    }
}

// Pinned to four processors or fewer, a start fills the font database on
// the UI thread; with more to spare (or a count the system does not give)
// the warm-up thread starts.
TEST(HostRuntime, FontWarmUpOnlyWithProcessorsToSpare)
{
    const struct {
        int processors;
        bool pays;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {5, true}, {15, true}};
    for (const auto& c : cases) EXPECT_EQ(HostRuntime::fontWarmUpPays(c.processors), c.pays) << c.processors;

    // The mask the process was started with, which may hold fewer processors than the machine has;
    // it is both the source of the four and what is put back.
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 5) GTEST_SKIP() << "needs five processors to pin to four";
    cpu_set_t four;
    CPU_ZERO(&four);
    // Picks the four lowest processors that are allowed, not simply 0 to 3: from 2, 3, 6, 7 and 9
    // it takes 2, 3, 6 and 7. A processor outside the allowed set could be dropped by the kernel
    // and leave fewer than four.
    for (int cpu = 0, picked = 0; cpu < CPU_SETSIZE && picked < 4; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &four);
            ++picked;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof four, &four), 0);
    EXPECT_EQ(QThread::idealThreadCount(), 4);
    {
        // The scope ends this runtime while the mask is still narrow, before the second one is
        // made.
        HostRuntime pinned;
        pinned.startFontWarmUp();
        EXPECT_FALSE(pinned.fontWarmingUp());
    }
    // Must come before `spare` starts its warm-up, which would otherwise still see four
    // processors. The checks since the pinning are EXPECTs, so a failure among them does not skip
    // this line.
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(QThread::idealThreadCount(), CPU_COUNT(&all));
    HostRuntime spare;
    spare.startFontWarmUp();
    EXPECT_TRUE(spare.fontWarmingUp());
}

}  // namespace
