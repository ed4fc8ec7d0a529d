// The page metadata reader of link previews: fetches a page or its picture on
// a small pool of worker threads of its own and answers through futures, so
// nothing of it runs on the UI thread. Its destructor stops the fetches under
// way and waits for them. Made on the UI thread; its futures finish on a
// worker (continue them with a context object).
#pragma once

#include "chat/link_preview/page_fetcher.h"
#include "chat/link_preview/page_metadata.h"

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace orvo::chat {

struct LinkReaderSettings {
    FetchSettings fetch;
    FetchLimits page;
    FetchLimits picture;
    int threads = 4;

    // The product's: public addresses only; pages 512 KiB, 8 s, 3 redirects;
    // pictures 2 MiB, 5 s.
    [[nodiscard]] static LinkReaderSettings product();
};

class LinkPageReader {
public:
    explicit LinkPageReader(LinkReaderSettings settings = LinkReaderSettings::product());
    virtual ~LinkPageReader();
    LinkPageReader(const LinkPageReader&) = delete;
    LinkPageReader& operator=(const LinkPageReader&) = delete;

    // The page's preview texts; none when it could not be read as HTML.
    [[nodiscard]] virtual QFuture<std::optional<PageMetadata>> readPage(const QString& url);
    // The picture cropped to `target`; a null image when it failed.
    [[nodiscard]] virtual QFuture<QImage> readPicture(const QString& url, const QSize& target);

    [[nodiscard]] const LinkReaderSettings& settings() const { return settings_; }

private:
    LinkReaderSettings settings_;
    QThreadPool pool_;
};

}  // namespace orvo::chat
