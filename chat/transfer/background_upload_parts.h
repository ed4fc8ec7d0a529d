// What the pieces of BackgroundUploadManager share.
#pragma once

#include <QString>
#include <QStringList>

namespace orvo::chat::upload_parts {

// The message kinds whose file goes up before the row.
inline const QStringList kMediaTypes = {QStringLiteral("voice"), QStringLiteral("image"), QStringLiteral("video"),
                                        QStringLiteral("document"), QStringLiteral("sticker")};

}  // namespace orvo::chat::upload_parts
