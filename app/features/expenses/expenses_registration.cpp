#include "app/features/expenses/expenses_registration.h"

#include "app/features/expenses/pages/expenses_page.h"
#include "app/features/expenses/widgets/expense_creation_dialog.h"
#include "app/pages/page_registry.h"
#include "app/widgets/navigator.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPointer>

namespace orvo {

namespace {

// The expense form as a full page: the same form the expenses page opens as
// a dialog, held in the page stack; saving or cancelling leaves it.
QWidget* makeAddExpense(AppDatabase& db)
{
    // Centred at the dialog's width: stretched over a wide window its fields
    // ran to twice the length of anything typed in them.
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* form = new ExpenseCreationDialog(db, QDateTime::currentDateTime(), std::nullopt, holder);
    form->setWindowFlags(Qt::Widget);
    form->setMaximumWidth(500);
    row->addStretch(1);
    row->addWidget(form, 100);
    row->addStretch(1);
    QPointer<ExpenseCreationDialog> page(form);
    QObject::connect(form, &QDialog::finished, form, [page](int) {
        for (QWidget* w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget())
            if (auto* navigator = qobject_cast<Navigator*>(w)) {
                navigator->pop();
                return;
            }
    });
    return holder;
}

}  // namespace

void registerExpensesPages(const ExpensesPorts& ports)
{
    const auto database = ports.database;
    // Made when the page is first shown, after sign-in; it loads its lists itself.
    PageRegistry::registerLogicalPage(pageKeys::expenses, LogicalPage{[database](HomeController&) -> QWidget* {
        return new ExpensesPage(database());
    }});
    PageRegistry::registerPage(routes::addExpense, [database](const QVariantMap&) { return makeAddExpense(database()); });
}

}  // namespace orvo
