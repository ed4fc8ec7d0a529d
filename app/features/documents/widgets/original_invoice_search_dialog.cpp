/*
 * Lets the user find a document and start a return against it. The constructor builds the widgets
 * and starts a background load; its answer lands in showLoaded, which fills the full list and the
 * statuses, filters by whatever is typed by then and rebuilds the rows. Later typing repeats only
 * the filter and rebuild. Choosing a row, or the optional button, runs a replaceable runner, and
 * its result becomes this dialog's own. Row numbers index the filtered list, whose pointers reach
 * into the full one, so the full list must not change while they are in use.
 */
#include "app/features/documents/widgets/original_invoice_search_dialog.h"

#include "app/widgets/till_text.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/documents/widgets/invoice_search_row_delegate.h"
#include "app/features/documents/widgets/return_dialog_look.h"
#include "app/features/documents/widgets/return_refund_dialog.h"
#include "app/l10n/locale_service.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "base/workers/worker_pool.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <exception>

namespace orvo {
namespace {

// One text in both languages, found by its key. The strings are UTF-8.
struct SearchDialogText {
    const char* key;
    const char* english;
    const char* arabic;
};

constexpr SearchDialogText kSearchDialogTexts[] = {
    {"title", "Search Original Invoice", "البحث عن الفاتورة الأصلية"},
    {"hint", "Search by invoice ID or customer name...", "البحث برقم الفاتورة أو اسم العميل..."},
    {"empty", "No invoices found", "لم يتم العثور على فواتير"},
    {"unreferenced", "Continue without original invoice", "المتابعة بدون فاتورة أصلية"},
};

// Indexes into the stacked body. They must match the order in which the constructor adds the
// pages.
enum SearchBodyPage { kLoadingPage = 0, kEmptyPage = 1, kListPage = 2 };

}  // namespace

// Keeps a reference to the database, which must outlive the dialog. Loading starts last, once the
// body it switches is there; the answer comes through the event loop, so it cannot arrive before
// the constructor has returned.
OriginalInvoiceSearchDialog::OriginalInvoiceSearchDialog(AppDatabase& db, bool allowUnreferencedReturns,
                                                         std::optional<QString> posSessionId,
                                                         UnreferencedReturnDialog::CustomerPicker customerPicker,
                                                         QWidget* parent)
    : QDialog(parent),
      db_(db),
      allowUnreferenced_(allowUnreferencedReturns),
      posSessionId_(std::move(posSessionId)),
      customerPicker_(std::move(customerPicker))
{
    arabic_ = programIsArabic();
    setLayoutDirection(LocaleService::instance().layoutDirection());
    setWindowTitle(text("title"));
    setMaximumSize(600, 500);
    resize(600, 500);
    // The default runner. It notes the new document's id only when the child dialog is accepted. A
    // runner set from outside replaces this one whole, so createdReturnId() then stays empty.
    returnRunner_ = [this](QWidget* owner, const Invoice& original) {
        ReturnRefundDialog dialog(db_, original, posSessionId_, owner);
        if (dialog.exec() != QDialog::Accepted) return false;
        createdReturnId_ = dialog.createdReturnId();
        return true;
    };
    unreferencedRunner_ = [this](QWidget* owner) {
        UnreferencedReturnDialog dialog(db_, posSessionId_, customerPicker_, owner);
        if (dialog.exec() != QDialog::Accepted) return false;
        createdReturnId_ = dialog.createdReturnId();
        return true;
    };
    const AppColors& colors = appColors();
    const ThemeData& theme = AppTheme::current();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* header = new QHBoxLayout;
    header->addWidget(ReturnDialogLook::iconLabel(0xe8b6 /* search */, theme.scheme.primary, 24, this));
    auto* title = new QLabel(text("title"), this);
    QFont font = title->font();
    font.setPointSize(16);
    font.setBold(true);
    title->setFont(font);
    header->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, palette().color(QPalette::WindowText), 20));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    layout->addLayout(header);

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(text("hint"));
    search_->addAction(MaterialIcons::icon(0xe8b6, colors.textSecondary, 18), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, &OriginalInvoiceSearchDialog::setSearchText);
    // Return takes the chosen row, else the first found: a number typed or scanned picks its document.
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        // currentRow() is -1 with nothing chosen, and max() turns that into the first row. On an
        // empty result selectInvoice ignores row 0.
        if (!loading_) selectInvoice(std::max(0, list_->currentRow()));
    });
    layout->addWidget(search_);
    search_->setFocus();

    body_ = new QStackedWidget(this);
    auto* progress = new QProgressBar(body_);
    // An equal minimum and maximum make the bar a busy indicator, as the load reports no progress.
    progress->setRange(0, 0);
    progress->setMaximumWidth(200);
    auto* loadingPage = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
    // Page 0; the empty label follows as 1 and the list as 2, as SearchBodyPage has them.
    body_->addWidget(loadingPage);
    auto* empty = new QLabel(text("empty"), body_);
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
    body_->addWidget(empty);
    list_ = new QListWidget(body_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setItemDelegate(new InvoiceSearchRowDelegate(list_));
    // The view may measure one row and use that height for all, which holds because the delegate's
    // height comes from the font alone.
    list_->setUniformItemSizes(true);
    // Without tracking, the view hears of mouse moves only while a button is held, and the
    // delegate's hover fill would not follow the pointer.
    list_->setMouseTracking(true);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { selectInvoice(list_->row(item)); });
    body_->addWidget(list_);
    layout->addWidget(body_, 1);

    if (allowUnreferenced_) {
        layout->addWidget(ReturnDialogLook::divider(QStringLiteral("unreferencedDivider"), this));
        const QColor warning = readableTone(colors.warningDark, palette().color(QPalette::Window));
        auto* button = new QPushButton(MaterialIcons::icon(0xe8b0, warning, 20), text("unreferenced"), this);
        // Outlined on the dialog itself, never on the program-wide filled button.
        button->setProperty("variant", QStringLiteral("outlined"));
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 8px;"
                                             " padding: 10px; background: transparent; }")
                                  .arg(warning.name()));
        // Return in the search field picks a document; it never opens a return without one.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, &OriginalInvoiceSearchDialog::openUnreferencedReturn);
        layout->addWidget(button);
        unreferencedButton_ = button;
    }
    startLoading();
}

