/*
 * Builds a flat button whose symbol follows the MIME type and whose text is the shortened name; no
 * click action is connected here.
 */
#include "app/features/contacts/widgets/attachment_chip.h"

#include "app/features/contacts/widgets/contact_formats.h"
#include "app/widgets/material_icons.h"

#include <QPushButton>

namespace orvo {

QPushButton* makeAttachmentChip(const QString& name, const QString& type, const QColor& tone, int iconSize, int maxLength,
                                int keep, QWidget* parent)
{
    // The prefix test is case-sensitive: "image/png" gets the picture symbol, "application/pdf" or
    // an empty type the other.
    const bool image = type.startsWith(QLatin1String("image/"));
    auto* chip = new QPushButton(MaterialIcons::icon(image ? 0xe3f4 : 0xe226, tone, iconSize),
                                 ContactFormats::chipName(name, maxLength, keep), parent);
    chip->setObjectName(QStringLiteral("attachmentChip"));
    chip->setFlat(true);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

}  // namespace orvo
