// Shared empty spacers; each call makes a new fixed-size box. Stateless.
#pragma once

class QWidget;

namespace orvo {

class UISpacing {
public:
    [[nodiscard]] static QWidget* horizontalSpaceSmall(QWidget* parent = nullptr);  // 8 wide
    [[nodiscard]] static QWidget* horizontalSpaceLarge(QWidget* parent = nullptr);  // 32 wide
    [[nodiscard]] static QWidget* verticalSpaceMedium(QWidget* parent = nullptr);   // 16 high
    [[nodiscard]] static QWidget* verticalSpaceLarge(QWidget* parent = nullptr);    // 32 high
};

}  // namespace orvo
