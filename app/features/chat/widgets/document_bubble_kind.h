// The document bubble's kind of file (label, icon, tile colour): the shared
// document kinds in their bubble variant. The icon is the icon font's glyph,
// with a painted stand-in for when the font cannot be loaded. Pure.
#pragma once

#include <QColor>
#include <QString>

namespace orvo {

enum class DocumentIcon { image, video, audio, pdf, text, table, slides, archive, plainText, file };

struct DocumentBubbleKind {
    QString label;
    DocumentIcon icon = DocumentIcon::file;  // the painted stand-in
    QColor color;  // invalid: the bubble's text colour at 70 %
    char16_t glyph = 0;  // Material Icons code point
};

[[nodiscard]] DocumentBubbleKind documentBubbleKind(const QString& displayName, const QString& mimeType);

}  // namespace orvo
