// The application palette every theme carries besides its colour scheme: 57
// named colours for the roles screens share (texts, states, accents, badges).
// Plain value type; the three theme palettes are constants.
#pragma once

#include <QColor>

#include <array>

// field, light, ocean blue, dark (ARGB)
#define ORVO_APP_COLORS(X)                                                    \
    X(textSecondary, 0xFF757575, 0xFF546E7A, 0xFFB0B0B0)                      \
    X(textHint, 0xFF9E9E9E, 0xFF78909C, 0xFF808080)                           \
    X(textDisabled, 0xFFBDBDBD, 0xFFB0BEC5, 0xFF606060)                       \
    X(surfaceVariant, 0xFFFAFAFA, 0xFFECEFF1, 0xFF1E1E1E)                     \
    X(surfaceContainer, 0xFFF5F5F5, 0xFFF5F7F9, 0xFF2D2D2D)                   \
    X(shadow, 0x0D000000, 0x0D004D40, 0x1AFFFFFF)                             \
    X(divider, 0xFFEEEEEE, 0xFFCFD8DC, 0xFF3D3D3D)                            \
    X(border, 0xFFE0E0E0, 0xFFB0BEC5, 0xFF4D4D4D)                             \
    X(iconMuted, 0xFFBDBDBD, 0xFF90A4AE, 0xFF606060)                          \
    X(successLight, 0xFF66BB6A, 0xFF66BB6A, 0xFF66BB6A)                       \
    X(success, 0xFF4CAF50, 0xFF4CAF50, 0xFF4CAF50)                            \
    X(successBackground, 0x1A4CAF50, 0x1A4CAF50, 0x1A4CAF50)                  \
    X(successBorder, 0xFFA5D6A7, 0xFFA5D6A7, 0xFF2E7D32)                      \
    X(warningDark, 0xFFF57C00, 0xFFFFB300, 0xFFFFB74D)                        \
    X(warning, 0xFFFF9800, 0xFFFFC107, 0xFFFF9800)                            \
    X(warningBackground, 0x1AFF9800, 0x1AFFC107, 0x1AFF9800)                  \
    X(warningBorder, 0x4DFF9800, 0x4DFFC107, 0x4DFF9800)                      \
    X(warningLight, 0xFFFFB74D, 0xFFFFCA28, 0xFFFFB74D)                       \
    X(warningSoft, 0xFFFFCC80, 0xFFFFD54F, 0xFFF57C00)                        \
    X(error, 0xFFD32F2F, 0xFFE53935, 0xFFEF5350)                              \
    X(errorDark, 0xFFC62828, 0xFFD32F2F, 0xFFF44336)                          \
    X(errorLight, 0xFFE57373, 0xFFEF5350, 0xFFE57373)                         \
    X(errorAccent, 0xFFE53935, 0xFFE53935, 0xFFE53935)                        \
    X(errorBorder, 0xFFFFCDD2, 0xFFFFCDD2, 0xFF8D2828)                        \
    X(errorBackground, 0xFFFFEBEE, 0xFFFFEBEE, 0xFF4A1F1F)                    \
    X(info, 0xFF1976D2, 0xFF0277BD, 0xFF64B5F6)                               \
    X(infoMedium, 0xFF1E88E5, 0xFF0288D1, 0xFF42A5F5)                         \
    X(infoLight, 0xFF2196F3, 0xFF03A9F4, 0xFF2196F3)                          \
    X(infoBackground, 0x1A2196F3, 0x1A03A9F4, 0x1A2196F3)                     \
    X(infoBorder, 0x4D2196F3, 0x4D03A9F4, 0x4D2196F3)                         \
    X(infoSoft, 0xFF90CAF9, 0xFF81D4FA, 0xFF1565C0)                           \
    X(infoPale, 0xFFBBDEFB, 0xFFB3E5FC, 0xFF0D47A1)                           \
    X(neutral, 0xFF9E9E9E, 0xFF78909C, 0xFF808080)                            \
    X(neutralDark, 0xFF757575, 0xFF546E7A, 0xFFB0B0B0)                        \
    X(neutralLight, 0xFFBDBDBD, 0xFFB0BEC5, 0xFF606060)                       \
    X(outline, 0xFFD0D7DE, 0xFF90A4AE, 0xFF5D6D7E)                            \
    X(outlineVariant, 0xFFE9ECEF, 0xFFCFD8DC, 0xFF2D2D2D)                     \
    X(textStrong, 0xFF424242, 0xFF455A64, 0xFFBDBDBD)                         \
    X(accentGreen, 0xFF4CAF50, 0xFF26A69A, 0xFF66BB6A)                        \
    X(accentOrange, 0xFFFF9800, 0xFFFFB300, 0xFFFFB74D)                       \
    X(accentPurple, 0xFF9C27B0, 0xFF7E57C2, 0xFFBA68C8)                       \
    X(accentIndigo, 0xFF3F51B5, 0xFF5C6BC0, 0xFF7986CB)                       \
    X(purple, 0xFF9C27B0, 0xFF7E57C2, 0xFFBA68C8)                             \
    X(indigo, 0xFF3F51B5, 0xFF5C6BC0, 0xFF7986CB)                             \
    X(indigoBackground, 0x1A3F51B5, 0x1A5C6BC0, 0x1A7986CB)                   \
    X(teal, 0xFF009688, 0xFF00897B, 0xFF26A69A)                               \
    X(amber, 0xFFFFC107, 0xFFFFD54F, 0xFFFFD54F)                              \
    X(badgeViolet, 0xFF8B5CF6, 0xFF8B5CF6, 0xFF8B5CF6)                        \
    X(badgeVioletBackground, 0xFFEDE9FE, 0xFFEDE9FE, 0xFFEDE9FE)              \
    X(badgeGreen, 0xFF10B981, 0xFF10B981, 0xFF10B981)                         \
    X(badgeGreenBackground, 0xFFD1FAE5, 0xFFD1FAE5, 0xFFD1FAE5)              \
    X(badgeAmber, 0xFFF59E0B, 0xFFF59E0B, 0xFFF59E0B)                         \
    X(badgeAmberBackground, 0xFFFEF3C7, 0xFFFEF3C7, 0xFFFEF3C7)              \
    X(badgeRed, 0xFFEF4444, 0xFFEF4444, 0xFFEF4444)                           \
    X(badgeRedBackground, 0xFFFEE2E2, 0xFFFEE2E2, 0xFFFEE2E2)                \
    X(badgeBlue, 0xFF3B82F6, 0xFF3B82F6, 0xFF3B82F6)                          \
    X(badgeBlueBackground, 0xFFDBEAFE, 0xFFDBEAFE, 0xFFDBEAFE)

