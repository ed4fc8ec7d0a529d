#include "app/features/restaurant/pages/till_tables_link.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/tables/sales_tables.h"
#include "app/features/pos/services/invoice_editing.h"
#include "app/features/pos/widgets/table_selector.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/models/invoice.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <memory>

namespace orvo {

QHash<QString, int> TillTablesLink::openTabCounts(const std::vector<CartTab>& tabs)
{
    QHash<QString, int> counts;
    for (const CartTab& tab : tabs) {
        if (tab && tab->selectedTableId) ++counts[*tab->selectedTableId];
    }
    return counts;
}

QHash<QString, int> TillTablesLink::storedTabCounts(AppDatabase& db)
{
    QHash<QString, int> counts;
    try {
        for (const db::DraftCartSession& row : db.draftCartSessions().select()) {
            const QJsonValue table = QJsonDocument::fromJson(row.sessionData.toUtf8()).object().value(QStringLiteral("selectedTableId"));
            if (table.isString() && !table.toString().isEmpty()) ++counts[table.toString()];
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reading the stored cart tabs"), error);
    }
    return counts;
}

void TillTablesLink::attach(TillPage& till, std::function<void()> openTables)
{
    till.tables().setManageHandler(std::move(openTables));
}

void TillTablesLink::openOrder(TillPage& till, const QString& tableId, const Invoice& invoice)
{
    QPointer<TillPage> page(&till);
    auto load = [page, tableId, invoice] {
        if (!page) return;
        (void)InvoiceEditing::openForEditing(page->tabs(), invoice, page->catalogue().products(), tableId);
        page->tables().updateChip();
        page->refresh();
    };
    if (till.isLoaded()) return load();
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(&till, &TillPage::loaded, &till, [once, load] {
        QObject::disconnect(*once);
        load();
    });
}

}  // namespace orvo
