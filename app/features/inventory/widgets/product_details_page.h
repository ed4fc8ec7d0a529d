// The one page on which a product is viewed, edited and created: top bar
// (back, previous/next, Save/Edit, New), header (status, type, stock, actions),
// name, picture and the information, organisation, packaging and attributes
// tabs. Loads for the product on show run after the event loop turns and are
// dropped when another product has come on show meanwhile. UI thread; owned
// by its parent (the main window's pane or a test).
#pragma once

#include "app/pages/product_details_options.h"
#include "app/features/inventory/widgets/product_details_prompts.h"
#include "app/features/inventory/widgets/product_details_state.h"
#include "app/features/warehouse/services/warehouse_stock_info.h"
#include "app/pages/stock_adjust.h"
#include "app/pages/unsaved_changes_page.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QPushButton;

class QFrame;
class QLabel;

namespace orvo::sql {
class ChangeSubscription;
}

namespace orvo {

class AppDatabase;
class ProductAttributesTab;
class ProductInformationTab;
class ProductOrganisationTab;
class ProductPackagingTab;
class RecurringSettingsDialog;

class ProductDetailsPage : public QWidget, public UnsavedChangesPage {
    Q_OBJECT
public:
    // `prompts` answers the page's questions; null takes the real dialogs.
    ProductDetailsPage(AppDatabase& db, ProductDetailsOptions options,
                       std::shared_ptr<ProductDetailsPrompts> prompts = {}, QWidget* parent = nullptr);
    ~ProductDetailsPage() override;

    // The switches "packaging" and "product_attributes" as `featureOn` answers now.
    static void readFeatureSwitches(ProductDetailsOptions& options,
                                    const std::function<bool(const QString& featureId)>& featureOn);

    [[nodiscard]] ProductDetailsState& state() { return state_; }
    [[nodiscard]] const ProductDetailsState& state() const { return state_; }
    [[nodiscard]] AppDatabase& database() { return db_; }
    [[nodiscard]] ProductDetailsPrompts& prompts() { return *prompts_; }
    [[nodiscard]] const ProductDetailsOptions& options() const { return options_; }
    [[nodiscard]] const std::vector<Contact>& contacts() const { return contacts_; }
    void addContact(const Contact& contact) { contacts_.push_back(contact); }
    [[nodiscard]] const std::vector<WarehouseStockInfo>& warehouseStock() const { return warehouseStockBreakdown_; }
    [[nodiscard]] const QStringList& categories() const { return categories_; }
    // A name typed as a new category: offered for the page's life, stored only with a saved product.
    void addCategory(const QString& name)
    {
        if (!categories_.contains(name)) categories_ << name;
    }
    [[nodiscard]] QTabWidget* tabs() const { return tabs_; }

    // Redraws every part from the state.
    void refresh();
    void enableEditing();
    // The texts of the fields changed: the header and the guard follow.
    void textsEdited();
    void markImagePicked(const QString& path);

    [[nodiscard]] int displayStockQuantity() const;
    void showWarehouseStockDialog();
    void loadPackages();
    void loadWarehouseStockBreakdown();
    void loadAttributeAssignments();

    // Top bar and header actions.
    void handleBackPress();
    void handleSaveOrEdit();
    void navigateToPreviousProduct();
    void navigateToNextProduct();
    void createNewProduct();
    void handleArchiveProduct();
    void handleRestoreProduct();
    // Saves the product's label as a PDF with the business label settings.
    void printLabel();
    void showStatusChangeDialog();
    void showProductTypeDialog();
    // Opens without waiting; the dialog is handed back for those who follow it.
    RecurringSettingsDialog* showRecurringSettings(bool openAddPriceDialog = false);

    // `done(true)` once stored.
    void saveCurrentChanges(std::function<void(bool)> done);
    // The product the fields and the picked picture make; none (with the
    // error shown) when the picture cannot be read.
    [[nodiscard]] std::optional<Product> productToStore();
    void saveAndCloseFromBack();
    void switchToProduct(const Product& product, int index);
    // The keys to where a person types first: the name while editing, else the page's first field.
    void focusFirstField();

    // UnsavedChangesPage: the main window asks before it replaces the page.
    [[nodiscard]] bool hasUnsavedChanges() const override;
    void saveChanges(std::function<void(bool saved)> done) override;

