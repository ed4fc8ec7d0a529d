// The kitchen display process of the real program on a user's file while this
// process writes it as the till does: new orders and completions show on the
// board (its log names every install), and a file that is not there yet is
// tried again until it is.
#include "app/data/app_database.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"
#include "tests/support/temp_env.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;

// Runs the real program as a kitchen display and follows it through the lines it logs, while the
// test writes the same user's file on a connection of its own. A test that opens the file sets
// LOCALAPPDATA to the installation's folder first, so that pathFor leads to the file the started
// program uses. Orders go in through sendOrder, installLine gives the text to wait for, and the
// window tests then look at the X display for the window itself.
QStringList kitchenArguments(const QString& user)
{
    return {QStringLiteral("0"), QStringLiteral("kitchen_display"), user};
}

// For 2 this is "Kitchen display installed 2 orders". A test appends ": id:status,id:status" when
// it matters which orders were installed and not just how many.
QString installLine(int count) { return QStringLiteral("Kitchen display installed %1 orders").arg(count); }

// An order sent to the kitchen, as the till completes one.
qint64 sendOrder(orvo::AppDatabase& db, qint64 date)
{
    db.connection().exec("PRAGMA foreign_keys = OFF");
    db.connection().execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total, preparation_status) "
                            "VALUES (?, '', 5, 0, 5, 'new')",
                            {date});
    db.connection().exec("PRAGMA foreign_keys = ON");
    return db.connection().lastInsertRowId();
}

// Grabs the screen into `path` once the window in its middle has painted (the screen starts black).
bool grabPainted(const orvo::test::XDisplay& display, const QString& path)
{
    // Each try grabs the screen again into the same path, so when this returns true the file holds
    // the painted picture.
    return QTest::qWaitFor(
        [&] {
            // A grab that fails, like an image that can't be read back, means "not yet" and is
            // tried again until the 20 seconds are over.
            if (!display.grab(path)) return false;
            const QImage image(path);
            // Just one pixel is compared: on a 1280x720 screen it is (640, 360).
            return !image.isNull() && image.pixelColor(image.width() / 2, image.height() / 2) != QColor(Qt::black);
        },
        20000);
}

TEST(KitchenBoardProcess, ShowsOrdersAndCompletionsMadeByTheTill)
{
    OrvoInstallation installation;
    orvo::test::ScopedEnv localAppData("LOCALAPPDATA", installation.localAppData().toUtf8());
    auto till = orvo::AppDatabase::open(orvo::AppDatabase::pathFor(QStringLiteral("amira")));
    const qint64 first = sendOrder(*till, 1000);
    const qint64 second = sendOrder(*till, 2000);

    // Started after both inserts, so the very first load has to report two orders.
    OrvoRun kitchen(installation, kitchenArguments(QStringLiteral("amira")));
    ASSERT_TRUE(kitchen.waitForLine(installLine(2))) << kitchen.output().toStdString();

    const qint64 third = sendOrder(*till, 3000);
    // The ids in the line also check the sequence on the board, oldest first: dates 1000, 2000,
    // 3000.
    ASSERT_TRUE(kitchen.waitForLine(installLine(3) + QStringLiteral(": %1:new,%2:new,%3:new").arg(first).arg(second).arg(third)))
        << kitchen.output().toStdString();

    till->connection().execute("UPDATE invoices SET preparation_status = 'completed' WHERE id = ?", {first});
    // "installed 2 orders" was already logged at the start, so the ids are needed to tell this
    // install from that one.
    ASSERT_TRUE(kitchen.waitForLine(installLine(2) + QStringLiteral(": %1:new,%2:new").arg(second).arg(third)))
        << kitchen.output().toStdString();

    // The count and the ids stay as they were; the status in the log line is the one thing that
    // shows this install.
    till->connection().execute("UPDATE invoices SET preparation_status = 'ready' WHERE id = ?", {third});
    EXPECT_TRUE(kitchen.waitForLine(installLine(2) + QStringLiteral(": %1:new,%2:ready").arg(second).arg(third)))
        << kitchen.output().toStdString();
    // The kitchen worked on the file without moving its schema version.
    EXPECT_EQ(till->connection().userVersion(), orvo::AppDatabase::schemaVersion);
}

TEST(KitchenBoardProcess, AFileThatIsNotThereYetIsTriedAgain)
{
    OrvoInstallation installation;
    orvo::test::ScopedEnv localAppData("LOCALAPPDATA", installation.localAppData().toUtf8());
    // The kitchen starts before anything has opened a file for "late", so its first try must fail.
    OrvoRun kitchen(installation, kitchenArguments(QStringLiteral("late")));
    ASSERT_TRUE(kitchen.waitForLine(QStringLiteral("Failed to initialize database for kitchen display")))
        << kitchen.output().toStdString();
    EXPECT_TRUE(kitchen.waitForLine(QStringLiteral("Kitchen display window shown")));
    // Has to be checked before the open below, which creates the file.
    EXPECT_FALSE(QFileInfo::exists(orvo::AppDatabase::pathFor(QStringLiteral("late")))) << "the kitchen creates no file";

    auto till = orvo::AppDatabase::open(orvo::AppDatabase::pathFor(QStringLiteral("late")));
    sendOrder(*till, 1000);
    // The same kitchen process is still running, so it must have found the new file by a later try
    // of its own.
    EXPECT_TRUE(kitchen.waitForLine(installLine(1))) << kitchen.output().toStdString();
}

