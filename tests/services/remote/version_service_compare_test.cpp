#include "app/services/remote/version_service.h"

#include "app/core/app_version.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using orvo::VersionService;

namespace {

TEST(VersionService, CompareVersions)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"1.0.19", "1.0.2", 1},  {"1.0.2", "1.0.19", -1}, {"1.0", "1.0.0", 0},      {"1.10", "1.9.9", 1},
        {"2", "10", -1},         {"1.0.0-beta", "1.0.0", 0}, {"1.0.0+5", "2.0.0", 0}, {"1..0", "1.0", 0},
        {"", "1.0", 0},          {"1.0.19", "1.0.19", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionService::compareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.order)
            << c.a << " vs " << c.b;
}

TEST(VersionService, CurrentVersionDropsBuildMetadata)
{
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3+abc"));
    EXPECT_EQ(VersionService::getCurrentAppVersion(), QStringLiteral("1.2.3"));
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(VersionService::getCurrentAppVersion(), orvo::AppVersion::current());
    QCoreApplication::setApplicationVersion(saved);
}

}  // namespace
