/*
 * Registers the interface font family from the data directory when the system lacks it, and builds
 * and resizes fonts. Resizing keeps the unit a font was set in, pixels or points, and never goes
 * below 1.
 */
#include "app/theme/app_fonts.h"

#include <algorithm>

#include <QDir>
#include <QFontDatabase>

namespace orvo {

bool AppFonts::ensureInter(const QString& dataDir)
{
    const QString family = QLatin1String(kFamily);
    if (QFontDatabase::families().contains(family)) return true;
    if (!dataDir.isEmpty()) {
        const QDir fonts(QDir(dataDir).filePath(QStringLiteral("fonts")));
        for (const QString& name : fonts.entryList({QStringLiteral("Inter*.otf"), QStringLiteral("Inter*.ttf")}))
            QFontDatabase::addApplicationFont(fonts.filePath(name));
    }
    // Asked again because single files may fail to load; the family's presence decides the result.
    return QFontDatabase::families().contains(family);
}

QFont AppFonts::uiFont(int pixelSize, int weight)
{
    QFont font(QString::fromLatin1(kFamily));
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// QFont reports -1 for the unit not in use, which picks the branch. 13 px at 1.25 gives 16.
QFont AppFonts::scaled(QFont font, qreal factor)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * factor));
    return font;
}

// Adding 2 points to 14 px gives 16.67, so 17; negative points shrink.
QFont AppFonts::grown(QFont font, qreal points)
{
    // A point is 4/3 of a pixel at the 96 dpi the pixel sizes are chosen for.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() + points * 4.0 / 3.0)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(std::max(1.0, font.pointSizeF() + points));
    return font;
}

}  // namespace orvo
