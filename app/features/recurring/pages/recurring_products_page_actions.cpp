// The Services page's actions: renew, deactivate and reactivate, subscribe,
// the price plans dialog and the product page for a card or a new service.
#include "app/features/recurring/pages/recurring_products_page.h"

#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/core/feature_row_store.h"
#include "app/features/recurring/services/subscription_alert_service.h"
#include "app/features/recurring/services/subscription_service.h"
#include "app/features/recurring/pages/recurring_products_page_parts.h"
#include "app/features/recurring/widgets/price_plans_dialog.h"
#include "app/features/recurring/widgets/recurring_product_grid.h"
#include "app/features/recurring/widgets/subscribe_dialog.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/product_image_cache.h"
#include "base/workers/worker_pool.h"

#include <QFutureWatcher>
#include <QMessageBox>
#include <QtConcurrent/QtConcurrentRun>
#include <QPushButton>
#include <QStackedWidget>

namespace orvo {

// Runs on the calling thread: marks the id busy, redraws, bills through the service, then reloads.
// An exception takes the mark back and ends without a reload; after success the mark is still set
// when loadData starts.
void RecurringProductsPage::renewSubscription(qint64 id)
{
    const SubscriptionWithDetails* found = entry(id);
    // A second press while the first runs or before the page shows its
    // outcome would bill twice.
    if (!found || busy_.contains(id)) return;
    // Set before the redraw, so that isBusy(id) already answers true for whatever is drawn from
    // here on.
    busy_.insert(id);
    // Copied by value because `found` is a borrowed pointer, while the message needs both names
    // after the service call.
    const QString customer = found->customer.name;
    const QString product = found->product.name;
    redrawSubscriptions();
    qint64 invoiceId = 0;
    try {
        invoiceId = SubscriptionService(db_).renewSubscription(id);
    } catch (const std::exception& error) {
        // Without this, each later press on the same subscription would stop at the busy check
        // above and a failed renewal could not be tried again.
        busy_.remove(id);
        redrawSubscriptions();
        EnhancedSnackBar::showError(this, QStringLiteral("Error: ") + QString::fromUtf8(error.what()),
                                    EnhancedSnackBar::Duration(5000));
        return;
    }
    // The number fills %1 first; the two names then fill %2 and %3 in a single pass, so a customer
    // called "A%3" is printed as it is and does not swallow the product name.
    EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(),
                                             QStringLiteral("✓ Subscription Renewed\nCreated POS invoice #%1 for %2\nProduct: %3")
                                                 .arg(invoiceId)
                                                 .arg(customer, product),
                                             {}, {}, EnhancedSnackBar::Duration(5000));
    // The load ends later, when the page may be gone; the guarded pointer turns null then and the
    // callback does nothing.
    QPointer<RecurringProductsPage> self(this);
    loadData([self] {
        if (!self) return;
        // Runs once the new lists are set, so a listener that reads data() finds the state after
        // the renewal. The function may be empty, and calling an empty std::function throws.
        if (self->onDataChanged_) self->onDataChanged_();
        SubscriptionAlertService::clearCache();
    });
}

