#include "app/features/shared_contacts/widgets/note_chips.h"

#include "app/features/shared_contacts/widgets/contact_formats.h"
#include "app/widgets/material_icons.h"

#include <QPushButton>

namespace orvo {

QPushButton* makeFlatChip(const QIcon& icon, const QString& text, const QString& objectName, QWidget* parent)
{
    auto* chip = new QPushButton(icon, text, parent);
    chip->setObjectName(objectName);
    chip->setFlat(true);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

QPushButton* makeAttachmentChip(const QString& name, const QString& type, const QColor& tone, int iconSize, int maxLength,
                                int keep, QWidget* parent)
{
    const bool image = type.startsWith(QLatin1String("image/"));
    QString shown = ContactFormats::chipName(name, maxLength, keep);
    // A cut Latin name ends in its own direction's mark: on the Arabic page
    // its "..." took the page's direction and stood before the name.
    if (shown != name && !name.isRightToLeft()) shown += QChar(0x200E);
    return makeFlatChip(MaterialIcons::icon(image ? 0xe3f4 : 0xe226, tone, iconSize), shown, QStringLiteral("attachmentChip"),
                        parent);
}

}  // namespace orvo
