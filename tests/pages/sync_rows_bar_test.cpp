// The bar under the home header while a full sync brings rows: it follows
// the progress service's table reports (table as users name it, n of m, in
// both languages), shows nothing before a report or for a table with nothing
// to bring, and goes when the run ends; in the home frame it comes and goes
// without moving the page under the pointer.
#include "app/features/assistant/widgets/zibbo_header_bar.h"
#include "app/features/assistant/widgets/zibbo_places.h"
#include "app/l10n/app_localizations.h"
#include "app/pages/home_content_area.h"
#include "app/pages/home_controller.h"
#include "app/pages/sync_rows_bar.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <string>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

TEST(SyncRowsBarTest, ShowsEachTablesRowsOfTheTotalWhileTheRunLastsInBothLanguages)
{
    struct Case {
        const char* locale;
        const char* text;
    };
    const Case cases[] = {
        {"en", "products from the server: 1200 of 20000"},
        {"ar", "المنتجات من الخادم: 1200 من 20000"},
    };
    SyncProgressService& progress = SyncProgressService::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        QWidget frame;
        frame.resize(640, 60);
        auto* bar = new SyncRowsBar(&progress, &frame);
        bar->resize(640, 40);
        frame.show();
        EXPECT_FALSE(bar->isVisibleTo(&frame)) << "nothing to show before a report";

        emit progress.syncingChanged(true);
        progress.updateTableRows({QStringLiteral("products"), 1200, 20000});
        ASSERT_TRUE(QTest::qWaitFor([bar, &frame] { return bar->isVisibleTo(&frame); }, 5000));
        EXPECT_TRUE(bar->label()->text().contains(QString::fromUtf8(c.text))) << bar->label()->text().toStdString();
        EXPECT_EQ(bar->bar()->value() * 100 / bar->bar()->maximum(), 6);
        grabToPng(&frame, QStringLiteral("sync_rows_bar_%1").arg(QString::fromLatin1(c.locale)));

        progress.updateTableRows({QStringLiteral("products"), 20000, 20000});
        ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->bar()->value() == bar->bar()->maximum(); }, 5000));
        // A table with nothing to bring hides the bar until one brings rows.
        progress.updateTableRows({QStringLiteral("invoices"), 0, 0});
        ASSERT_TRUE(QTest::qWaitFor([bar, &frame] { return !bar->isVisibleTo(&frame); }, 5000));
        progress.updateTableRows({QStringLiteral("warehouse_stock"), 5, 10});
        ASSERT_TRUE(QTest::qWaitFor([bar, &frame] { return bar->isVisibleTo(&frame); }, 5000));
        EXPECT_TRUE(bar->label()->text().contains(
            QString::fromUtf8(QByteArray(c.locale) == "ar" ? "مخزون المستودعات من الخادم: 5 من 10"
                                                            : "warehouse stock from the server: 5 of 10")))
            << bar->label()->text().toStdString();

        emit progress.syncingChanged(false);
        EXPECT_FALSE(bar->isVisibleTo(&frame)) << "the run ended";
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// The line has its place in the header: the page below starts at the same
// height whether it shows or not (a click aimed before it came still lands).
TEST(SyncRowsBarTest, ItsComingAndGoingNeverMovesThePage)
{
    SyncProgressService& progress = SyncProgressService::instance();
    HomeController home([] { return HomeFeatureFlags{}; });
    HomeContentArea area(&home);
    area.resize(1024, 600);
    area.show();
    QCoreApplication::processEvents();
    auto* bar = area.findChild<SyncRowsBar*>();
    auto* body = area.findChild<QWidget*>(QStringLiteral("homeBody"));
    ASSERT_TRUE(bar && body);
    const QRect before = body->geometry();
    const QRect header = area.headerBar()->geometry();

    emit progress.syncingChanged(true);
    progress.updateTableRows({QStringLiteral("products"), 1200, 20000});
    ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->isVisible(); }, 5000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(body->geometry(), before) << "the line pushed the page";
    EXPECT_EQ(area.headerBar()->geometry(), header);
    EXPECT_TRUE(area.headerBar()->rect().contains(bar->geometry())) << "the line lies in the header";
    EXPECT_GT(bar->label()->width(), 0);
    grabToPng(&area, QStringLiteral("sync_rows_bar_in_home"));

    emit progress.syncingChanged(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(body->geometry(), before);
}