TEST(KitchenBoardProcess, WithoutAUserTheBoardSaysSo)
{
    OrvoInstallation installation;
    OrvoRun kitchen(installation, {QStringLiteral("0"), QStringLiteral("kitchen_display")});
    // This line is waited for first, so the two checks below look at the output of a start that
    // got as far as its window.
    ASSERT_TRUE(kitchen.waitForLine(QStringLiteral("Kitchen display window shown"))) << kitchen.output().toStdString();
    EXPECT_TRUE(kitchen.output().contains(QStringLiteral("No username provided")));
    EXPECT_FALSE(kitchen.output().contains(QStringLiteral("Kitchen display installed")));
}

// The real window on an X display, in English and in Arabic, grabbed when
// ORVO_SCREENSHOTS names a folder: a board with orders, and one whose file is missing.
TEST(KitchenBoardProcess, TheWindowOnARealDisplay)
{
    // Declared before the runs, so it is destroyed after them and the screen outlives the programs
    // drawing on it.
    orvo::test::XDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << display.error().toStdString();
    const QString shots = qEnvironmentVariable("ORVO_SCREENSHOTS");
    for (const char* language : {"en", "ar"}) {
        // A new installation for each language, so the orders and the preference of the first
        // round don't reach the second.
        OrvoInstallation installation;
        installation.storePreference(QStringLiteral("app_locale"), QString::fromLatin1(language));
        orvo::test::ScopedEnv localAppData("LOCALAPPDATA", installation.localAppData().toUtf8());
        auto till = orvo::AppDatabase::open(orvo::AppDatabase::pathFor(QStringLiteral("amira")));
        for (int i = 0; i < 5; ++i) sendOrder(*till, 1714572600 + i * 300);
        // The SELECT makes one line for each invoice in the file, so it must come after the five
        // orders are in.
        till->connection().execute("INSERT INTO invoice_lines (invoice_id, product_name, quantity, price, taxes, "
                                   "line_total, attribute_options, notes) SELECT id, 'Falafel wrap', 2, 1, 0, 2, "
                                   "'[{\"name\":\"Large\"},{\"name\":\"No onions\"}]', 'Extra sauce' FROM invoices");
        // Gives the board two kinds of cards: with ids 1 to 5, orders 2 and 4 are preparing and 1,
        // 3 and 5 stay new.
        till->connection().execute("UPDATE invoices SET preparation_status = 'preparing' WHERE id % 2 = 0");

        OrvoRun kitchen(installation, kitchenArguments(QStringLiteral("amira")), display.environmentFor(installation.environment()));
        ASSERT_TRUE(kitchen.waitForLine(installLine(5))) << kitchen.output().toStdString();
        const auto window = display.findWindow(QStringLiteral("Kitchen Display"));
        ASSERT_TRUE(window);
        if (!shots.isEmpty()) {
            EXPECT_TRUE(grabPainted(display, QDir(shots).filePath(QStringLiteral("kitchen_window_%1.png").arg(QLatin1String(language)))));
        }

        // Both runs title their window "Kitchen Display". The first must be gone, or the search
        // below could find its window instead of the second one's.
        kitchen.kill();
        OrvoRun missing(installation, kitchenArguments(QStringLiteral("nobody")), display.environmentFor(installation.environment()));
        ASSERT_TRUE(missing.waitForLine(QStringLiteral("Kitchen display cannot open its file")));
        ASSERT_TRUE(display.findWindow(QStringLiteral("Kitchen Display")));
        if (!shots.isEmpty()) {
            EXPECT_TRUE(grabPainted(display, QDir(shots).filePath(QStringLiteral("kitchen_window_missing_%1.png").arg(QLatin1String(language)))));
        }
    }
}

// On screens lower than the board's 1024x768 the window fits the screen, so its header
// (title, selection count, filter) stays on it.
TEST(KitchenBoardProcess, TheWindowFitsASmallScreen)
{
    // Both are lower than 768; the first is wider than the board's 1024 and the second exactly as
    // wide.
    for (const QSize screen : {QSize(1280, 720), QSize(1024, 600)}) {
        SCOPED_TRACE(screen.width());
        orvo::test::XDisplay display(screen.width(), screen.height());
        if (display.name().isEmpty()) GTEST_SKIP() << display.error().toStdString();
        OrvoInstallation installation;
        orvo::test::ScopedEnv localAppData("LOCALAPPDATA", installation.localAppData().toUtf8());
        auto till = orvo::AppDatabase::open(orvo::AppDatabase::pathFor(QStringLiteral("amira")));
        sendOrder(*till, 1000);
        OrvoRun kitchen(installation, kitchenArguments(QStringLiteral("amira")), display.environmentFor(installation.environment()));
        ASSERT_TRUE(kitchen.waitForLine(installLine(1))) << kitchen.output().toStdString();
        const auto window = display.findWindow(QStringLiteral("Kitchen Display"));
        ASSERT_TRUE(window);
        const std::optional<QRect> placed = display.windowGeometry(*window);
        ASSERT_TRUE(placed);
        // The whole window has to lie on the screen, not just its top left corner.
        EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(*placed))
            << placed->x() << "," << placed->y() << " " << placed->width() << "x" << placed->height();
        // Centred where it fits.
        EXPECT_EQ(placed->width(), std::min(1024, screen.width()));
        // On 1280 the window is 1024 wide and starts at (1280 - 1024) / 2 = 128; on 1024 it starts
        // at 0.
        EXPECT_EQ(placed->x(), (screen.width() - placed->width()) / 2);
    }
}

}  // namespace
