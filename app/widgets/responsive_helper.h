// Decides between the desktop and the narrow layout from the width of the
// window of a widget (logical pixels). Stateless.
#pragma once

#include <QSize>

#include <optional>

class QWidget;

namespace orvo {

struct BoxConstraints {
    QSize minimum{0, 0};
    // Unbounded in both directions when unset.
    std::optional<QSize> maximum;
};

class ResponsiveHelper {
public:
    static constexpr int kDesktopWidth = 600;
    static constexpr int kWideWidth = 900;

    [[nodiscard]] static bool isDesktop(const QWidget* context);
    // Windows, macOS or Linux: always so for this program.
    [[nodiscard]] static bool isDesktopPlatform(const QWidget* context);
    [[nodiscard]] static bool shouldShowDesktopLayout(const QWidget* context);
    [[nodiscard]] static BoxConstraints getDialogConstraints(const QWidget* context);

    // The same rules for a given window width.
    [[nodiscard]] static bool shouldShowDesktopLayoutForWidth(int width);
    [[nodiscard]] static BoxConstraints dialogConstraintsForWidth(int width);

    [[nodiscard]] static int windowWidth(const QWidget* context);
};

}  // namespace orvo
