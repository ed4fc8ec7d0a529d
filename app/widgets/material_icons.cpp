#include "app/widgets/material_icons.h"

#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QRawFont>

namespace orvo {

namespace {

QRawFont& glyphs()
{
    static QRawFont font;
    return font;
}

}  // namespace

bool MaterialIcons::ensureLoaded(const QString& dataDir)
{
    if (glyphs().isValid()) return true;
    QStringList candidates{
        QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf")};
    if (!dataDir.isEmpty()) candidates << QDir(dataDir).filePath(QStringLiteral("fonts/MaterialIcons-Regular.ttf"));
    for (const QString& path : candidates) {
        if (!QFile::exists(path)) continue;
        glyphs() = QRawFont(path, 24);
        if (glyphs().isValid()) return true;
    }
    return false;
}

QPixmap MaterialIcons::pixmap(char16_t codePoint, const QColor& color, int size, qreal devicePixelRatio)
{
    // Rows paint their icons on every repaint: each one is drawn once.
    static QHash<QString, QPixmap> drawn;
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(int(codePoint)).arg(color.rgba()).arg(size).arg(devicePixelRatio);
    if (const auto it = drawn.constFind(key); it != drawn.cend()) return *it;
    QPixmap pm = drawPixmap(codePoint, color, size, devicePixelRatio);
    if (ensureLoaded()) drawn.insert(key, pm);
    return pm;
}

QPixmap MaterialIcons::drawPixmap(char16_t codePoint, const QColor& color, int size, qreal devicePixelRatio)
{
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    if (!ensureLoaded()) return pm;
    QRawFont font = glyphs();
    font.setPixelSize(size);
    const QList<quint32> indexes = font.glyphIndexesForString(QString(QChar(codePoint)));
    if (indexes.isEmpty() || indexes.front() == 0) return pm;
    // The icon is designed on the em square: centre that, as text would be.
    const qreal advance = font.advancesForGlyphIndexes(indexes).value(0).x();
    const qreal height = font.ascent() + font.descent();
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({indexes.front()});
    run.setPositions({QPointF((size - advance) / 2, (size - height) / 2 + font.ascent())});
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color);
    painter.drawGlyphRun(QPointF(0, 0), run);
    return pm;
}

const QPixmap& MaterialIcons::cachedPixmap(char16_t codePoint, const QColor& color, int size)
{
    static QHash<QString, QPixmap> cache;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(int(codePoint)).arg(color.rgba()).arg(size).arg(ratio);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.insert(key, pixmap(codePoint, color, size, ratio));
    return *it;
}

QIcon MaterialIcons::icon(char16_t codePoint, const QColor& color, int size)
{
    // Pages ask again on every redraw: each glyph, colour and size is drawn once.
    static QHash<quint64, QIcon> cache;
    const quint64 key = (quint64(codePoint) << 48) ^ (quint64(quint16(size)) << 32) ^ quint64(color.rgba());
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    QIcon icon;
    icon.addPixmap(pixmap(codePoint, color, size, 1.0));
    icon.addPixmap(pixmap(codePoint, color, size, 2.0));
    // An icon drawn before the font loaded is not kept.
    if (ensureLoaded()) cache.insert(key, icon);
    return icon;
}

}  // namespace orvo