// The loaded state picks the direction: an inactive subscription goes straight to finishToggle, an
// active one waits for the dialog's answer. Nothing is marked busy while the question is open,
// which is why finishToggle checks again.
void RecurringProductsPage::toggleSubscriptionActive(qint64 id)
{
    const SubscriptionWithDetails* found = entry(id);
    if (!found || busy_.contains(id)) return;
    if (!found->subscription.isActive) {
        finishToggle(id, false);
        return;
    }
    const bool en = english();
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("deactivateDialog"));
    // open() below returns at once, so the box must live on the heap and delete itself when it
    // closes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(en ? QStringLiteral("Deactivate Subscription") : QStringLiteral("إلغاء تنشيط الاشتراك"));
    box->setText(en ? QStringLiteral("Are you sure you want to deactivate this subscription? The customer will no "
                                     "longer be billed for this service.")
                    : QStringLiteral("هل أنت متأكد من إلغاء تنشيط هذا الاشتراك؟ لن يتم إصدار فواتير للعميل مقابل هذه "
                                     "الخدمة بعد الآن."));
    auto* cancel = box->addButton(en ? QStringLiteral("Cancel") : QStringLiteral("إلغاء"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* confirm = box->addButton(en ? QStringLiteral("Deactivate") : QStringLiteral("إلغاء التنشيط"),
                                   QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setStyleSheet(QStringLiteral("color:%1;").arg(AppTheme::current().colors.error.name()));
    QPointer<RecurringProductsPage> self(this);
    // Only the confirm button leads on; any other answer changes nothing. The id is captured and
    // not `found`, since a load may replace the page's data while the dialog is open.
    connect(box, &QMessageBox::buttonClicked, this, [self, id, confirm](QAbstractButton* button) {
        if (self && button == confirm) self->finishToggle(id, true);
    });
    box->open();
}

// The shared last step of both directions. The busy check is repeated because time may have passed
// between the press and the dialog's answer; the service call runs at most once for each mark.
void RecurringProductsPage::finishToggle(qint64 id, bool deactivate)
{
    if (busy_.contains(id)) return;
    busy_.insert(id);
    const bool en = english();
    try {
        if (deactivate)
            SubscriptionService(db_).cancelSubscription(id);
        else
            SubscriptionService(db_).reactivateSubscription(id);
    } catch (const std::exception&) {
        // Taken back so the subscription can be switched again. No redraw is needed, as none was
        // made after the mark was set.
        busy_.remove(id);
        EnhancedSnackBar::showError(this, en ? QStringLiteral("Error") : QStringLiteral("خطأ"));
        return;
    }
    QPointer<RecurringProductsPage> self(this);
    // `deactivate` and `en` are captured by value, so the message tells of this press in the
    // language it was made in. It is shown after the lists are set and is dropped together with
    // the callback when a newer load takes over.
    loadData([self, deactivate, en] {
        if (!self) return;
        const QString message = deactivate ? (en ? QStringLiteral("Subscription deactivated")
                                                 : QStringLiteral("تم إلغاء تنشيط الاشتراك"))
                                           : (en ? QStringLiteral("Subscription reactivated")
                                                 : QStringLiteral("تم إعادة تنشيط الاشتراك"));
        EnhancedSnackBar::showSuccessOnceDurable(self.data(), self->db_.connection().whenDurable(), message);
    });
}

// Works in three steps: settle the nursery switch, copy the active products, then read the
// contacts on a worker. openSubscribeDialog goes on from there on the UI thread with all three
// results.
void RecurringProductsPage::showSubscribeDialog()
{
    bool nurseryOn = false;
    // A probe that was set wins outright, and the database is not asked.
    if (nurseryProbe_) {
        nurseryOn = nurseryProbe_();
    } else {
        // The school module's stored switch, off when it was never set or cannot be read.
        try {
            const auto row = FeatureRowStore::read(db_, switches::nursery.name());
            nurseryOn = row && row->isEnabled;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error reading the nursery switch"), error);
        }
    }
    AppLogger::i(QStringLiteral("Nursery feature enabled: ") + (nurseryOn ? QStringLiteral("true") : QStringLiteral("false")));
    // Taken from the full catalogue and not from filteredProducts(), so the grid's search and
    // status filter do not narrow the choice. With two active products and one inactive, the
    // dialog gets two.
    std::vector<Product> products;
    for (const Product& p : data_.recurringProducts)
        if (p.isActive) products.push_back(p);
    // Checked before the contacts are read, so an empty catalogue costs no background work.
    if (products.empty()) {
        EnhancedSnackBar::showWarning(this, recurring_page::inLanguage(english(),
                                                                       "No recurring products available. Please "
                                                                       "create a recurring product first.",
                                                                       "لا توجد منتجات متكررة. أنشئ منتجاً متكرراً "
                                                                       "أولاً."));
        return;
    }
    // Tens of thousands of contacts take longer than the UI thread may wait.
    auto* watcher = new QFutureWatcher<std::vector<Contact>>(this);
    // Connected before setFuture so that a quick finish is not missed. The raw `this` holds
    // because the page is both the watcher's parent and the connection's context: once it is
    // destroyed, the lambda is no longer called.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, nurseryOn, products = std::move(products)] {
        // Deferred, because the watcher is still emitting the signal that runs this lambda.
        watcher->deleteLater();
        try {
            // result() throws again here what the worker threw, so this catch also covers a failed
            // open or read; then no dialog appears. `products` is const inside the lambda and is
            // therefore copied into the call.
            openSubscribeDialog(watcher->result(), products, nurseryOn);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading contacts"), error);
        }
    });
    // The worker gets a copy of the path and nothing of the page, so it may outlive the page. It
    // opens its own connection, as db_ belongs to the UI thread.
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), [path = db_.connection().path()] {
        const auto db = AppDatabase::open(path);
        auto contacts = DataService(*db).contacts().loadContacts();
        db->connection().close();
        return contacts;
    }));
}

