// The document bubble's kind of file (label, painted icon, tile colour): the
// shared document kinds in their bubble variant, with the icon as the
// painter's own. Pure.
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
