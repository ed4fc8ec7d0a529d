// The till's offline marker on a real business file, bound to the server as
// the composition binds it (the program's connectivity probe and sync runs):
// hidden while the server answers; offline, it says since when and how many
// sales and other changes wait; the restored server's notice is told once.
#include "app/features/pos/widgets/till_offline_marker.h"
#include "app/l10n/app_localizations.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/server_history.h"
#include "app/services/sync/sync_completion_service.h"
#include "app/startup/till_composition.h"
#include "app/widgets/language_change.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"

#include <QApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

class TillOfflineMarkerTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        applyTheme();
        // No real server is asked: the test says what it answered.
        ConnectivityService::instance().setProbe([] { return ConnectivityService::ProbeResult{}; });
    }
    void TearDown() override
    {
        ConnectivityService::instance().resetForTesting();
        DataServiceFixture::TearDown();
    }
    void sale(bool sent) const
    {
        auto& c = db->connection();
        c.execute("INSERT OR IGNORE INTO contacts (id, name, updated_at, is_pushed) VALUES ('walk-in', 'Walk-in', 1, 1)");
        c.execute("INSERT OR IGNORE INTO warehouses (id, name, code, is_default, created_at, updated_at, is_pushed) "
                  "VALUES ('w-1', 'Main', 'M', 1, 1, 1, 1)");
        c.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, customer_id, warehouse_id, updated_at, "
                  "is_pushed) VALUES (1700000000, 1, 0, 1, 'posOrder', 'walk-in', 'w-1', 1700000000, ?)",
                  {sql::SqlValue(sent)});
    }
};

TEST_F(TillOfflineMarkerTest, OfflineItSaysSinceWhenAndWhatWaitsOnlineItIsGone)
{
    auto& connectivity = ConnectivityService::instance();
    connectivity.reportServerAnswered();
    TillOfflineMarker marker(*db, TillComposition::serverState());
    marker.show();
    EXPECT_EQ(marker.text(), QString());

    // A new file's own rows (its settings) wait too: what follows adds to them.
    connectivity.reportServerUnreachable();
    EXPECT_TRUE(marker.isVisible());
    EXPECT_TRUE(marker.text().startsWith(QStringLiteral("Offline since "))) << marker.text().toStdString();
    static const QRegularExpression figures(QStringLiteral(" · (\\d+) sales? and (\\d+) changes? wait for the server$"));
    const auto before = figures.match(marker.text());
    ASSERT_TRUE(before.hasMatch()) << marker.text().toStdString();
    const int sales = before.captured(1).toInt();
    const int changes = before.captured(2).toInt();
    const QString since = marker.text().section(QStringLiteral(" · "), 0, 0);

    const auto counted = [](int n, const char* noun) {
        return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(noun)).arg(n == 1 ? "" : "s");
    };
    ASSERT_EQ(sales, 0) << "a new file holds no sale";
    sale(false);
    marker.refresh();
    EXPECT_TRUE(marker.text().contains(QStringLiteral(" · 1 sale and %1 wait").arg(counted(changes, "change"))))
        << marker.text().toStdString();
    sale(false);
    sale(true);
    db->connection().execute("INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES ('c-1', 'Ann', 1700000000, 0)");
    marker.refresh();
    // The time it went offline stays; the figures are read again.
    EXPECT_EQ(marker.text().toStdString(), QStringLiteral("%1 · %2 and %3 wait for the server")
                                               .arg(since, counted(sales + 2, "sale"), counted(changes + 1, "change"))
                                               .toStdString());
    marker.adjustSize();
    grabToPng(&marker, QStringLiteral("till_offline_marker_en"));

    // In Arabic, at once, with the same figures.
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    announceLanguageChange();
    EXPECT_TRUE(marker.text().startsWith(QString::fromUtf8("بدون اتصال منذ "))) << marker.text().toStdString();
    EXPECT_TRUE(marker.text().contains(QString::fromUtf8("%1 مبيعات و%2 تغييرات بانتظار الخادم").arg(sales + 2).arg(changes + 1)))
        << marker.text().toStdString();
    marker.adjustSize();
    grabToPng(&marker, QStringLiteral("till_offline_marker_ar"));
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    QApplication::setLayoutDirection(Qt::LeftToRight);
    announceLanguageChange();

    connectivity.reportServerAnswered();
    EXPECT_FALSE(marker.isVisible());
    EXPECT_EQ(marker.text(), QString());
}

TEST_F(TillOfflineMarkerTest, WhatASyncSentAgainAfterARestoreIsToldOnce)
{
    db->connection().execute("INSERT INTO sync_states (entity, last_pulled_at, last_pushed_at) VALUES (?, 'h', ?)",
                             {ServerHistory::kEntity, QStringLiteral("notice:20:1")});
    TillOfflineMarker marker(*db, TillComposition::serverState());
    SyncCompletionService::instance().notifySyncCompleted(SyncCompletionEvent{QStringLiteral("invoices")});
    // Taken by the marker (and shown), so nothing is left to tell again.
    ORVO_TRY_VERIFY(db->connection()
                        .queryValue("SELECT last_pushed_at FROM sync_states WHERE entity = ?", {ServerHistory::kEntity})
                        ->isNull());
    EXPECT_EQ(ServerHistory::takeNotice(*db), std::nullopt);
}

}  // namespace
}  // namespace orvo::test