// Takes both lists by value and moves them into the dialog, so tens of thousands of contacts are
// not copied a second time.
void RecurringProductsPage::openSubscribeDialog(std::vector<Contact> customers, std::vector<Product> products,
                                                bool nurseryOn)
{
    if (customers.empty()) {
        EnhancedSnackBar::showWarning(this, recurring_page::inLanguage(english(),
                                                                       "No customers available. Please create a "
                                                                       "customer first.",
                                                                       "لا يوجد عملاء. أنشئ عميلاً أولاً."));
        return;
    }
    auto* dialog = new SubscribeDialog(db_, std::move(customers), std::move(products), plans_, nurseryOn, english(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<SubscribeDialog> guard(dialog);
    // The choice is read while the dialog still exists, and tested first, so accepting without a
    // choice creates nothing.
    connect(dialog, &QDialog::accepted, this, [this, guard] {
        if (guard && guard->choice()) createSubscription(*guard->choice());
    });
    dialog->open();
}

QString RecurringProductsPage::latinRun(const QString& text) const
{
    // On an Arabic page a Latin line's leading number would run to its far end
    // ("month - $30.00 1"): marks at both ends keep it one left-to-right run.
    if (english()) return text;
    // U+200E, the left-to-right mark, has no width but counts as a character: "1 month - $30.00"
    // grows from 16 to 18. Use the result for display only, not for comparing or storing.
    const QChar ltr(0x200E);
    return ltr + text + ltr;
}

// `choice` comes from the dialog by reference, so it is used within this call only and the
// reload's callback captures nothing of it. A failure leaves the lists as they are and starts no
// reload.
void RecurringProductsPage::createSubscription(const SubscribeChoice& choice)
{
    qint64 id = 0;
    try {
        id = SubscriptionService(db_).createSubscription(choice.request);
    } catch (const std::exception& error) {
        EnhancedSnackBar::showError(this,
                                    recurring_page::inLanguage(english(), "Failed to create subscription: Exception: ",
                                                               "تعذّر إنشاء الاشتراك: ") +
                                        QString::fromUtf8(error.what()),
                                    EnhancedSnackBar::Duration(6000));
        return;
    }
    // The order of the arg calls matters: the first fills %1 to %4 together, the id then takes the
    // lowest marker left, %5, and the paid text %6. %3 follows the product name directly, so an
    // empty student part leaves no gap and a filled one must bring its own separator.
    EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(),
                                             recurring_page::inLanguage(english(),
                                                                        "Subscribed %1 to %2%3\nPlan: %4\nSubscription #%5 %6",
                                                                        "اشترك %1 في %2%3\nالخطة: %4\nالاشتراك #%5 %6")
                                                 .arg(choice.customerName, choice.productName, choice.studentPart,
                                                      latinRun(choice.planText))
                                                 .arg(id)
                                                 .arg(choice.request.isPaid ? recurring_page::inLanguage(english(), "(Paid)", "(مدفوع)")
                                                                            : recurring_page::inLanguage(english(), "(Unpaid)", "(غير مدفوع)")),
                                             {}, {}, EnhancedSnackBar::Duration(5000));
    QPointer<RecurringProductsPage> self(this);
    // The new subscription reaches the page through this load; data_ is not edited by hand.
    loadData([self] {
        if (!self) return;
        if (self->onDataChanged_) self->onDataChanged_();
        SubscriptionAlertService::clearCache();
    });
}

// `row` counts in the grid's shown products, not in the catalogue, and plansOf gets the same row
// so that product and plans belong together. With three cards shown, rows 0 to 2 open the dialog;
// -1 and 3 do nothing.
void RecurringProductsPage::openPricesDialog(int row)
{
    const auto& shown = grid_->products();
    if (row < 0 || row >= int(shown.size())) return;
    auto* dialog = new PricePlansDialog(db_, shown[size_t(row)], grid_->plansOf(row), english(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this](int result) {
        // Only "Close" after an addition refreshes; a dismissal gives no answer.
        if (result == PricePlansDialog::kChanged) refreshPricesOnly();
    });
    dialog->open();
}

void RecurringProductsPage::openProduct(int row)
{
    const auto& shown = grid_->products();
    // A product page that is already open blocks a second one, since productPage_ can track just
    // one.
    if (productPage_ || row < 0 || row >= int(shown.size())) return;
    ProductDetailsOptions options;
    options.product = shown[size_t(row)];
    options.startInEditMode = true;
    // The list and the index belong together: productIndex counts in this copy of the shown
    // products, which later redraws of the grid do not touch.
    options.products = shown;
    options.productIndex = row;
    QPointer<RecurringProductsPage> self(this);
    options.onProductSaved = [self](const Product& saved) {
        // Stands before the check of `self` because it needs no page: the old picture has to go
        // even when the page is already gone.
        ProductImageCache::evictEverywhere(saved.id);
        if (self) self->refreshPricesOnly();
    };
    // The page is taken down first; prices are read again only when the close reports a saved
    // product.
    options.onClose = [self](const std::optional<Product>& saved) {
        if (!self) return;
        self->closeProductPage();
        if (saved) self->refreshPricesOnly();
    };
    showProductPage(makeProductPage_(db_, std::move(options)));
}

void RecurringProductsPage::addNewService()
{
    if (productPage_) return;
    // Each non-empty category once, in order of first appearance: "Gym", none, "Pool", "Gym" gives
    // "Gym", "Pool".
    QStringList categories;
    for (const Product& p : data_.recurringProducts) {
        const QString name = p.categoryName.value_or(QString());
        if (!name.isEmpty() && !categories.contains(name)) categories << name;
    }
    ProductDetailsOptions options;
    // Presets for the blank product. isActive matters to showSubscribeDialog, which offers active
    // products only.
    options.product.type = ProductType::service;
    options.product.isRecurring = true;
    options.product.isActive = true;
    options.categories = categories;
    options.startInEditMode = true;
    QPointer<RecurringProductsPage> self(this);
    // A full load and not refreshPricesOnly, because a new service is not in the page's lists yet.
    // The inner callback checks `self` again, as the page may go while the load runs.
    auto reload = [self] {
        if (!self) return;
        self->loadData([self] {
            if (self && self->onDataChanged_) self->onDataChanged_();
        });
    };
    options.onProductSaved = [reload](const Product&) { reload(); };
    // Reloads whether or not something was saved. Closing right after a save starts a second load,
    // and the newer one wins.
    options.onClose = [self, reload](const std::optional<Product>&) {
        if (!self) return;
        self->closeProductPage();
        reload();
    };
    showProductPage(makeProductPage_(db_, std::move(options)));
}

// The filter popup is closed first so it does not stay open over the product page. addWidget makes
// the layers the page's parent, so the page goes with them if it is still open at the end.
void RecurringProductsPage::showProductPage(QWidget* page)
{
    closeFilterPopup();
    productPage_ = page;
    layers_->addWidget(page);
    layers_->setCurrentWidget(page);
}

void RecurringProductsPage::closeProductPage()
{
    if (!productPage_) return;
    // removeWidget neither deletes nor hands back ownership, hence the explicit delete. It is
    // deferred because the page's own onClose leads here and the page must outlive that call.
    layers_->removeWidget(productPage_);
    productPage_->deleteLater();
    // Cleared at once, before the deferred delete happens, so that another product can be opened
    // straight away.
    productPage_ = nullptr;
    layers_->setCurrentWidget(mainLayer_);
}

}  // namespace orvo
