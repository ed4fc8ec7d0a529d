// The bus reader (atspi_reader.py) against a window of the test's own on an
// X display: read whole while a list in it is refilled (objects gone under a
// read), and a notice shown beside that list seen by a watch begun before it.
#include "tests/startup/accessibility_bus.h"
#include "tests/startup/x_display.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using orvo::test::AccessibilityBus;
using orvo::test::XDisplay;

TEST(BusReader, ReadsAWindowWholeWhileItsListIsRefilledAndSeesANoticeShownBesideIt)
{
    for (const bool refilling : {false, true}) {
        SCOPED_TRACE(refilling ? "list refilled" : "list still");
        XDisplay x;
        ASSERT_FALSE(x.name().isEmpty()) << x.error().toStdString();
        AccessibilityBus bus;
        ASSERT_TRUE(bus.ready()) << bus.error().toStdString();
        QProcess window;
        QProcessEnvironment environment = bus.environmentFor(x.environmentFor(QProcessEnvironment::systemEnvironment()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        window.setProcessEnvironment(environment);
        window.start(QStringLiteral(ORVO_BUS_READER_WINDOW), refilling ? QStringList{QStringLiteral("refill")} : QStringList{});
        ASSERT_TRUE(window.waitForStarted(10000));

        // On the bus once a read shows its label.
        std::optional<QString> read;
        const QDeadlineTimer guard(60000);
        while (!(read && read->contains(QStringLiteral("label\ttill"))) && !guard.hasExpired()) read = bus.readStates();
        ASSERT_TRUE(read && read->contains(QStringLiteral("label\ttill"))) << bus.lastReadError().toStdString();
        // Every read comes back whole: a row gone under it is passed over,
        // not the end of the read.
        for (int i = 0; i < 5; ++i) {
            read = bus.readStates();
            ASSERT_TRUE(read) << i << ": " << bus.lastReadError().toStdString();
            EXPECT_TRUE(read->contains(QStringLiteral("label\ttill"))) << read->toStdString();
        }

        const std::unique_ptr<QProcess> watch = bus.watch(QStringLiteral("completed successfully"), 4);
        window.write("show\n");
        ASSERT_TRUE(window.waitForBytesWritten(10000));
        QString why;
        const QString seen = AccessibilityBus::seen(*watch, {}, 30000, &why);
        EXPECT_TRUE(seen.contains(QStringLiteral("Order #7 completed successfully"))) << why.toStdString();

        window.kill();
        window.waitForFinished(5000);
    }
}

}  // namespace
