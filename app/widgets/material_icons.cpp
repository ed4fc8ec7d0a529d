#include "app/widgets/material_icons.h"

#include "app/theme/app_theme.h"
#include "app/widgets/text_look.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <memory>

namespace orvo {

namespace {

// Never destroyed: when the X server goes, the toolkit ends the process from
// inside the event loop, and a font torn down by the exit handlers then reached
// the font engine's per-thread data already gone (a crash instead of an exit).
QRawFont& glyphs()
{
    static QRawFont* const font = new QRawFont;
    return *font;
}

// The font file mapped rather than read: only the pages of the glyphs drawn
// become resident (reading it held 340 KB from the login page on). The map
// lives as long as the process, as the font reads from it.
QRawFont mappedIconFont(const QString& path, int pixelSize)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly) || file->size() <= 0) return {};
    uchar* data = file->map(0, file->size());
    if (!data) return {};
    QRawFont font(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(file->size())), pixelSize);
    if (!font.isValid()) return {};
    // Never unmapped, not even by static destruction: the font outlives it
    // (held here, so no leak is reported).
    static QFile* kept = nullptr;
    if (!kept) kept = file.get();
    (void)file.release();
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
        glyphs() = mappedIconFont(path, 24);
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

namespace {

// A glyph drawn in one of the theme's text roles, in that role's colour of
// the theme current when it is painted: a theme applied while the program
// runs reaches every icon made from the theme without the icon being made
// again. Disabled, it is dimmed as the style dims an icon.
class ThemedGlyphEngine : public QIconEngine {
public:
    ThemedGlyphEngine(char16_t codePoint, int role, int size) : codePoint_(codePoint), role_(role), size_(size) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = drawn(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override { return drawn(size, mode, state); }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pm = drawn(size * scale, mode, state);
        pm.setDevicePixelRatio(scale);
        return pm;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min({size.width(), size.height(), size_});
        return {side, side};
    }
    [[nodiscard]] QIconEngine* clone() const override { return new ThemedGlyphEngine(codePoint_, role_, size_); }
    [[nodiscard]] QString key() const override { return QStringLiteral("orvoThemedGlyph"); }

private:
    QPixmap drawn(const QSize& size, QIcon::Mode mode, QIcon::State)
    {
        // Drawn at the size shown: the glyph made at its own size and painted
        // with a scale below one came out as its corner in a smaller button.
        const int side = std::max(1, std::min(size.width(), size.height()));
        QPixmap pm = MaterialIcons::pixmap(codePoint_, TextLook::inkOf(role_, AppTheme::current()), side, 1.0);
        if (mode == QIcon::Disabled && qApp) {
            QStyleOption option;
            pm = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pm, &option);
        }
        return pm;
    }

    char16_t codePoint_;
    int role_;
    int size_;
};

}  // namespace

QIcon MaterialIcons::spacedIcon(char16_t codePoint, const QColor& color, int size, int gap)
{
    QIcon spaced;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap box(QSize(size + gap, size) * ratio);
        box.setDevicePixelRatio(ratio);
        box.fill(Qt::transparent);
        QPainter painter(&box);
        painter.drawPixmap(QPointF(gap / 2.0, 0), pixmap(codePoint, color, size, ratio));
        painter.end();
        spaced.addPixmap(box);
    }
    return spaced;
}

QIcon MaterialIcons::icon(char16_t codePoint, const QColor& color, int size)
{
    // A theme's text colour: the icon follows the theme (see ThemedGlyphEngine).
    if (const int role = TextLook::inkRoleOf(color, AppTheme::current()); role >= 0 && ensureLoaded()) {
        static QHash<quint64, QIcon> themed;
        const quint64 key = (quint64(codePoint) << 48) ^ (quint64(quint16(size)) << 32) ^ quint64(role);
        auto it = themed.find(key);
        if (it == themed.end()) it = themed.insert(key, QIcon(new ThemedGlyphEngine(codePoint, role, size)));
        return *it;
    }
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