// An unknown key comes back as its own text, so a missing entry shows on screen instead of leaving
// a blank.
QString OriginalInvoiceSearchDialog::text(const char* key) const
{
    for (const SearchDialogText& t : kSearchDialogTexts) {
        if (std::strcmp(t.key, key) == 0) return QString::fromUtf8(arabic_ ? t.arabic : t.english);
    }
    return QString::fromLatin1(key);
}

void OriginalInvoiceSearchDialog::startLoading()
{
    body_->setCurrentIndex(kLoadingPage);
    // Only the path goes to the worker. The UI thread's connection stays on its own thread, and
    // the job needs nothing from the dialog, which may close before it ends.
    const QString path = db_.connection().path();
    auto* watcher = new QFutureWatcher<ReturnCandidates>(this);  // dies with the dialog: a late answer is dropped
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        ReturnCandidates candidates;
        try {
            // Moves the result out instead of copying it, and rethrows here what the worker threw.
            // After a failure the candidates stay empty, but showLoaded still runs, so the loading
            // page does not stay up.
            candidates = watcher->future().takeResult();
        } catch (const std::exception& e) {
            // Not shown: the empty list says there is nothing to return against.
            AppLogger::e(QStringLiteral("Loading documents for a return failed"), e);
        }
        showLoaded(std::move(candidates));
    });
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), [path] {
        const auto db = AppDatabase::open(path);
        ReturnCandidates candidates = ReturnSearchService::loadCandidates(*db);
        db->connection().close();
        return candidates;
    }));
}

// Ends the loading state. The signal goes out last, when the filtered list and the rows are ready
// to be read.
void OriginalInvoiceSearchDialog::showLoaded(ReturnCandidates candidates)
{
    // The old pointers go before the vector they point into is replaced.
    filtered_.clear();
    all_ = std::move(candidates.invoices);
    statuses_ = std::move(candidates.statuses);
    loading_ = false;
    // Takes what was typed while loading, which setSearchText left unfiltered.
    filtered_ = ReturnSearchService::filter(all_, search_->text());
    rebuildList();
    AppLogger::i(QStringLiteral("Return search loaded %1 documents").arg(all_.size()));
    emit loaded();
}

// An id without an entry counts as not returned.
InvoiceReturnStatus OriginalInvoiceSearchDialog::returnStatus(qint64 id) const
{
    return statuses_.value(id, InvoiceReturnStatus::none);
}

