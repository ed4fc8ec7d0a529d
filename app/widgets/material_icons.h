// Icons from the Material Icons font (fonts-material-design-icons-iconfont),
// drawn into pixmaps of any colour and size straight from the TrueType file
// (the same family also comes as WOFF2, which costs a decompression when a
// family lookup happens to pick it). UI thread.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace orvo {

class MaterialIcons {
public:
    static constexpr char kFamily[] = "Material Icons";

    // Code points of the icons in use.
    static constexpr char16_t checkCircle = 0xe86c;
    static constexpr char16_t error = 0xe000;
    static constexpr char16_t errorOutline = 0xe001;
    static constexpr char16_t warning = 0xe002;
    static constexpr char16_t info = 0xe88e;
    static constexpr char16_t close = 0xe5cd;
    static constexpr char16_t wifi = 0xe63e;
    static constexpr char16_t wifiOff = 0xe648;
    static constexpr char16_t person = 0xe7fd;
    static constexpr char16_t lock = 0xe897;
    static constexpr char16_t visibility = 0xe8f4;
    static constexpr char16_t visibilityOff = 0xe8f5;
    static constexpr char16_t upgrade = 0xf0fb;
    static constexpr char16_t systemUpdate = 0xe62a;
    static constexpr char16_t menu = 0xe5d2;
    static constexpr char16_t verticalSplit = 0xe949;
    static constexpr char16_t horizontalSplit = 0xe947;
    static constexpr char16_t helpOutline = 0xe8fd;
    static constexpr char16_t checkCircleOutline = 0xe92d;

    // Loads the glyphs (the system's file, else data/fonts); true when usable.
    static bool ensureLoaded(const QString& dataDir = {});
    // Drawn once per glyph, colour, size and ratio, then kept. UI thread only.
    [[nodiscard]] static QPixmap pixmap(char16_t codePoint, const QColor& color, int size, qreal devicePixelRatio = 1.0);
    [[nodiscard]] static QIcon icon(char16_t codePoint, const QColor& color, int size = 24);
    // The glyph centred in a box `gap` wider: Qt sets a tool button's label
    // 2 px from its icon's box, which a glyph fills, so "+Add" read as one
    // word. Stands apart from the label in either direction.
    static constexpr int kSpacedGap = 8;
    [[nodiscard]] static QIcon spacedIcon(char16_t codePoint, const QColor& color, int size, int gap = kSpacedGap);
    // The pixmap at the screen's pixel ratio, drawn once and kept, for views
    // that paint icons every frame. UI thread only.
    [[nodiscard]] static const QPixmap& cachedPixmap(char16_t codePoint, const QColor& color, int size);

private:
    [[nodiscard]] static QPixmap drawPixmap(char16_t codePoint, const QColor& color, int size, qreal devicePixelRatio);
};

}  // namespace orvo
