// What another feature's screen hands the floors and tables view it shows
// inside itself (the restaurant settings), and the maker of that view: the
// view is the restaurant's page, so the other feature reaches it through this
// port, bound in the composition root. UI thread.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace orvo {

class AppDatabase;
class RestaurantTableSettingsService;
struct Invoice;

struct EmbeddedTablesViewInputs {
    // The view's own close button.
    std::function<void()> onClose;
    // "Add items" on a table's order: the till takes it; empty: the button does nothing.
    std::function<void(const QString& tableId, const Invoice& invoice)> openInTill;
};

// Makes the view over `db` and the installation's table options `settings`
// (which outlive it), a child of `parent`.
using MakeEmbeddedTablesView = QWidget*(AppDatabase& db, const RestaurantTableSettingsService& settings,
                                        const EmbeddedTablesViewInputs& inputs, QWidget* parent);

}  // namespace orvo
