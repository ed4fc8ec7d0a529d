#include "app/widgets/material_icons.h"

#include <QDir>
#include <QFontDatabase>
#include <QPainter>

namespace orvo {

bool MaterialIcons::ensureLoaded()
{
    const QString family = QLatin1String(kFamily);
    if (QFontDatabase::families().contains(family)) return true;
    for (const QString& path : {QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/"
                                               "MaterialIcons-Regular.ttf")})
        QFontDatabase::addApplicationFont(path);
    return QFontDatabase::families().contains(family);
}

QFont MaterialIcons::font(int pixelSize)
{
    QFont f(QString::fromLatin1(kFamily));
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QPixmap MaterialIcons::pixmap(char16_t codePoint, const QColor& color, int size, qreal devicePixelRatio)
{
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    painter.setFont(font(size));
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar(codePoint)));
    return pm;
}

QIcon MaterialIcons::icon(char16_t codePoint, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(codePoint, color, size, 1.0));
    icon.addPixmap(pixmap(codePoint, color, size, 2.0));
    return icon;
}

}  // namespace orvo
