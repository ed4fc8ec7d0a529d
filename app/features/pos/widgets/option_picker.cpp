/*
 * Keeps one replaceable picker function for the whole program; install() sets it and open()
 * forwards to it.
 */
#include "app/features/pos/widgets/option_picker.h"

#include <utility>

namespace orvo {

namespace {

OptionPicker::Open& installedPicker()
{
    static OptionPicker::Open picker;
    return picker;
}

}  // namespace

void OptionPicker::install(Open open)
{
    installedPicker() = std::move(open);
}

bool OptionPicker::open(QWidget* context, const Product& product, Done done)
{
    const Open& picker = installedPicker();
    // With no picker installed this gives false and leaves `done` uncalled.
    return picker && picker(context, product, std::move(done));
}

}  // namespace orvo
