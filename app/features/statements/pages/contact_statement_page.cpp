/*
 * Reads one contact's documents, narrows and totals them by the current filter, and hands the
 * result to printing or PDF saving. The constructor builds the widgets, draws the loading state
 * and then starts two separate reads, one for documents and one for student names. A change of
 * documents or filter ends in refreshView(), which derives the filtered list and totals again from
 * invoices_ and filter_. Answers arrive through futures continued on the application object, so
 * each continuation checks a QPointer before it touches the page.
 */
#include "app/features/statements/pages/contact_statement_page.h"

#include "app/core/app_logger.h"
#include "app/widgets/document_list/orders_list_model.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/widgets/document_list/order_card_delegate.h"
#include "app/widgets/document_list/orders_list_view.h"
#include "app/features/statements/pages/date_range_selector_dialog.h"
#include "app/features/statements/pages/statement_text.h"
#include "app/features/statements/services/contact_statement_loader.h"
#include "app/features/statements/services/statement_service.h"
#include "app/services/printing/file_opener.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace orvo {

namespace {

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

}  // namespace

// Nothing is read here: both lambdas hold their own copies of the strings and start a read each
// time they are called.
ContactStatementSources ContactStatementSources::forContact(const QString& contactId, const QString& databasePath)
{
    return {[contactId, databasePath] { return ContactStatementLoader::loadDocuments(contactId, databasePath); },
            [databasePath] { return ContactStatementLoader::loadStudentNames(databasePath); }};
}

ContactStatementPage::ContactStatementPage(Contact contact, InvoiceTapCallback onInvoiceTap, BackCallback onBack,
                                           ContactStatementSources sources, QWidget* parent)
    : QWidget(parent), contact_(std::move(contact)), onInvoiceTap_(std::move(onInvoiceTap)),
      onBack_(std::move(onBack)), sources_(std::move(sources))
{
    setObjectName(QStringLiteral("contactStatementPage"));
    // Must come before the header is built, which picks the direction of its back arrow from the
    // layout direction.
    setLayoutDirection(statementScreensAreArabic() ? Qt::RightToLeft : Qt::LeftToRight);
    // Sources from the caller win. Without a loadInvoices the whole pair is replaced, so a
    // loadStudentNames passed alone is replaced too.
    if (!sources_.loadInvoices && contact_.id) sources_ = ContactStatementSources::forContact(*contact_.id);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // All four builders must run before refreshView(), which uses their widgets without null
    // checks.
    v->addWidget(buildEmbeddedHeader());
    v->addWidget(buildSummaryCard());
    v->addWidget(buildFilters());
    v->addWidget(buildBody(), 1);
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    // The key works only while the focus is on the page or inside it, leaving the rest of the
    // window's shortcuts alone.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &ContactStatementPage::loadInvoices);
    refreshView();
    loadInvoices();
    loadSubscriptionStudentNames();
}

ContactStatementPage::~ContactStatementPage() = default;

void ContactStatementPage::loadInvoices()
{
    if (!contact_.id || !sources_.loadInvoices) return;
    isLoading_ = true;
    // Each call takes a new number. With two quick loads numbered 1 and 2, answer 1 finds
    // loadGeneration_ at 2 and is dropped without a signal; isLoading_ stays true until answer 2
    // ends it.
    const int generation = ++loadGeneration_;
    refreshView();
    // Only the newest load is applied; a closed page drops the answer with its context.
    // The application is the context (a page may go first); the page is checked.
    const QPointer<ContactStatementPage> self(this);
    sources_.loadInvoices()
        .then(qApp,
              [self, generation](std::vector<Invoice> invoices) {
                  if (!self || generation != self->loadGeneration_) return;
                  // Works on the list in place, so it must run before the list is stored: filters,
                  // totals and cards all derive from invoices_.
                  StatementFigures::creditReturnsNoMoreThanOwed(invoices);
                  self->invoices_ = std::move(invoices);
                  self->isLoading_ = false;
                  self->refreshView();
                  // Sent after the refresh, so a listener reads the new list and totals.
                  emit self->invoicesLoaded();
              })
        .onFailed(qApp, [self, generation](const std::exception& error) {
            // Logged before the checks, so a failure of a dropped load is still recorded.
            // invoices_ is left alone: a failed reload shows the earlier documents again.
            AppLogger::e(QStringLiteral("Error loading the contact's statement"), error);
            if (!self || generation != self->loadGeneration_) return;
            self->isLoading_ = false;
            self->refreshView();
            emit self->invoicesLoaded();
        });
}

