// One card's content: the normalised link it stands for (what a tap opens),
// the page's texts and its picture decoded at card size (null when none).
#pragma once

#include "chat/link_preview/page_metadata.h"

#include <QImage>
#include <QString>

namespace orvo::chat {

struct LinkPreview {
    QString url;
    PageMetadata metadata;
    QImage picture;
    [[nodiscard]] bool hasPicture() const { return !picture.isNull(); }
};

}  // namespace orvo::chat
