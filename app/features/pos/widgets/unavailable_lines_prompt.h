// Asks the cashier what to do with cart lines whose product was archived or
// removed since they were added: remove them, or sell them as custom lines
// (name and price kept, no stock moved). Non-blocking; UI thread.
#pragma once

#include "app/features/pos/models/cart_item.h"

#include <QtGlobal>

#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

namespace orvo {

// How many of the lines the prompt names; the rest are counted.
inline constexpr qsizetype kUnavailableLinesNamed = 8;

enum class UnavailableLinesChoice { remove, sellAsCustom };

// Opens the prompt over `parent`; `done` hears the choice, or nullopt when
// the cashier backs out (the cart stays as it was).
QMessageBox* showUnavailableLinesPrompt(QWidget* parent, const CartLines& lines,
                                        std::function<void(std::optional<UnavailableLinesChoice>)> done);

}  // namespace orvo
