// What the till needs from the rest of the program, handed in when the page
// is made: its settings and switches (read again at each checkout and
// redraw, so a change in the settings takes effect without a restart), the
// product details page, the return dialogs and the embedded tables view. The
// composition binds each to the program's implementation; a test may hand
// fakes. A port left empty means the till does not offer what it serves.
// UI thread.
#pragma once

#include "app/features/pos/models/option_pick.h"
#include "app/models/product.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace orvo {

// The business's server as the till tells it: whether it answers, and when
// that or a sync run's end may have changed what the till says about it.
struct TillServerState {
    // False once the server was asked and did not answer.
    std::function<bool()> answers;
    // Calls `changed` on the UI thread, for as long as `context` lives,
    // whenever `answers` may have changed.
    std::function<void(QObject* context, std::function<void()> changed)> watchAnswers;
    // Calls `ended` on the UI thread after each sync run, for as long as `context` lives.
    std::function<void(QObject* context, std::function<void()> ended)> watchSyncRuns;
};

// The till's switches and settings, as the business has set them.
struct TillSettings {
    // The "kitchen_display" module: till and sales orders wait on the board.
    bool kitchenDisplayEnabled = false;
    // The restaurant's "Require table for dine-in".
    bool requireTableForDineIn = false;
    // The POS settings "Enable POS returns" and "Allow unreferenced returns".
    bool enablePosReturns = false;
    bool allowUnreferencedReturns = false;
    // The "ecommerce" module: the cart offers delivery orders.
    bool deliveryOrdersEnabled = false;
    // The "tables_management" module, as read when the till is made: the tab bar's table chip.
    bool tablesEnabled = false;
    // The "preparation_printer" module: a stored POS or sales order prints its preparation tickets.
    bool preparationTicketsEnabled = false;

    bool operator==(const TillSettings&) const = default;
};

// What the till hands the embedded tables view it shows beside (or instead of) the grid.
struct TillTablesViewInputs {
    bool expanded = false;
    std::function<void()> onClose;
    std::function<void()> onToggleExpand;
    // "Add items" on a table's open order: the till binds the table and loads the order.
    std::function<void(const QString& tableId, qint64 invoiceId)> onAddItems;
};

struct TillPagePorts {
    std::function<TillSettings()> readSettings;
    // Opens the product's details page (the grid's long press and edit button).
    std::function<void(QWidget* from, const Product& product)> openProductDetails;
    // Opens the return search; `done(true)` once a return or credit note was stored.
    std::function<void(QWidget* parent, bool allowUnreferenced, const std::optional<QString>& posSessionId,
                       std::function<void(bool stored)> done)>
        openReturn;
    // Makes the restaurant tables view the till embeds.
    std::function<QWidget*(const TillTablesViewInputs& inputs, QWidget* parent)> makeTablesView;
    // A scanned barcode the file does not hold (a new device whose first sync
    // has not pulled it yet): asks the business's server for the product and
    // stores it here; `done(true)` on the UI thread once it is stored.
    std::function<void(const QString& barcode, std::function<void(bool stored)> done)> fetchScannedProduct;
    // Asks which options of a product to add (the product attributes); empty,
    // or false for a product without options, adds products as they are.
    OpenOptionPicker pickOptions;
    // The offline marker's server; left empty, the till says nothing about the server.
    TillServerState server;
};

}  // namespace orvo
