#include "app/startup/till_quotation_editing.h"

#include "app/core/app_logger.h"
#include "app/features/pos/pos_registration.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/invoice_editing.h"
#include "app/features/pos/services/till_catalogue.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/models/invoice.h"
#include "app/pages/home_controller.h"
#include "app/pages/pos_home_page.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QApplication>
#include <QPointer>

#include <memory>

namespace orvo {

namespace {

// The main window's frame, or none.
POSHomePage* mainFrame()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* frame = qobject_cast<POSHomePage*>(top);
        if (!frame) frame = top->findChild<POSHomePage*>();
        if (frame && frame->controller()) return frame;
    }
    return nullptr;
}

void loadInto(TillPage& till, const Invoice& quotation)
{
    CartTabs& tabs = till.tabs();
    if (!tabs.active() || tabs.active()->holdsSomething()) tabs.createNewSession();
    const QString message = InvoiceEditing::loadIntoActiveTab(tabs, quotation, till.catalogue().products());
    till.refresh();
    emit till.cartChanged();
    if (!message.isEmpty()) EnhancedSnackBar::showInfo(&till, message);
}

}  // namespace

void editQuotationInTill(const Invoice& quotation)
{
    POSHomePage* frame = mainFrame();
    if (!frame) {
        AppLogger::w(QStringLiteral("A quotation cannot be edited without the main window"));
        return;
    }
    frame->controller()->navigate(QStringLiteral("pos"), HomeController::Source::rail);
    TillPage* till = currentTill();
    if (!till) {
        AppLogger::w(QStringLiteral("A quotation cannot be edited: the till is not shown"));
        return;
    }
    if (till->isLoaded()) return loadInto(*till, quotation);
    QPointer<TillPage> page(till);
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(till, &TillPage::loaded, till, [once, page, quotation] {
        QObject::disconnect(*once);
        if (page) loadInto(*page, quotation);
    });
}

}  // namespace orvo
