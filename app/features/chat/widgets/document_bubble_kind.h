// The document bubble's kind of file: label, icon and tile colour, each read
// from its own table by the MIME type and the display name (the label and the
// colour by what the name contains, the icon by how it ends). The bubble asks
// only `documentBubbleKind`, so one shared rule for documents can take its
// place. Pure.
#pragma once

#include <QColor>
#include <QString>

namespace orvo {

enum class DocumentIcon { image, video, audio, pdf, text, table, slides, archive, plainText, file };

struct DocumentBubbleKind {
    QString label;
    DocumentIcon icon = DocumentIcon::file;
    QColor color;  // invalid: the bubble's text colour at 70 %
};

[[nodiscard]] DocumentBubbleKind documentBubbleKind(const QString& displayName, const QString& mimeType);

}  // namespace orvo