// The assistant's search lies over the header, outside its layout, centred in
// the width the title and the buttons leave:
// the line takes a room of its own beside it, in both reading directions and
// as the window's width moves the search, and overlaps neither it, the title
// nor the split button.
TEST(SyncRowsBarTest, ItKeepsClearOfTheHeadersSearchAndTitleInBothDirections)
{
    SyncProgressService& progress = SyncProgressService::instance();
    struct Case {
        const char* locale;
        Qt::LayoutDirection direction;
    };
    const Case cases[] = {{"en", Qt::LeftToRight}, {"ar", Qt::RightToLeft}};
    for (const Case& c : cases) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        HomeController home([] { return HomeFeatureFlags{}; });
        HomeContentArea area(&home);
        area.setLayoutDirection(c.direction);
        auto* body = area.findChild<QWidget*>(QStringLiteral("homeBody"));
        auto* room = area.headerBar()->findChild<QWidget*>(QLatin1String(HomeContentArea::kHeaderRoomName));
        ASSERT_NE(room, nullptr);
        ZibboPlaces places(&area, area.headerBar(), body, [] { return false; }, [](QWidget*) {}, room);
        area.resize(1280, 600);
        area.show();
        auto* bar = area.findChild<SyncRowsBar*>();
        auto* title = area.findChild<QLabel*>(QStringLiteral("headerTitle"));
        auto* split = area.findChild<QToolButton*>(QStringLiteral("splitViewButton"));
        ASSERT_TRUE(bar && title && split);
        emit progress.syncingChanged(true);
        progress.updateTableRows({QStringLiteral("products"), 1, 3});
        ASSERT_TRUE(QTest::qWaitFor([bar] { return bar->isVisible(); }, 5000));
        for (const int width : {1280, 1024, 760}) {
            SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(width));
            area.resize(width, 600);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QRect search = places.headerBar()->geometry();
            const QRect line = bar->geometry();
            ASSERT_TRUE(places.headerBar()->isVisible());
            EXPECT_FALSE(line.intersects(search)) << "the line under the search";
            EXPECT_FALSE(line.intersects(title->geometry())) << "the line over the title";
            EXPECT_FALSE(line.intersects(split->geometry())) << "the line over the split button";
            EXPECT_TRUE(area.headerBar()->rect().contains(line));
            EXPECT_GE(line.width(), 160) << "too little room to read";
            // The text fits its room whole, or keeps its count with an ellipsis and tells the rest on hovering.
            const QString shown = bar->label()->text();
            EXPECT_TRUE(bar->rect().contains(bar->label()->geometry()));
            EXPECT_GE(bar->label()->width(), bar->label()->minimumSizeHint().width()) << "cut: " << shown.toStdString();
            if (shown != bar->fullText()) {
                EXPECT_TRUE(shown.contains(QChar(0x2026)) && shown.endsWith(QStringLiteral("3"))) << shown.toStdString();
                EXPECT_EQ(bar->label()->toolTip(), bar->fullText());
                EXPECT_EQ(bar->label()->accessibleName(), bar->fullText());
            }
            // Beside the search on its trailing side, the wider one.
            if (c.direction == Qt::LeftToRight)
                EXPECT_GE(line.left(), search.right());
            else
                EXPECT_LE(line.right(), search.left());
        }
        grabToPng(&area, QStringLiteral("sync_rows_bar_beside_search_%1").arg(QString::fromLatin1(c.locale)));
        emit progress.syncingChanged(false);
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace orvo::test
