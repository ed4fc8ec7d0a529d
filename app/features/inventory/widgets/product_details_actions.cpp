// The product page's actions: save (three ways), new, back, previous and next
// behind the unsaved-changes guard, status and type, archive and restore.
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/data/repositories/local_settings_repository.h"
#include "app/features/inventory/services/product_editor_service.h"
#include "app/features/inventory/widgets/product_attributes_tab.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/features/inventory/widgets/recurring_settings_dialog.h"
#include "app/features/inventory/widgets/product_label_saver.h"
#include "app/theme/app_theme.h"
#include "app/utils/search_text.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <limits>
#include <utility>

namespace orvo {

// Tells whether leaving the form now would lose something. Outside edit mode the answer is false
// whatever state_ says about its snapshot, so moving or closing from a page that is merely being
// read asks no question.
bool ProductDetailsPage::hasUnsavedChanges() const
{
    return state_.isEditing_ && state_.hasUnsavedChanges();
}

// The way in for a caller that wants the form stored without leaving the page. It takes the
// beforeMoving path of saveCurrentChanges, so done has been called with the result by the time
// this returns, and done must hold a callable.
void ProductDetailsPage::saveChanges(std::function<void(bool saved)> done)
{
    saveCurrentChanges(std::move(done));
}

// Runs proceed at once on a clean form, otherwise after the user's answer. Discard runs it without
// storing, save runs it once the product is stored, and cancel or a dismissed dialog does nothing,
// so the user stays on the form as it was.
void ProductDetailsPage::guardThen(const QString& saveLabel, std::function<void()> proceed)
{
    if (!hasUnsavedChanges()) {
        proceed();
        return;
    }
    // The answer comes after this function has returned, and the page may be gone by then. The
    // QPointer turns null in that case, which a captured this would not.
    const QPointer<ProductDetailsPage> self(this);
    prompts_->askUnsavedChanges(this, saveLabel, [self, proceed](ProductDetailsPrompts::Unsaved a) {
        if (!self) return;
        using Unsaved = ProductDetailsPrompts::Unsaved;
        if (a == Unsaved::discard) {
            proceed();
        } else if (a == Unsaved::save) {
            // A refused or failed save must not go on to proceed: the callers here replace the
            // form with another product, and what was typed would be lost with it.
            self->saveCurrentChanges([proceed](bool saved) {
                if (saved) proceed();
            });
        }
    });
}

// Does not go through guardThen, because a save on the way out has to hand the stored product to
// closePage, while proceed is given no product. Discarding, or leaving a clean form, closes with
// no result.
void ProductDetailsPage::handleBackPress()
{
    if (!hasUnsavedChanges()) {
        closePage(std::nullopt);
        return;
    }
    const QPointer<ProductDetailsPage> self(this);
    prompts_->askUnsavedChanges(this, productText("Save and Exit", "حفظ والخروج"),
                                [self](ProductDetailsPrompts::Unsaved a) {
                                    if (!self) return;
                                    if (a == ProductDetailsPrompts::Unsaved::save) self->saveAndCloseFromBack();
                                    if (a == ProductDetailsPrompts::Unsaved::discard) self->closePage(std::nullopt);
                                });
}

// Asks the owner to close the page through onClose; without that callback nothing happens. The
// result is the product just stored, or empty when the page is left without one.
void ProductDetailsPage::closePage(const std::optional<Product>& result)
{
    if (options_.onClose) options_.onClose(result);
}

void ProductDetailsPage::navigateToPreviousProduct()
{
    moveBy(-1);
}

void ProductDetailsPage::navigateToNextProduct()
{
    moveBy(1);
}

// Moves through products_ by a signed step and stops at both ends without wrapping. With 3
// products and index 2, a step of 1 gives target 3, which is not below 3, so nothing happens and
// no question is asked. A page without a current index has no neighbours to move to.
void ProductDetailsPage::moveBy(int step)
{
    if (products_.empty() || !state_.currentIndex_) return;
    const int target = *state_.currentIndex_ + step;
    if (target < 0 || target >= int(products_.size())) return;
    const QPointer<ProductDetailsPage> self(this);
    guardThen(productText("Save and Continue", "حفظ والمتابعة"), [self, target] {
        // The target was checked before the question was shown, and the list can have become
        // shorter while it stood open, so the upper bound is tested again. The product is read
        // from the list now and not captured earlier, so it is the entry as it stands after the
        // save.
        if (self && target < int(self->products_.size())) self->switchToProduct(self->products_[target], target);
    });
}

// Puts another product on show without asking; moveBy has already guarded the old form. The
// snapshot goes first, since it belongs to the product being left. The index is written after
// fillFrom, in the same order refreshFieldsFrom uses, so the filling cannot undo it.
void ProductDetailsPage::switchToProduct(const Product& product, int index)
{
    state_.clearSnapshot();
    state_.fillFrom(product);
    state_.currentIndex_ = index;
    startLoads(false);
    refresh();
}

// Empties the form for a product that has no id yet, after the same guard as moving. The empty id
// is what later makes storeAndApply and store treat the save as a creation.
void ProductDetailsPage::createNewProduct()
{
    const QPointer<ProductDetailsPage> self(this);
    guardThen(productText("Save First", "حفظ أولاً"), [self] {
        if (!self) return;
        ProductDetailsState& s = self->state_;
        s.clearSnapshot();
        s.resetForNewProduct();
        self->startLoads(false);
        // Taken after the reset, so the blank form is the baseline and what the user types from
        // here on counts as a change. Captured any earlier, it would hold the former product's
        // values.
        s.captureSnapshot();
        self->refresh();
        // The keys were on New: the blank product is named first.
        self->focusFirstField();
    });
}

// One button with two roles: it opens the form for editing, and pressed again it stores. A failed
// or refused save leaves isEditing_ set, so the next press tries the save again and does not start
// a new edit.
void ProductDetailsPage::handleSaveOrEdit()
{
    if (!state_.isEditing_) {
        enableEditing();
        return;
    }
    // Nothing to write: edit mode ends without validation or a database call. The picked picture
    // is tested by itself, so choosing a picture and changing nothing else still leads to a save.
    if (!state_.hasUnsavedChanges() && !state_.selectedImage_) {
        state_.isEditing_ = false;
        state_.clearSnapshot();
        refresh();
        return;
    }
    // The retry runs this whole method again after the user has answered the question about a
    // change made elsewhere. The form is still in edit mode then, so the second pass reads it
    // afresh, validates it and reaches the store with the answer.
    const QPointer<ProductDetailsPage> self(this);
    (void)storeAndApply(SaveKind::saveOrEdit, [self] {
        if (self) self->handleSaveOrEdit();
    });
}

// Builds the product from the form, reading the picked picture from disk at this moment. An empty
// result means the picture could not be opened and the user has been told, so the caller just
// stops. Without a picked picture the builder gets no image at all, which is not the same as an
// empty one.
std::optional<Product> ProductDetailsPage::productToStore()
{
    // Every save path takes the picked picture: a product saved on the way to
    // the next one, or on the way out, keeps it too.
    std::optional<QByteArray> image;
    if (state_.selectedImage_) {
        QFile file(*state_.selectedImage_);
        if (!file.open(QIODevice::ReadOnly)) {
            prompts_->showMessage(this, productText("Error", "خطأ"), QStringLiteral("The picture could not be read"));
            return std::nullopt;
        }
        image = file.readAll();
    }
    return state_.buildUpdatedProduct(image);
}

// The one route by which the save paths reach the database: build, validate, write, then bring the
// page in line. It returns the stored product, or nothing when a step refused. Messages are shown
// by the step that failed, so callers need not report again.
std::optional<Product> ProductDetailsPage::storeAndApply(SaveKind kind, const std::function<void()>& retry)
{
    const auto product = productToStore();
    if (!product || !validateBeforeStore(kind, *product)) return std::nullopt;
    // Read from the form's product before the write, because the condition for a new product is
    // its empty id and the stored one is expected to have an id.
    const bool wasNew = product->id.isEmpty();
    auto stored = store(*product, retry);
    if (stored) applyStored(*stored, wasNew, kind);
    return stored;
}

// Calls done exactly once and before returning. It gets false for a refused form, for a failed
// write, and also for a change made elsewhere, whose question is then still open on the screen.
void ProductDetailsPage::saveCurrentChanges(std::function<void(bool)> done)
{
    done(storeAndApply(SaveKind::beforeMoving).has_value());
}

// Closes the page when the product was stored and leaves it open otherwise. After a conflict the
// answer calls this method again, so the page still closes once the second attempt succeeds.
void ProductDetailsPage::saveAndCloseFromBack()
{
    const QPointer<ProductDetailsPage> self(this);
    if (auto stored = storeAndApply(SaveKind::andClose, [self] {
            if (self) self->saveAndCloseFromBack();
        }))
        closePage(*stored);
}

// Checks the form in order and shows one message, for the first rule broken. Checks on the form
// itself come before those that query the database. True means the product may be written; nothing
// is changed here, apart from the messages shown.
bool ProductDetailsPage::validateBeforeStore(SaveKind kind, const Product& product)
{
    const QString validation = productText("Validation Error", "خطأ في التحقق");
    if (product.name.isEmpty()) {
        prompts_->showMessage(this, validation, productText("Product name is required.", "اسم المنتج مطلوب."));
        return false;
    }
    // A new field's name is copied to every product of the catalogue: an
    // unnamed one would put an unnamed field on all of them. One already
    // stored is copied nowhere, so it does not hold the save up.
    for (const CustomField& field : product.customFields) {
        if (field.id || !field.name.trimmed().isEmpty()) continue;
        prompts_->showMessage(this, validation,
                              productText("Every custom field needs a name.", "يجب أن يكون لكل حقل مخصص اسم."));
        return false;
    }
    // What could not be read is not written over: an edit of it would replace
    // rows the page never showed.
    if ((state_.customFieldsUnread_ && !state_.customFields_.empty()) ||
        (state_.vendorsUnread_ && !state_.vendorIds_.isEmpty())) {
        prompts_->showMessage(this, validation,
                              productText("The product's custom fields or vendors could not be read, so they cannot "
                                          "be changed now. Close the product and open it again.",
                                          "تعذرت قراءة الحقول المخصصة أو الموردين لهذا المنتج، لذا لا يمكن تغييرها "
                                          "الآن. أغلق المنتج وافتحه مرة أخرى."));
        return false;
    }
    // The error comes back as text ready for the user; an empty optional means the amounts can be
    // used.
    if (const auto amount = state_.amountError()) {
        prompts_->showMessage(this, validation, *amount);
        return false;
    }
    // Opening stock is checked when a new product is created and the field was touched. An
    // untouched field passes without being parsed, whereas one edited to an empty text or to 12.5
    // fails to parse as a whole number and is refused. The limits themselves pass: 2147483647 is
    // accepted and 2147483648 is not.
    if (product.id.isEmpty() && state_.stockEdited()) {
        bool whole = false;
        // An Arabic keyboard types Arabic-Indic digits, as the price beside it accepts.
        const qint64 opening = latinNumberText(state_.texts_.stock.trimmed()).toLongLong(&whole);
        if (!whole) {
            prompts_->showMessage(this, validation,
                                  productText("Opening stock must be a whole number.", "يجب أن يكون المخزون الافتتاحي عدداً صحيحاً."));
            return false;
        }
        // The server's stock column is a 32-bit integer: a larger figure could never be sent.
        if (opening > std::numeric_limits<qint32>::max() || opening < std::numeric_limits<qint32>::min()) {
            prompts_->showMessage(this, validation,
                                  productText("Opening stock is too large.", "المخزون الافتتاحي كبير جداً."));
            return false;
        }
    }
    // Every path: a recurring product that is not a service cannot be billed as one.
    if (product.isRecurring && product.type != ProductType::service) {
        prompts_->showMessage(this, validation,
                              productText("Only service type products can be recurring. Please change the product "
                                          "type to \"Service\" or disable recurring.",
                                          "يمكن أن تكون المنتجات من نوع الخدمة فقط متكررة. يرجى تغيير نوع المنتج "
                                          "إلى \"خدمة\" أو تعطيل التكرار."));
        return false;
    }
    // The product's own id is left out of the searches below, or saving an unchanged barcode would
    // clash with itself. A new product has no id to leave out.
    const auto exclude = product.id.isEmpty() ? std::nullopt : std::optional<QString>(product.id);
    try {
        auto products = DataService(db_).products();
        if (product.barcode && !product.barcode->isEmpty() && !products.isBarcodeAvailable(*product.barcode, exclude)) {
            // Both values go into a single arg call, which replaces the two places in one pass.
            // Chained calls would search the inserted barcode too, so a barcode containing %2
            // would swallow the product name. In the Arabic text the invisible isolate characters
            // keep a Latin name or code from disturbing the right-to-left sentence.
            prompts_->showMessage(this, productText("Barcode Conflict", "تعارض الباركود"),
                                  productText("Barcode \"%1\" is already used by product: \"%2\"",
                                              "الباركود \"\u2068%1\u2069\" مستخدم بالفعل للمنتج: \"\u2068%2\u2069\"")
                                      .arg(*product.barcode, products.getProductNameByBarcode(*product.barcode, exclude)));
            return false;
        }
        // Names may repeat among products that have a barcode; without one the name has to be
        // unique. This check applies to the saves before moving and before closing, while
        // saveOrEdit passes it by here.
        if (kind != SaveKind::saveOrEdit && (!product.barcode || product.barcode->isEmpty()) &&
            !products.isProductNameAvailable(product.name, exclude)) {
            prompts_->showMessage(this, validation,
                                  productText("Product name \"%1\" is already used by another product without "
                                              "barcode. Products without barcodes must have unique names.",
                                              "اسم المنتج \"\u2068%1\u2069\" مستخدم بالفعل لمنتج آخر بدون "
                                              "باركود. يجب أن تكون أسماء المنتجات بدون باركود فريدة.")
                                      .arg(product.name));
            return false;
        }
    } catch (const std::exception& error) {
        // A lookup that failed proves nothing about the barcode or the name, so it counts as a
        // failed check and the product is not written.
        prompts_->showMessage(this, productText("Error", "خطأ"), QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

// Writes the product and turns each failure into a message or a question, so no std::exception
// leaves it. A new product is saved whole; an existing one is saved as the difference between
// currentProduct_ and the form. An empty result means nothing was applied to the page.
std::optional<Product> ProductDetailsPage::store(const Product& product, const std::function<void()>& retry)
{
    std::optional<PendingPackage> pending;
    // A package link is passed on when the product is new and both the base product and the
    // quantity are known; one without the other is ignored.
    if (product.id.isEmpty() && state_.pendingBaseProductId_ && state_.pendingPackageQuantity_)
        pending = PendingPackage{*state_.pendingBaseProductId_, *state_.pendingPackageQuantity_};
    try {
        ProductEditorService editor(db_);
        // An edit writes only what the user changed over what is stored now.
        Product stored = product.id.isEmpty()
                             ? editor.save(product, state_.stockEdited(), pending)
                             : editor.saveEdit(state_.currentProduct_, product, state_.stockEdited(),
                                               std::exchange(changedElsewhere_, ChangedElsewhere::ask));
        // Cleared after a successful save and not before: when the write throws, the package link
        // stays in place for the next attempt.
        state_.pendingBaseProductId_.reset();
        state_.pendingPackageQuantity_.reset();
        return stored;
    } catch (const ProductChangedElsewhere& changed) {
        // The save passes the current answer on and puts ask back in the same step, so an answer
        // serves one attempt. A conflict lands here, the user's choice is kept in
        // changedElsewhere_, and retry starts the save over with it. Cancelling arrives as ask,
        // which neither keeps a choice nor retries. The lambda copies retry because the dialog
        // outlives this call.
        const QPointer<ProductDetailsPage> self(this);
        prompts_->askChangedElsewhere(this, changed.fields(), [self, retry](ChangedElsewhere answer) {
            if (!self || answer == ChangedElsewhere::ask) return;
            self->changedElsewhere_ = answer;
            if (retry) retry();
        });
        return std::nullopt;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error saving product"), error);
        const QString message = QString::fromUtf8(error.what());
        // The title is chosen by words in the error text, so this depends on how the thrower
        // phrases it. With other wording the user still sees the message, under the general title.
        if (message.contains(QLatin1String("Barcode")) && message.contains(QLatin1String("already used")))
            prompts_->showMessage(this, productText("Barcode Conflict", "تعارض الباركود"), message);
        else
            prompts_->showMessage(this, productText("Error", "خطأ"), message);
        return std::nullopt;
    }
}

// Brings the page in line with what the database now holds. The form leaves edit mode and its
// snapshot goes before the loads and callbacks below run, so they meet a page without unsaved
// changes.
void ProductDetailsPage::applyStored(const Product& stored, bool wasNew, SaveKind kind)
{
    state_.currentProduct_ = stored;
    state_.isEditing_ = false;
    state_.clearSnapshot();
    // The browsing list gets the stored version too, otherwise moving away and back would show the
    // product as it was before the save.
    if (!products_.empty() && state_.currentIndex_ && *state_.currentIndex_ < int(products_.size()))
        products_[*state_.currentIndex_] = stored;
    // With beforeMoving the fields are left as typed, since the usual next step fills the form
    // with another product.
    if (kind != SaveKind::beforeMoving) refreshFieldsFrom(stored);
    if (wasNew && options_.packagingEnabled) loadPackages();
    loadWarehouseStockBreakdown();
    // Assignments belong to a product id, so they are loaded once there is one; the tab itself may
    // not have been built yet.
    if (attributesTab_ && !stored.id.isEmpty()) loadAttributeAssignments();
    if (options_.onProductSaved) options_.onProductSaved(stored);
    if (kind == SaveKind::saveOrEdit) {
        EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(),
                                                 wasNew ? productText("Product created successfully", "تم إنشاء المنتج بنجاح")
                                                        : productText("Product saved", "تم حفظ المنتج"),
                                                 EnhancedSnackBar::Duration(2000));
    }
    refresh();
}

// Refills the form from the stored product without losing the page's place. The index and the
// package data are carried over fillFrom by hand because they belong to the page and are not read
// back from stored. Vendors and custom fields now mirror the stored product, so the marks that
// make validateBeforeStore refuse edits to them are cleared.
void ProductDetailsPage::refreshFieldsFrom(const Product& stored)
{
    const std::optional<int> index = state_.currentIndex_;
    const auto relation = state_.packageRelation_;
    const auto packages = state_.packages_;
    state_.fillFrom(stored);
    state_.currentIndex_ = index;
    state_.packageRelation_ = relation;
    state_.packages_ = packages;
    state_.vendorIds_ = stored.vendorIds;
    state_.vendorIdTypes_ = stored.vendorIdTypes;
    state_.customFields_ = stored.customFields;
    state_.customFieldsUnread_ = false;
    state_.vendorsUnread_ = false;
}

// Choosing a status puts the page in edit mode; it writes nothing by itself. Edit mode comes
// first, because hasUnsavedChanges ignores changes made outside it. The status text kept in the
// state is English whatever language the page shows.
void ProductDetailsPage::showStatusChangeDialog()
{
    const QPointer<ProductDetailsPage> self(this);
    prompts_->chooseStatus(this, state_.statusActive_, [self](bool active) {
        if (!self) return;
        self->enableEditing();
        self->state_.statusActive_ = active;
        self->state_.texts_.status = active ? QStringLiteral("Active") : QStringLiteral("Inactive");
        self->refresh();
    });
}

// Works like the status choice, as an edit that waits for a save.
void ProductDetailsPage::showProductTypeDialog()
{
    const QPointer<ProductDetailsPage> self(this);
    prompts_->chooseType(this, state_.productType_, [self](ProductType type) {
        if (!self) return;
        self->enableEditing();
        self->state_.productType_ = type;
        // Recurring goes off with any type but service, since validateBeforeStore would refuse
        // that pair and block the save.
        if (type != ProductType::service) self->state_.isRecurring_ = false;
        self->refresh();
    });
}

// open() does not wait for the user, so the caller gets a dialog that is still on screen.
RecurringSettingsDialog* ProductDetailsPage::showRecurringSettings(bool openAddPriceDialog)
{
    auto* dialog = new RecurringSettingsDialog(*this, openAddPriceDialog);
    dialog->open();
    return dialog;
}

// Works on a copy, so the codes typed in the form reach the label without changing the product on
// the page. Other unsaved edits, such as a new name, do not appear on it.
void ProductDetailsPage::printLabel()
{
    // The stored product with the codes now in the form (an empty field keeps the stored code).
    Product label = state_.currentProduct_;
    const QString barcode = state_.texts_.sku.trimmed();
    const QString qr = state_.texts_.qr.trimmed();
    if (!barcode.isEmpty()) label.barcode = barcode;
    if (!qr.isEmpty()) label.qrCode = qr;
    // These defaults stand when the settings cannot be loaded, whether that shows as a failed
    // Result or as an exception. A label can be made in either case.
    QString ratio = QStringLiteral("52:26");
    bool showPrice = true;
    bool showQr = true;
    try {
        const Result<AppSettings> settings = LocalSettingsRepository([this]() -> AppDatabase& { return db_; }).load();
        if (settings.isOk()) {
            ratio = settings.value().labelRatio;
            showPrice = settings.value().showPriceInLabels;
            showQr = settings.value().showQrCodeInLabels;
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading label settings"), error);
    }
    (void)ProductLabelSaver::save(this, ratio, label, showPrice, showQr);
}

// Builds the question with a list of what archiving takes along. Counts of zero leave out their
// line: 2 subscriptions and nothing else give the heading and one bullet, and four zeros leave out
// the heading as well. A key missing from the map reads as 0.
QString ProductDetailsPage::archiveQuestion() const
{
    const QVariantMap info = DataService(db_).products().getProductRelatedDataInfo(state_.currentProduct_.id);
    QString text = productText("Are you sure you want to archive \"%1\"?",
                               "هل أنت متأكد أنك تريد أرشفة \"\u2068%1\u2069\"؟").arg(state_.currentProduct_.name);
    const int subscriptions = info.value(QStringLiteral("activeSubscriptions")).toInt();
    const int asBase = info.value(QStringLiteral("packagesAsBase")).toInt();
    const int asPackage = info.value(QStringLiteral("packagesAsPackage")).toInt();
    const int prices = info.value(QStringLiteral("recurringPrices")).toInt();
    if (subscriptions + asBase + asPackage + prices > 0) {
        text += productText("\n\nThis will also:", "\n\nسيؤدي هذا أيضاً إلى:");
        if (subscriptions > 0) text += productText("\n• Cancel %1 active subscription(s)",
                                                   "\n• إلغاء \u2066%1\u2069 من الاشتراكات النشطة").arg(subscriptions);
        if (asBase > 0)
            text += productText("\n• Archive %1 package relationship(s) where this is the base product",
                                "\n• أرشفة \u2066%1\u2069 من علاقات العبوات التي يكون فيها هذا المنتج هو "
                                "المنتج الأساسي")
                        .arg(asBase);
        if (asPackage > 0)
            text += productText("\n• Archive %1 package relationship(s) where this is the package product",
                                "\n• أرشفة \u2066%1\u2069 من علاقات العبوات التي يكون فيها هذا المنتج هو منتج العبوة")
                        .arg(asPackage);
        if (prices > 0) text += productText("\n• Archive %1 recurring price entry(ies)",
                                            "\n• أرشفة \u2066%1\u2069 من إدخالات أسعار التكرار").arg(prices);
    }
    return text + productText("\n\nThis action can be undone by unarchiving the product.",
                              "\n\nيمكن التراجع عن هذا الإجراء بإلغاء أرشفة المنتج.");
}

// Asks, archives and closes the page. A product that was never stored has no id and nothing to
// archive. If archiving throws, the error is shown and the page stays open with the product
// unchanged.
void ProductDetailsPage::handleArchiveProduct()
{
    if (state_.currentProduct_.id.isEmpty()) return;
    const QPointer<ProductDetailsPage> self(this);
    prompts_->confirm(this, productText("Archive Product", "أرشفة المنتج"), archiveQuestion(),
                      productText("Archive", "أرشفة"), appColors().warning, [self](bool yes) {
                          if (!self || !yes) return;
                          // A copy, because it is marked as archived below for the owner's
                          // callback while the page's own product is left alone.
                          Product product = self->state_.currentProduct_;
                          try {
                              DataService(self->db_).products().softDeleteProduct(product.id);
                          } catch (const std::exception& error) {
                              AppLogger::e(QStringLiteral("Error archiving product"), error);
                              EnhancedSnackBar::showError(self, productText("Failed to archive product: ",
                                                                            "فشل في أرشفة المنتج: ") +
                                                                    QString::fromUtf8(error.what()));
                              return;
                          }
                          EnhancedSnackBar::showSuccessOnceDurable(
                              self, self->db_.connection().whenDurable(), productPageIsArabic()
                                        ? QStringLiteral("تم أرشفة المنتج \"%1\"").arg(product.name)
                                        : QStringLiteral("Product \"%1\" archived").arg(product.name));
                          // The mark is set on the copy by hand, with this device's clock, so the
                          // owner can tell from the product it receives that it is archived
                          // without reading it again.
                          product.deletedAt = QDateTime::currentDateTime();
                          if (self->options_.onProductSaved) self->options_.onProductSaved(product);
                          // Closing comes last: the owner may destroy the page in response, and
                          // nothing after this line touches it.
                          self->closePage(std::nullopt);
                      });
}

// The counterpart of archiving, but the page stays open: the archive mark is cleared in the state,
// the owner is told and the page is redrawn. The name is captured when the question is asked, so
// question and confirmation speak of the same name.
void ProductDetailsPage::handleRestoreProduct()
{
    if (state_.currentProduct_.id.isEmpty()) return;
    const QPointer<ProductDetailsPage> self(this);
    const QString name = state_.currentProduct_.name;
    prompts_->confirm(
        this, productText("Unarchive Product", "إلغاء أرشفة المنتج"),
        productPageIsArabic() ? QStringLiteral("هل أنت متأكد أنك تريد إلغاء أرشفة \"%1\"؟").arg(name)
                              : QStringLiteral("Are you sure you want to unarchive \"%1\"?").arg(name),
        productText("Unarchive Product", "إلغاء أرشفة المنتج"), QColor(), [self, name](bool yes) {
            if (!self || !yes) return;
            try {
                DataService(self->db_).products().restoreProduct(self->state_.currentProduct_.id);
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error unarchiving product"), error);
                EnhancedSnackBar::showError(self, productText("Failed to unarchive product: ",
                                                              "فشل في إلغاء أرشفة المنتج: ") +
                                                      QString::fromUtf8(error.what()));
                return;
            }
            EnhancedSnackBar::showSuccessOnceDurable(self, self->db_.connection().whenDurable(), productPageIsArabic()
                                                               ? QStringLiteral("تم إلغاء أرشفة المنتج \"%1\"").arg(name)
                                                               : QStringLiteral("Product \"%1\" unarchived").arg(name));
            self->state_.currentProduct_.deletedAt.reset();
            if (self->options_.onProductSaved) self->options_.onProductSaved(self->state_.currentProduct_);
            self->refresh();
        });
}

}  // namespace orvo
