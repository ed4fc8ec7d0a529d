// The platform's private files under the ordinary umask 022: the cache
// folders and old files removed, and the preference files moved out of
// "Unknown Organization" with nothing lost and nothing left readable.
#include "host/platform/private_files.h"
#include "host/platform/settings_location.h"
#include "tests/support/temp_preferences.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orvo::platform {
namespace {

// The permission bits that no private path may have. A folder made under umask 022 has mode 0755
// and so carries four of the six: read and execute for group and for others.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// HOME, the XDG homes and the umask of this test, put back after it.
class PrivateFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixed at 022 so that new files start out as 0644 and folders as 0755. Under a stricter
        // mask such as 077 the checks would pass even if the code narrowed nothing.
        oldMask_ = ::umask(022);
        saved_ = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", dir_.filePath(QStringLiteral("cache")).toUtf8());
        oldOrganization_ = QCoreApplication::organizationName();
        // Without an organisation name, QSettings files its data under "Unknown Organization",
        // which is the state prepareSettings() has to move out of.
        QCoreApplication::setOrganizationName(QString());
    }
    void TearDown() override
    {
        ::umask(oldMask_);
        // A null array means the variable was unset, while an empty one means it was set to
        // nothing; each is put back as it was.
        if (saved_.isNull()) qunsetenv("XDG_CACHE_HOME");
        else qputenv("XDG_CACHE_HOME", saved_);
        QCoreApplication::setOrganizationName(oldOrganization_);
    }
    // Looks only at the bits of group and others, so 0700 for a folder and 0600 for a file both
    // pass.
    static bool privateToOwner(const QString& path) { return (QFile::permissions(path) & kOthers) == 0; }
    QString config(const QString& relative) const { return QDir(preferences_.path()).filePath(relative); }
    // The INI file that QSettings uses for this organisation and the running application, inside
    // the temporary preference folder.
    QString conf(const char* organisation) const
    {
        return config(QStringLiteral("%1/%2.ini").arg(QLatin1String(organisation), QCoreApplication::applicationName()));
    }

    QTemporaryDir dir_;
    test::TempPreferences preferences_;  // the preference folder; INI as the program's default
    mode_t oldMask_ = 0;
    QByteArray saved_;
    QString oldOrganization_;
};

TEST_F(PrivateFilesTest, CacheFoldersArePrivateAndOldFilesGo)
{
    const QString folder = privateCacheFolder(QStringLiteral("captures"));
    ASSERT_EQ(folder, dir_.filePath(QStringLiteral("cache/Orvo/captures")));
    EXPECT_TRUE(privateToOwner(folder));
    // The parent folder is made on the way and must be narrowed too, not just the last one.
    EXPECT_TRUE(privateToOwner(QFileInfo(folder).absolutePath()));

    const QString a = unguessableName(folder, QStringLiteral("orvo_camera"), QStringLiteral("jpg"));
    const QString b = unguessableName(folder, QStringLiteral("orvo_camera"), QStringLiteral("jpg"));
    // The same arguments twice must give two names, or a second capture would overwrite the first.
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("orvo_camera_")));
    for (const QString& path : {a, b}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFile old(a);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // Puts the file 172,800 seconds in the past, twice the 86,400 that the call below allows,
    // while the other file is only moments old. The time can only be set through an open file.
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2), QFileDevice::FileModificationTime));
    old.close();
    removeFilesOlderThan(folder, 24 * 3600);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));

    // A folder an older version left open is narrowed.
    const QString open = dir_.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_FALSE(privateToOwner(open));
    ASSERT_TRUE(makePrivateFolder(open));
    EXPECT_TRUE(privateToOwner(open));
}

TEST_F(PrivateFilesTest, PreferencesMoveOutOfUnknownOrganizationPrivateAndWhole)
{
    ASSERT_TRUE(QDir().mkpath(config(QStringLiteral("Unknown Organization"))));
    {
        // The block matters: the destructor writes the values to disk, so the file is there when
        // prepareSettings() looks for it. The keys cover one found only here, one found in both
        // files and one inside a group.
        QSettings old(conf("Unknown Organization"), QSettings::IniFormat);
        old.setValue(QStringLiteral("only_old"), QStringLiteral("kept"));
        old.setValue(QStringLiteral("both"), QStringLiteral("old value"));
        old.setValue(QStringLiteral("group/inner"), 7);
    }
    ASSERT_TRUE(QDir().mkpath(config(QStringLiteral("Orvo"))));
    {
        QSettings now(conf("Orvo"), QSettings::IniFormat);
        now.setValue(QStringLiteral("both"), QStringLiteral("new value"));
    }
    // Shows that the file starts out readable by others, so that the private mode checked at the
    // end must come from prepareSettings().
    ASSERT_FALSE(privateToOwner(conf("Orvo")));

    ASSERT_TRUE(prepareSettings());
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Orvo"));
    EXPECT_FALSE(QFileInfo::exists(config(QStringLiteral("Unknown Organization"))));
    // Built without arguments, it takes the organisation name that prepareSettings() has just set,
    // so it cannot be created any earlier.
    QSettings settings;
    EXPECT_EQ(settings.fileName(), conf("Orvo"));
    EXPECT_EQ(settings.value(QStringLiteral("only_old")).toString(), QStringLiteral("kept"));
    // Where both files have the key, the value already in the new place wins over the moved one.
    EXPECT_EQ(settings.value(QStringLiteral("both")).toString(), QStringLiteral("new value"));
    EXPECT_EQ(settings.value(QStringLiteral("group/inner")).toInt(), 7);

    // Both files exist before the first write and keep their mode when rewritten.
    const QString ini = config(QStringLiteral("Orvo/orvo.ini"));
    // Checked before the writes below, which would create the file themselves and hide that it had
    // been missing.
    EXPECT_TRUE(QFileInfo::exists(ini));
    settings.setValue(QStringLiteral("written"), true);
    settings.sync();
    // The temporary object is destroyed at the end of the statement, which writes the file out
    // before its mode is checked.
    QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("written"), true);
    for (const QString& path : {config(QStringLiteral("Orvo")), settings.fileName(), ini})
        EXPECT_TRUE(privateToOwner(path)) << path.toStdString();

    // A second start finds nothing to move.
    EXPECT_TRUE(prepareSettings());
    EXPECT_EQ(QSettings().value(QStringLiteral("only_old")).toString(), QStringLiteral("kept"));
}

}  // namespace
}  // namespace orvo::platform
