// Files carried by tasks, on real files: the 10 MiB limit refuses the whole
// pick, types by extension in any case, icons by type, and saving never
// replaces a file of that name (names come from other users).
#include "app/features/calendar/services/task_attachments.h"
#include "app/models/business_rule_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
    return path;
}

}  // namespace

TEST(TaskAttachmentsTest, PicksUpToTenMebibytes)
{
    QTemporaryDir dir;
    const QString atLimit = writeFile(dir, QStringLiteral("REPORT.PDF"), TaskAttachments::kMaxFileBytes);
    const QString small = writeFile(dir, QStringLiteral("notes"), 3);
    const auto picked = TaskAttachments::readFiles({atLimit, small});
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].type, QStringLiteral("application/pdf"));
    EXPECT_EQ(picked[0].size, TaskAttachments::kMaxFileBytes);
    EXPECT_EQ(picked[1].data, QStringLiteral("eHh4"));
    EXPECT_EQ(picked[1].type, QStringLiteral("application/octet-stream"));

    const QString over = writeFile(dir, QStringLiteral("big.png"), TaskAttachments::kMaxFileBytes + 1);
    try {
        (void)TaskAttachments::readFiles({small, over});
        ADD_FAILURE() << "a file over the limit was accepted";
    } catch (const BusinessRuleError& error) {
        EXPECT_STREQ(error.what(), "File \"big.png\" is too large. Maximum size is 10MB.");
    }
}

TEST(TaskAttachmentsTest, TypesAndIcons)
{
    using Icon = TaskAttachments::Icon;
    const struct {
        const char* extension;
        Icon icon;
    } cases[] = {{"JPG", Icon::picture}, {"pdf", Icon::pdf},   {"txt", Icon::text},      {"docx", Icon::text},
                 {"doc", Icon::text},    {"xls", Icon::table}, {"zip", Icon::paperClip},
                 // The sheet's type names an "officedocument": the text icon wins.
                 {"xlsx", Icon::text}};
    for (const auto& c : cases)
        EXPECT_EQ(TaskAttachments::iconFor(TaskAttachments::mimeType(QString::fromLatin1(c.extension))), c.icon)
            << c.extension;
}

TEST(TaskAttachmentsTest, SavingNeverReplacesAFile)
{
    QTemporaryDir dir;
    const QString first = TaskAttachments::saveInto(dir.path(), QStringLiteral("report.pdf"), QStringLiteral("YQ=="));
    const QString second = TaskAttachments::saveInto(dir.path(), QStringLiteral("report.pdf"), QStringLiteral("Yg=="));
    const QString escaped =
        TaskAttachments::saveInto(dir.path(), QStringLiteral("../../report.pdf"), QStringLiteral("Yw=="));
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("report.pdf"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("report (1).pdf"));
    EXPECT_EQ(QFileInfo(escaped).fileName(), QStringLiteral("report (2).pdf"));
    EXPECT_EQ(QFileInfo(escaped).absolutePath(), QDir(dir.path()).absolutePath());
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a"));
    // Private to the user whatever the umask, as every file the program writes.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    for (const QString& path : {first, second, escaped})
        EXPECT_EQ(QFileInfo(path).permissions() & others, QFileDevice::Permissions()) << path.toStdString();
    EXPECT_THROW(TaskAttachments::saveInto(dir.path(), QStringLiteral("x.bin"), QStringLiteral("!!")),
                 std::runtime_error);
}

// A file system takes 255 bytes of a name: a long name in Arabic, or of
// characters outside the basic plane, is cut by bytes and whole characters,
// keeps its type, and saves (twice, the second under a free name).
TEST(TaskAttachmentsTest, LongNamesSaveCutToWholeCharactersKeepingTheirType)
{
    const struct {
        const char* what;
        QString name;
        QString suffix;
    } cases[] = {
        {"Arabic", QString(180, QChar(0x062A)) + QStringLiteral(".pdf"), QStringLiteral(".pdf")},
        {"outside the basic plane", QString::fromUtf8("\xF0\x9F\x93\x84").repeated(90) + QStringLiteral(".txt"),
         QStringLiteral(".txt")},
        {"Latin without a type", QString(400, QLatin1Char('a')), QString()},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString first = TaskAttachments::saveInto(dir.path(), c.name, QStringLiteral("YQ=="));
        const QString second = TaskAttachments::saveInto(dir.path(), c.name, QStringLiteral("Yg=="));
        for (const QString& path : {first, second}) {
            const QString name = QFileInfo(path).fileName();
            EXPECT_LE(name.toUtf8().size(), 255) << c.what;
            EXPECT_TRUE(name.endsWith(c.suffix)) << c.what;
            EXPECT_FALSE(name.isEmpty() || name.back().isHighSurrogate()) << c.what;
            EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << c.what;  // no half of a pair
            EXPECT_TRUE(QFileInfo::exists(path)) << c.what;
        }
        EXPECT_NE(first, second) << c.what;
    }
}
