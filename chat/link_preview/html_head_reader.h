// The preview texts in a page's HTML (UTF-8), read by the HTML5 parser
// (gumbo) without running anything of it: scripts, styles and templates are
// inert text; only the title element and the meta elements are read. Built
// only into the link preview module (data/orvo_link_preview.so). Pure; any thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvo::chat {

struct PageHeadTexts {
    std::optional<QString> title;
    std::optional<QString> ogTitle;
    std::optional<QString> ogDescription;
    std::optional<QString> description;
    std::optional<QString> ogImage;
    [[nodiscard]] bool any() const { return title || ogTitle || ogDescription || description || ogImage; }
};

[[nodiscard]] PageHeadTexts readPageHead(const QByteArray& utf8);

}  // namespace orvo::chat
