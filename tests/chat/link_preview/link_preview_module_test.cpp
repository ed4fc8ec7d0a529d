// The link preview module (libcurl and gumbo, loaded at first use): found in
// the build tree with every call it promises; without it a fetch fails as a
// network error and a page has no preview texts, instead of crashing. What is
// refused in its place, and why, is the shared loader's
// (tests/base/module_loader).
#include "chat/link_preview/link_preview_module.h"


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