    // Below this width the top bar and the header show their buttons and chips by icon alone.
    static constexpr int kCompactHeaderWidth = 700;
    // Below this width the title shortens to one word.
    static constexpr int kShortTitleWidth = 450;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class SaveKind { saveOrEdit, beforeMoving, andClose };

    void buildLayout();
    void applyTabStripLook();
    QWidget* buildTopBar();
    QWidget* buildHeader();
    // Where this product's field was changed on two devices and one edit replaced the other.
    QWidget* buildConflictNotice();
    void refreshConflictNotice();
    QWidget* buildNameBlock();
    void refreshTopBar();
    // The stored picture of a product whose record came without it (lists
    // carry none), read once per product; null when it has none.
    [[nodiscard]] QPixmap storedPicture(const QString& productId);
    void refreshHeader();
    // Icons and words of the top bar and the header for the width they have.
    void applyHeaderWidth();
    void refreshChipIcons();
    void refreshNameAndImage();
    // The name as the view strip shows it: at most two lines, the second cut with an ellipsis.
    [[nodiscard]] QString nameInTwoLines(const QString& name) const;
    void startLoads(bool opening);
    // Every text is set as the page is built: after a language switch it is
    // built again from the state, which keeps the edits and what was loaded.
    void buildAgainInLanguage();
    void loadCustomFields();
    void loadVendors();
    void defer(std::function<void()> load);
    void afterLoadsSettled();
    void closePage(const std::optional<Product>& result);
    // A dismissed question keeps the page as it is, with the edits.
    void guardThen(const QString& saveLabel, std::function<void()> proceed);
    void moveBy(int step);
    bool validateBeforeStore(SaveKind kind, const Product& product);
    // `retry` saves again once the user answers a change made elsewhere meanwhile.
    std::optional<Product> store(const Product& product, const std::function<void()>& retry = {});
    // The stored product changed (a sync, another page): shown at once unless the user is editing it.
    void followStoredProduct();
    void takeStoredChanges();
    void applyStored(const Product& stored, bool wasNew, SaveKind kind);
    // The picked values built, checked for `kind`, stored and applied; none
    // when a check or the store stopped it (`retry` as for store).
    std::optional<Product> storeAndApply(SaveKind kind, const std::function<void()>& retry = {});
    void refreshFieldsFrom(const Product& stored);
    [[nodiscard]] QString archiveQuestion() const;

    AppDatabase& db_;
    ProductDetailsOptions options_;
    std::shared_ptr<ProductDetailsPrompts> prompts_;
    ProductDetailsState state_;
    std::vector<Product> products_;
    QStringList categories_;
    std::vector<Contact> contacts_;
    std::vector<WarehouseStockInfo> warehouseStockBreakdown_;
    bool isLoadingWarehouseStock_ = false;
    int loadToken_ = 0;
    bool saving_ = false;
    ChangedElsewhere changedElsewhere_ = ChangedElsewhere::ask;  // the user's answer for the next save
    std::unique_ptr<sql::ChangeSubscription> storedChanges_;
    bool storedChangePending_ = false;
    bool compactHeader_ = false;
    bool languageQueued_ = false;

    QLabel* title_ = nullptr;
    QFrame* conflictNotice_ = nullptr;
    QLabel* conflictText_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QLabel* counter_ = nullptr;
    QPushButton* saveOrEdit_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QToolButton* statusChip_ = nullptr;
    QToolButton* typeChip_ = nullptr;
    QToolButton* stockChip_ = nullptr;
    QToolButton* recurringChip_ = nullptr;
    QLabel* recurringIcon_ = nullptr;
    QLabel* recurringCaption_ = nullptr;
    QLabel* recurringState_ = nullptr;
    QLabel* recurringTrailing_ = nullptr;
    QToolButton* actions_ = nullptr;
    QStackedWidget* nameStack_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QPushButton* nameStrip_ = nullptr;
    QToolButton* image_ = nullptr;
    QString storedPictureId_;
    QPixmap storedPicture_;
    QTabWidget* tabs_ = nullptr;
    ProductInformationTab* informationTab_ = nullptr;
    ProductOrganisationTab* organisationTab_ = nullptr;
    ProductPackagingTab* packagingTab_ = nullptr;
    ProductAttributesTab* attributesTab_ = nullptr;
};

}  // namespace orvo
