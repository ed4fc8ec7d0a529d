// Whose rows wait on a shared till: the other users' files in the data folder
// with rows their sync has not sent; the signed-in user's own file and files
// that are no business file are passed over.
#include "app/data/app_database.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/services/sync/rows_waiting_on_device.h"
#include "app/services/sync/sync_backlog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using orvo::RowsWaitingOnDevice;
using orvo::UserRowsWaiting;

int unsentIn(const QString& path)
{
    auto db = orvo::AppDatabase::open(path);
    QStringList tables;
    for (const auto& synced : orvo::SyncBacklog::syncedTables()) tables << QString::fromLatin1(synced.table);
    return orvo::SyncBacklog::total(orvo::SyncBacklog(db->connection()).count(tables));
}

TEST(RowsWaitingOnDevice, OtherUsersFilesWithUnsentRowsAreNamed)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    {
        auto maya = orvo::AppDatabase::open(dir.filePath(QStringLiteral("app_maya.db")));
        maya->products().insert(orvo::db::ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("Tea"), 1.5, 1.0));
        auto omar = orvo::AppDatabase::open(dir.filePath(QStringLiteral("app_omar.db")));
        (void)omar->connection().userVersion();
    }
    QFile garbage(dir.filePath(QStringLiteral("app_broken.db")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a database file at all, and long enough to be read as one");
    garbage.close();
    QFile other(dir.filePath(QStringLiteral("app.db")));  // the file of nobody signed in
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    const int maya = unsentIn(dir.filePath(QStringLiteral("app_maya.db")));
    const int omar = unsentIn(dir.filePath(QStringLiteral("app_omar.db")));
    ASSERT_GE(maya, 1);

    std::vector<UserRowsWaiting> expected;
    expected.push_back({QStringLiteral("maya"), maya});
    if (omar > 0) expected.push_back({QStringLiteral("omar"), omar});
    EXPECT_EQ(RowsWaitingOnDevice::find(folder.path(), QStringLiteral("demo")), expected);
    // Her own rows are not told to the one signing in.
    const auto forMaya = RowsWaitingOnDevice::find(folder.path(), QStringLiteral("maya"));
    EXPECT_TRUE(std::none_of(forMaya.begin(), forMaya.end(), [](const UserRowsWaiting& u) { return u.username == "maya"; }));

    const QString english = RowsWaitingOnDevice::noticeText({{QStringLiteral("maya"), 12}}, false);
    EXPECT_TRUE(english.contains(QStringLiteral("maya (\u206612\u2069)"))) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("go up with the next sync here"))) << english.toStdString();
    EXPECT_TRUE(RowsWaitingOnDevice::noticeText({{QStringLiteral("maya"), 12}}, true).contains(QString::fromUtf8("تنتظر")));
}

}  // namespace
