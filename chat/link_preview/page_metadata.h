// What a link preview card shows of a page: plain texts (never markup) and the
// picture's absolute http(s) address. Each may be empty.
#pragma once

#include <QString>

namespace orvo::chat {

struct PageMetadata {
    QString title;
    QString description;
    QString imageUrl;
    [[nodiscard]] bool isEmpty() const { return title.isEmpty() && description.isEmpty() && imageUrl.isEmpty(); }
    friend bool operator==(const PageMetadata&, const PageMetadata&) = default;
};

}  // namespace orvo::chat
