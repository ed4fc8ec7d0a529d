/*
 * Derives fixed colours from a seed text: hash() folds its UTF-8 bytes into 32 bits,
 * avatarColors() reduces that to a palette row and groupSenderAccentColor() to a hue. No state is
 * kept, so a change to the hash or to the palette's size or order gives people other colours.
 */
#include "app/features/chat/models/sender_colors.h"

#include <QByteArray>

#include <cstdlib>

namespace orvo {

namespace {

// Background and letter; every letter reads on its background at 4.5:1.
const QRgb kPalette[SenderColors::paletteSize][2] = {
    {0xFFE8D5C0, 0xFF755811}, {0xFFD4C5E8, 0xFF5F3CB2}, {0xFFFFF4C7, 0xFFAF5109}, {0xFFBBF7D0, 0xFF065F46},
    {0xFFDDD6FE, 0xFF5B21B6}, {0xFFFDE68A, 0xFF92400E}, {0xFFFECDD3, 0xFF9F1239}, {0xFFBFDBFE, 0xFF1E40AF},
    {0xFFE0E7FF, 0xFF3730A3}, {0xFFD1FAE5, 0xFF047857}, {0xFFFEF3C7, 0xFFAF5109}, {0xFFE0F2FE, 0xFF0369A1},
    {0xFFF3E8FF, 0xFF7C2D12}, {0xFFECFDF5, 0xFF14532D}, {0xFFFEF7CD, 0xFF365314}, {0xFFF1F5F9, 0xFF334155},
    {0xFFFFE4E6, 0xFFBE185D}, {0xFFEDE9FE, 0xFF7C3AED}, {0xFFDCFCE7, 0xFF166534}, {0xFFFEF9C3, 0xFF854D0E},
    {0xFFE7E5E4, 0xFF57534E}, {0xFFDCFDF7, 0xFF115E59}, {0xFFFDF4FF, 0xFFA21CAF}, {0xFFF0F9FF, 0xFF0E7490},
    {0xFFFEFCE8, 0xFF9A3412},
};

}  // namespace

std::int32_t SenderColors::hash(const QString& seed)
{
    std::uint32_t h = 2166136261u;
    for (const char byte : seed.toUtf8()) {
        // The unsigned cast keeps bytes from 0x80 up from sign-extending into the upper bits,
        // which would change the hash where char is signed.
        h ^= std::uint8_t(byte);
        h *= 16777619u;
    }
    return std::int32_t(h);
}

AvatarColorScheme SenderColors::avatarColors(const QString& seed)
{
    // Widened to 64 bits first, since the absolute value of the smallest 32-bit integer does not
    // fit in 32 bits.
    const std::int64_t h = hash(seed);
    const int index = int(std::llabs(h) % paletteSize);
    return {QColor::fromRgba(kPalette[index][0]), QColor::fromRgba(kPalette[index][1])};
}

QColor SenderColors::groupSenderAccentColor(const QString& seed, bool darkTheme)
{
    // Clears the sign bit instead of taking the absolute value: a hash of -1 gives 2147483647 %
    // 360 = hue 127, while its palette index is 1.
    const int hue = int((std::uint32_t(hash(seed)) & 0x7FFFFFFFu) % 360u);
    QColor hsl = QColor::fromHslF(float(hue) / 360.f, 0.62f, darkTheme ? 0.72f : 0.38f);
    return hsl.toRgb();
}

QString SenderColors::initialOf(const QString& username)
{
    if (username.isEmpty()) return QStringLiteral("?");
    // A character outside the 16-bit range takes two QChars; taking one would cut the pair in
    // half.
    const qsizetype length = username.at(0).isHighSurrogate() && username.size() > 1 ? 2 : 1;
    return username.left(length).toUpper();
}

}  // namespace orvo
