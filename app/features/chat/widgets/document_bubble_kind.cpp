/*
 * Turns a file's name and MIME type into what its bubble shows: DocumentKinds chooses label,
 * colour and glyph, and the painted icon is derived from that same glyph, so the two pictures
 * cannot disagree.
 */
#include "app/features/chat/widgets/document_bubble_kind.h"

#include "app/features/chat/models/document_kinds.h"

namespace orvo {

namespace {

DocumentIcon iconFor(char16_t codePoint)
{
    switch (codePoint) {
    case DocumentKinds::iconImage: return DocumentIcon::image;
    case DocumentKinds::iconVideoFile: return DocumentIcon::video;
    case DocumentKinds::iconAudioFile: return DocumentIcon::audio;
    case DocumentKinds::iconPdf: return DocumentIcon::pdf;
    case DocumentKinds::iconDescription: return DocumentIcon::text;
    case DocumentKinds::iconTableChart: return DocumentIcon::table;
    case DocumentKinds::iconSlideshow: return DocumentIcon::slides;
    case DocumentKinds::iconArchive: return DocumentIcon::archive;
    case DocumentKinds::iconTextFields: return DocumentIcon::plainText;
    // A glyph without a case above still gets a picture, the plain file.
    default: return DocumentIcon::file;
    }
}

}  // namespace

DocumentBubbleKind documentBubbleKind(const QString& displayName, const QString& mimeType)
{
    using V = DocumentKinds::Variant;
    const char16_t glyph = DocumentKinds::icon(displayName, mimeType);
    return {DocumentKinds::label(displayName, mimeType, V::bubble), iconFor(glyph),
            DocumentKinds::color(displayName, mimeType, V::bubble).value_or(QColor()), glyph};
}

}  // namespace orvo
