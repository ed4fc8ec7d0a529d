// The tables screen's panel actions, their notices and the dialogs it opens
// (the table's sheet, payment, the order's page, add and edit).
#include "app/features/restaurant/pages/tables_management_content.h"

#include "app/data/app_database.h"
#include "app/features/restaurant/pages/table_dialogs.h"
#include "app/features/restaurant/pages/tables_screen_buttons.h"
#include "app/features/restaurant/services/tables_texts.h"
#include "app/models/invoice.h"
#include "app/pages/page_registry.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/partial_payment_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

using tables_text::pick;
using Action = TableDetailPanel::Action;
using namespace tables_look;

// The panel reports the chosen action back through the callback, so runAction does the work and
// the panel itself writes nothing here.
void TablesManagementContent::showTableDetailPanel(const db::RestaurantTable& table)
{
    auto* panel = new TableDetailPanel(controller_->panelData(table), [this](Action a) { runAction(a); },
                                       QDateTime::currentDateTimeUtc(), this);
    // Closing the panel deletes it, and the QPointer in panel_ then turns null, which is why the
    // other methods test it before use.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel_ = panel;
    panel->open();
}

// Visibility is tested as well as the pointer because a panel just closed lives on, hidden, until
// the event loop deletes it. After closeSheet the notice therefore goes to this widget.
void TablesManagementContent::report(const TableActionResult& result)
{
    using Kind = TableActionResult::Kind;
    // While the table's sheet stays open the notice shows on it: on the window
    // behind, the sheet covered it.
    QWidget* on = panel_ && panel_->isVisible() ? static_cast<QWidget*>(panel_) : this;
    switch (result.kind) {
    case Kind::success: EnhancedSnackBar::showSuccessOnceDurable(on, db_.connection().whenDurable(), result.message); break;
    case Kind::info: EnhancedSnackBar::showInfo(on, result.message); break;
    case Kind::warning: EnhancedSnackBar::showWarning(on, result.message); break;
    case Kind::error: EnhancedSnackBar::showError(on, result.message); break;
    // A result of this kind shows nothing, so callers can pass on every result without checking it
    // first.
    case Kind::none: break;
    }
}

void TablesManagementContent::runAction(Action action)
{
    if (!panel_) return;
    // The data is copied because the branches below go on using it after the sheet has been
    // closed.
    const TablePanelData data = panel_->data();
    // A table without an order leaves this empty, and add items, bill and view order then return
    // with the sheet still open.
    const std::optional<qint64> invoice = data.order ? std::optional<qint64>(data.order->invoiceId) : std::nullopt;
    auto closeSheet = [this] {
        if (panel_) panel_->close();
    };
    switch (action) {
    case Action::toggleReserved:
    case Action::clear: {
        const TableActionResult result =
            action == Action::clear ? controller_->clearTable(data) : controller_->toggleReserved(data);
        // A failed write keeps the sheet, so the user sees it did not happen.
        if (result.done) closeSheet();
        // The report comes after closing so that report() picks the right surface: this widget
        // when the change was done, the sheet when it was not.
        report(result);
        return;
    }
    // Merging leaves the sheet open whatever the result, so its notice appears on the sheet.
    case Action::merge: report(controller_->merge(data)); return;
    case Action::transfer: {
        if (!data.order) return;
        const TableActionResult check = controller_->checkTransfer(data);
        // Here the kind none means the transfer may go ahead; any other kind carries the notice
        // that explains the stop, and no dialog is opened.
        if (check.kind != TableActionResult::Kind::none) return report(check);
        const auto candidates = controller_->transferCandidates(data.table.id);
        TransferTableDialog dialog(candidates, controller_->transferLabels(candidates), this);
        // Cancelling the choice returns with the sheet still open and nothing changed.
        if (dialog.exec() != QDialog::Accepted) return;
        const TableActionResult result = controller_->transfer(data, dialog.chosenTableId());
        if (result.done) closeSheet();
        report(result);
        return;
    }
    case Action::addItems:
        if (!invoice) return;
        closeSheet();
        // A host that sets onAddItems takes over completely and gets only the ids. Otherwise the
        // order is loaded here, because openInTill needs the whole invoice.
        if (options_.onAddItems) {
            options_.onAddItems(data.table.id, *invoice);
        } else {
            TableActionResult failure;
            const auto order = controller_->loadInvoice(*invoice, failure);
            if (!order) {
                // The sheet is already closed at this point, so a failed load is reported on the
                // screen itself.
                report(failure);
            } else if (options_.openInTill) {
                options_.openInTill(data.table.id, *order);
            }
        }
        return;
    case Action::bill:
        if (!invoice) return;
        closeSheet();
        bill(*invoice);
        return;
    case Action::viewOrder:
        if (!invoice) return;
        closeSheet();
        viewOrder(*invoice);
        return;
    }
}

