// The colours people get in the chat: the palette of the coloured initial
// and the accent of a sender's name in group chats, both picked by a stable
// 32-bit hash of the user id (FNV-1a over UTF-8). Pure.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

namespace orvo {

struct AvatarColorScheme {
    QColor background;
    QColor foreground;
};

class SenderColors {
public:
    static constexpr int paletteSize = 25;

    [[nodiscard]] static std::int32_t hash(const QString& seed);
    [[nodiscard]] static AvatarColorScheme avatarColors(const QString& seed);
    // Hue from the hash, saturation 0.62, lightness 0.72 on dark, 0.38 on light.
    [[nodiscard]] static QColor groupSenderAccentColor(const QString& seed, bool darkTheme);
    // The fallback initial: the first character in upper case, "?" for none.
    [[nodiscard]] static QString initialOf(const QString& username);
};

}  // namespace orvo