// Serves both typing and calls from code. A new value goes into the field first, whose signal
// calls this again with equal text, so the filter runs once. While loading, the text just stays in
// the field for showLoaded.
void OriginalInvoiceSearchDialog::setSearchText(const QString& value)
{
    if (search_->text() != value) {
        search_->setText(value);  // comes back here through textChanged
        return;
    }
    if (loading_) return;
    filtered_ = ReturnSearchService::filter(all_, value);
    rebuildList();
}

// An invalid date gives "0/0/0", since QDate then answers 0 for each part.
QString OriginalInvoiceSearchDialog::formatDate(const QDateTime& date)
{
    const QDate d = date.date();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

// Gives four texts in a fixed order, with an empty badge when nothing was returned, or an empty
// list for a row out of range. rebuildList reads them by position, so a new text belongs at the
// end.
QStringList OriginalInvoiceSearchDialog::rowTexts(int row) const
{
    if (row < 0 || row >= static_cast<int>(filtered_.size())) return {};
    const Invoice& invoice = *filtered_[static_cast<std::size_t>(row)];
    QString badge;
    const InvoiceReturnStatus status = returnStatus(invoice.id.value_or(0));
    if (status == InvoiceReturnStatus::fullyReturned) badge = tillText("Returned", "مُرجع");
    if (status == InvoiceReturnStatus::partiallyReturned) badge = tillText("Partially Returned", "مُرجع جزئياً");
    // Both values go in with one arg() call, so a customer name that contains "%1" is not taken
    // for a placeholder.
    return {QStringLiteral("#%1 - %2").arg(invoice.number(), invoice.customer.name), badge,
            orderTypeLabel(invoice.orderType) + QStringLiteral(" \u00B7 ") + formatDate(invoice.date),
            invoice.historicalMainCurrency + QLatin1Char(' ') + ReturnDialogLook::money(invoice.total)};
}

void OriginalInvoiceSearchDialog::rebuildList()
{
    // Tens of thousands of rows: inserted at once and filled while the model
    // is quiet, so the view lays them out once instead of once per row.
    list_->clear();
    const int rows = static_cast<int>(filtered_.size());
    QAbstractItemModel* model = list_->model();
    // Done before the signals are blocked: the view has to hear of the new rows, only not of each
    // value set in them.
    model->insertRows(0, rows);
    {
        // Held for this block alone, so the model speaks again before the repaint below.
        const QSignalBlocker quiet(model);
        for (int row = 0; row < rows; ++row) {
            const QStringList texts = rowTexts(row);
            QListWidgetItem* item = list_->item(row);
            item->setData(InvoiceSearchRowDelegate::titleRole, texts.at(0));
            item->setData(InvoiceSearchRowDelegate::badgeRole, texts.at(1));
            item->setData(InvoiceSearchRowDelegate::subtitleRole, texts.at(2));
            item->setData(InvoiceSearchRowDelegate::amountRole, texts.at(3));
            item->setData(InvoiceSearchRowDelegate::fullyReturnedRole,
                          returnStatus(filtered_[static_cast<std::size_t>(row)]->id.value_or(0))
                              == InvoiceReturnStatus::fullyReturned);
            item->setData(InvoiceSearchRowDelegate::colorRole,
                          orderTypeColor(filtered_[static_cast<std::size_t>(row)]->orderType));
        }
    }
    // The blocked model announced no changed data, so the repaint is asked for by hand.
    list_->viewport()->update();
    body_->setCurrentIndex(filtered_.empty() ? kEmptyPage : kListPage);
}

// Runs the return for a listed row and closes this dialog with the outcome. Cancelling the child
// closes the search as well, as rejected, and does not lead back to the list.
void OriginalInvoiceSearchDialog::selectInvoice(int row)
{
    if (row < 0 || row >= static_cast<int>(filtered_.size())) return;
    // A copy, so the document stays valid for the runner even if this dialog and its lists are
    // destroyed while the child is open.
    const Invoice original = *filtered_[static_cast<std::size_t>(row)];
    QPointer<OriginalInvoiceSearchDialog> self(this);
    const bool created = returnRunner_(this, original);
    // The child runs its own event loop, in which this dialog may be deleted. No member may be
    // touched before this check.
    if (!self) return;
    done(created ? QDialog::Accepted : QDialog::Rejected);
}

// Ends like selectInvoice, with the same check after the child closes, but hands over no original.
void OriginalInvoiceSearchDialog::openUnreferencedReturn()
{
    QPointer<OriginalInvoiceSearchDialog> self(this);
    const bool created = unreferencedRunner_(this);
    if (!self) return;
    done(created ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace orvo

#include "moc_original_invoice_search_dialog.cpp"
