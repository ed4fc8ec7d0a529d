#include "app/theme/app_fonts.h"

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

}  // namespace orvo