namespace orvo {

// One row of ORVO_APP_COLORS makes a member here, its value in each palette and its entry in both
// lists, so a colour is added in the table alone, with kFieldCount raised to match. The count
// sizes the lists: 58 rows with a count of 57 do not compile, while 56 rows would leave the last
// entries null, and lerp() would then go through a null member pointer. A default-constructed
// AppColors holds invalid QColors until a palette function fills it.
struct AppColors {
// Uses the name and drops the three values, so the divider row becomes `QColor divider;` and its
// colours wait for the palette functions.
#define ORVO_APP_COLOR_FIELD(name, light, ocean, dark) QColor name;
    // The order of the rows becomes the order of the members, and with it the order fields() and
    // fieldNames() share.
    ORVO_APP_COLORS(ORVO_APP_COLOR_FIELD)
#undef ORVO_APP_COLOR_FIELD

    static constexpr int kFieldCount = 57;

    // Takes the first value of each row and builds a new object at each call. Shadow, 0x0D000000,
    // is black at alpha 13 of 255, about 5%.
    [[nodiscard]] static AppColors light();
    // Takes the second value of each row. Some rows, such as success, repeat the light value
    // because a row must always give all three.
    [[nodiscard]] static AppColors oceanBlue();
    // Takes the third value of each row. Shadow is white here, 0x1AFFFFFF at alpha 26 of 255,
    // about 10%, so code painting with it must not count on a dark colour.
    [[nodiscard]] static AppColors dark();

    // Every field interpolated channel by channel at t (kept within 0..255);
    // another kind of extension (nullptr) gives this palette unchanged.
    [[nodiscard]] AppColors lerp(const AppColors* other, double t) const;

    // The fields in declaration order, for code that walks all of them.
    [[nodiscard]] static const std::array<QColor AppColors::*, kFieldCount>& fields();
    // Entry i names the member at entry i of fields(), as both come from the same rows: 0 is
    // textSecondary, 5 is shadow, 56 is badgeBlueBackground. The texts are the identifiers
    // themselves, so renaming a row changes what callers read here.
    [[nodiscard]] static const std::array<const char*, kFieldCount>& fieldNames();

    // Compares member by member, alpha included, so palettes differ as soon as one row does; !=
    // follows from it. Between two of the theme palettes, lerp() at t = 0 equals the first and at
    // t = 1 the second, since whole channel values survive the rounding.
    friend bool operator==(const AppColors&, const AppColors&) = default;
};

}  // namespace orvo
