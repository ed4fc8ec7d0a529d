// The link preview module (libcurl and gumbo, loaded at first use): found in
// the build tree with every call it promises; anything else offered as the
// module is refused with its reason; without it a fetch fails as a network
// error and a page has no preview texts, instead of crashing.
#include "chat/link_preview/link_preview_module.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using orvo::chat::LoadedLinkPreviewModule;

TEST(LinkPreviewModule, TheBuildTreesModuleLoadsWithEveryCall)
{
    const LoadedLinkPreviewModule& module = orvo::chat::linkPreviewModule();
    ASSERT_NE(module.api, nullptr) << module.error.toStdString();
    EXPECT_TRUE(module.error.isEmpty());
    EXPECT_EQ(&orvo::chat::linkPreviewModule(), &module) << "loaded once";
    EXPECT_NE(module.api->fetch, nullptr);
    EXPECT_NE(module.api->readPageHead, nullptr);
    const orvo::chat::PageHeadTexts texts =
        orvo::chat::readPageHeadWith(module, "<html><head><title>Shop</title><meta property=\"og:image\" content=\"/a.png\">");
    EXPECT_EQ(texts.title, QStringLiteral("Shop"));
    EXPECT_EQ(texts.ogImage, QStringLiteral("/a.png"));
}

TEST(LinkPreviewModule, WhatIsNotTheModuleIsRefusedWithItsReason)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("orvo_link_preview.so"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a shared library\n");
    }
    const QString missing = dir.filePath(QStringLiteral("gone/orvo_link_preview.so"));
    // A real shared library without the module's entry.
    const QString otherLibrary = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
    ASSERT_TRUE(QFile::exists(otherLibrary));
    struct Case {
        QString file;
        QString says;
    };
    const Case cases[] = {{missing, missing + QStringLiteral(" is missing")},
                          {text, text},
                          {otherLibrary, otherLibrary + QStringLiteral(" is not the link preview module")}};
    for (const Case& c : cases) {
        const LoadedLinkPreviewModule loaded = orvo::chat::openLinkPreviewModule(c.file);
        EXPECT_EQ(loaded.api, nullptr) << c.file.toStdString();
        EXPECT_TRUE(loaded.error.contains(c.says)) << loaded.error.toStdString();
    }
}

TEST(LinkPreviewModule, WithoutItAFetchFailsAndAPageHasNoTexts)
{
    const LoadedLinkPreviewModule absent{nullptr, QStringLiteral("the link preview module is missing")};
    const orvo::chat::FetchResult fetched = orvo::chat::fetchWith(
        absent, QUrl(QStringLiteral("https://example.com/")), orvo::chat::FetchLimits{}, orvo::chat::FetchSettings{});
    EXPECT_EQ(fetched.error, orvo::chat::FetchError::Network);
    EXPECT_TRUE(fetched.body.isEmpty());
    EXPECT_FALSE(orvo::chat::readPageHeadWith(absent, "<title>Shop</title>").any());
}

}  // namespace