void ContactStatementPage::loadSubscriptionStudentNames()
{
    if (!sources_.loadStudentNames) return;
    const QPointer<ContactStatementPage> self(this);
    sources_.loadStudentNames()
        .then(qApp,
              [self](QHash<qint64, QString> names) {
                  if (!self) return;
                  self->studentNames_ = std::move(names);
                  // Names are looked up when the cards ask for their state, so a repaint is enough
                  // and the totals need no new calculation.
                  self->list_->viewport()->update();
              })
        .onFailed(qApp, [](const std::exception&) {});
}

void ContactStatementPage::calculateTotals()
{
    // The order matters: totals() needs both the filtered list and the credit note set. The
    // summary therefore covers only the documents the filter lets through.
    filtered_ = StatementFigures::filtered(invoices_, filter_);
    // The originals are among all the contact's documents, shown or not.
    purchaseCreditNotes_ = StatementFigures::purchaseCreditNotes(invoices_);
    totals_ = StatementFigures::totals(filtered_, purchaseCreditNotes_);
}

void ContactStatementPage::setShowUnpaidOnly(bool unpaidOnly)
{
    // Clicking the chip that is already selected ends here and does not reset the list.
    if (filter_.unpaidOnly == unpaidOnly) return;
    filter_.unpaidOnly = unpaidOnly;
    refreshView();
}

// A start of 1 March with no end clears both dates, so the filter holds two dates or none.
void ContactStatementPage::setDateRange(std::optional<QDate> start, std::optional<QDate> end)
{
    // A half range is no range.
    if (!start || !end) start = end = std::nullopt;
    filter_.startDate = start;
    filter_.endDate = end;
    refreshView();
}

void ContactStatementPage::clearDateRange()
{
    setDateRange(std::nullopt, std::nullopt);
}

void ContactStatementPage::showDateRangeSelector()
{
    const QPointer<ContactStatementPage> self(this);
    // open() returns at once and the choice arrives later through the callback, which checks the
    // page first. The dialog deletes itself when closed.
    auto* dialog = new DateRangeSelectorDialog(
        filter_.startDate, filter_.endDate,
        [self](std::optional<QDate> start, std::optional<QDate> end) {
            if (self) self->setDateRange(start, end);
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

// Copies what the last refreshView() calculated, so the printed or saved statement matches the
// filtered list on screen.
StatementRequest ContactStatementPage::statementRequest() const
{
    StatementRequest request;
    request.contact = contact_;
    request.documents = filtered_;
    request.startDate = filter_.startDate;
    request.endDate = filter_.endDate;
    request.unpaidOnly = filter_.unpaidOnly;
    request.totals = totals_;
    request.purchaseCreditNotes = purchaseCreditNotes_;
    return request;
}

void ContactStatementPage::printStatement()
{
    const QPointer<ContactStatementPage> self(this);
    StatementService::generateAndPrintStatement(statementRequest())
        .then(qApp,
              [self](bool) {
                  if (self) emit self->statementFinished({});
              })
        .onFailed(qApp, [self](const std::exception& error) {
            if (!self) return;
            EnhancedSnackBar::showError(self, QStringLiteral("Error generating statement: ") + errorText(error));
            emit self->statementFinished(errorText(error));
        });
}

void ContactStatementPage::saveStatementAsPdf(const QString& documentsFolder)
{
    const QPointer<ContactStatementPage> self(this);
    StatementService::saveStatementAsPdf(statementRequest(), documentsFolder)
        .then(qApp,
              [self](const SavedStatement& saved) {
                  if (!self) return;
                  // Copied out because the snack bar's button can be pressed long after `saved` is
                  // gone.
                  const QString path = saved.path;
                  EnhancedSnackBar::showSuccess(
                      self, statementText("Statement saved successfully", "تم حفظ الكشف بنجاح"),
                      QStringLiteral("Show in Folder"), [path] {
                          if (!FileOpener::showInFolder(path)) {
                              AppLogger::w(QStringLiteral("Failed to open folder: ") + path);
                          }
                      });
                  emit self->statementFinished({});
              })
        .onFailed(qApp, [self](const std::exception& error) {
            if (!self) return;
            EnhancedSnackBar::showError(self, QStringLiteral("Error saving statement: ") + errorText(error));
            emit self->statementFinished(errorText(error));
        });
}

bool ContactStatementPage::eventFilter(QObject* watched, QEvent* event)
{
    // Pulling down at the top of the list reads the documents again.
    if (list_ && watched == list_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QScrollBar* bar = list_->verticalScrollBar();
        // A positive delta is a turn upwards. With the bar at its minimum, +120 reloads and -120
        // just scrolls; a list too short to scroll is always at its minimum. The isLoading_ test
        // keeps a burst of wheel steps from starting a load each.
        if (wheel->angleDelta().y() > 0 && bar->value() == bar->minimum() && !isLoading_) loadInvoices();
    }
    // The wheel event is not consumed, so the list still handles it.
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvo

#include "moc_contact_statement_page.cpp"