void TablesManagementContent::bill(qint64 invoiceId)
{
    TableActionResult failure;
    const auto invoice = controller_->loadInvoice(invoiceId, failure);
    if (!invoice) return report(failure);
    QPointer<TablesManagementContent> self(this);
    // Payments are recorded from inside this callback while the dialog runs, each against the
    // invoice as it was loaded before the dialog opened.
    PartialPaymentDialog dialog(*invoice, [self, invoice](double amount, const QString& method,
                                                          const std::optional<QString>&) {
        if (self) self->report(self->controller_->addPayment(*invoice, method, amount));
    }, this);
    dialog.exec();
    // The reload does not depend on how the dialog ended: a payment may have been written by the
    // callback even if the dialog was then dismissed.
    if (self) controller_->load();
}

void TablesManagementContent::viewOrder(qint64 invoiceId)
{
    TableActionResult failure;
    const auto invoice = controller_->loadInvoice(invoiceId, failure);
    // The loaded invoice serves only as a check that the order can be read; the page below is
    // opened by id. A failed load ends in a notice instead of a page.
    if (!invoice) return report(failure);
    // The documents feature's page, through its route, over the whole window
    // with the way back above it: a window of its own went behind the main
    // window and had no way to close it.
    QWidget* page = PageRegistry::open(routes::invoiceDetails, routes::InvoiceDetailsArgs{invoiceId});
    if (!page) return;
    auto* host = new QDialog(window());
    host->setObjectName(QStringLiteral("tableOrderDetails"));
    // The dialog is shown with open(), which returns at once, so it must live on the heap and
    // delete itself when it closes.
    host->setAttribute(Qt::WA_DeleteOnClose);
    host->setWindowTitle(page->windowTitle());
    // It covers the window and carries its own way back: no frame of its own.
    host->setWindowFlag(Qt::FramelessWindowHint);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 0);
    auto* back = toolButton(host, QString(), pick("Back", "رجوع"), "back");
    back->setObjectName(QStringLiteral("tableOrderDetailsBack"));
    setGlyph(back, layoutDirection() == Qt::RightToLeft ? kBackRtlGlyph : kBackGlyph, 22);
    connect(back, &QToolButton::clicked, host, &QDialog::accept);
    bar->addWidget(back);
    bar->addStretch(1);
    column->addLayout(bar);
    // Reparenting gives the dialog ownership of the page, so both are freed together.
    page->setParent(host);
    column->addWidget(page, 1);
    QPointer<TablesManagementContent> self(this);
    // The back button, Escape and a window close all end in finished, so the tables reload in each
    // case. Passing this as the context makes Qt drop the connection if the screen is destroyed
    // first.
    connect(host, &QDialog::finished, this, [self] {
        if (self) self->controller_->load();
    });
    host->open();
    // Set once shown: showing fits a new window and its guessed frame inside
    // the screen, which left the window's lower edge and end uncovered.
    host->setGeometry(window()->geometry());
}

void TablesManagementContent::showAddFloorDialog()
{
    TableNameDialog dialog(pick("Add floor", "إضافة طابق"), QStringLiteral("e.g. Ground floor"), false, this);
    if (dialog.exec() == QDialog::Accepted) report(controller_->addFloor(dialog.name()));
}

void TablesManagementContent::showAddSectionDialog(const QString& floorId)
{
    TableNameDialog dialog(pick("Add section", "إضافة قسم"), QStringLiteral("e.g. Terrace, Main hall"), false, this);
    if (dialog.exec() == QDialog::Accepted) report(controller_->addSection(floorId, dialog.name()));
}

void TablesManagementContent::showAddTableDialog(const QString& sectionId)
{
    // The flag is true here and false for floors and sections; this is the one of the three that
    // also reads a capacity from the dialog.
    TableNameDialog dialog(pick("Add table", "إضافة طاولة"), QStringLiteral("e.g. T1, Table 5"), true, this);
    if (dialog.exec() == QDialog::Accepted) {
        report(controller_->addTable(sectionId, dialog.name(), dialog.capacity()));
    }
}

void TablesManagementContent::showEditTableDialog(const db::RestaurantTable& table)
{
    EditTableDialog dialog(table, controller_->enableReservations(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The table as it was goes along with the new values, and the position is passed as the
    // dialog's text, so turning it into coordinates is left to editTable.
    report(controller_->editTable(table, dialog.name(), dialog.capacity(), dialog.shape(), dialog.xText(),
                                  dialog.yText(), dialog.status()));
}

}  // namespace orvo
