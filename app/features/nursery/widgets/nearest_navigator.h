#pragma once

class QWidget;

namespace orvo {

class Navigator;

// The navigator holding `from` (itself or its nearest ancestor that is one), or none.
[[nodiscard]] Navigator* nearestNavigator(QWidget* from);

}  // namespace orvo
