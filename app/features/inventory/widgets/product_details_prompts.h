// Every question the product page asks the user, behind one interface so the
// page's flows run the same with the real dialogs and with scripted answers.
// Each question answers once through its callback; the page guards the
// callback with its own lifetime. UI thread.
#pragma once

#include "app/features/inventory/services/product_attribute_service.h"
#include "app/features/inventory/services/product_editor_service.h"
#include "app/models/contact.h"
#include "app/models/product.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvo {

class AppDatabase;

struct NewContactForm {
    QString name;
    QString position;
    QString phone;
    QString address;
};

struct NewPackageForm {
    QString name;
    qint64 quantity = 0;
    std::optional<QString> barcode;
};

struct BaseProductChoice {
    QString baseProductId;
    qint64 quantity = 0;
};

struct OptionForm {
    QString name;
    QString priceAdjustment = QStringLiteral("0");
    bool defaultSelected = false;
    int displayOrder = 0;
};

class ProductDetailsPrompts {
public:
    enum class Unsaved { cancel, save, discard, dismissed };

    virtual ~ProductDetailsPrompts() = default;

    // "Unsaved Changes" with Cancel, `saveLabel` and Discard.
    virtual void askUnsavedChanges(QWidget* page, const QString& saveLabel, std::function<void(Unsaved)> answered) = 0;
    // `rejectLabel` (Cancel when empty) and `acceptLabel`, the latter filled
    // with `acceptFill` (the primary colour when invalid).
    virtual void confirm(QWidget* page, const QString& title, const QString& text, const QString& acceptLabel,
                         const QColor& acceptFill, std::function<void(bool)> answered,
                         const QString& rejectLabel = QString()) = 0;
    virtual void showMessage(QWidget* page, const QString& title, const QString& text) = 0;
    // "Changed on another device": the user's `fields` were changed elsewhere
    // since the page read the product. Keep mine / Take theirs; `ask` is cancel.
    virtual void askChangedElsewhere(QWidget* page, const QStringList& fields,
                                     std::function<void(ChangedElsewhere)> answered) = 0;
    virtual void chooseType(QWidget* page, ProductType current, std::function<void(ProductType)> chosen) = 0;
    virtual void chooseStatus(QWidget* page, bool active, std::function<void(bool)> chosen) = 0;
    // A picture file's path.
    virtual void pickImage(QWidget* page, std::function<void(QString)> picked) = 0;
    // `store` stores the contact and returns false (the dialog stays open) when refused.
    virtual void addContact(QWidget* page, const QString& initialName,
                            std::function<bool(const NewContactForm&)> store) = 0;
    virtual void createPackage(QWidget* page, const QString& defaultName,
                               std::function<void(NewPackageForm)> created) = 0;
    virtual void selectBaseProduct(QWidget* page, const std::vector<Product>& offered,
                                   const std::optional<BaseProductChoice>& current,
                                   std::function<void(BaseProductChoice)> chosen) = 0;
    virtual void chooseAttributeGroup(QWidget* page, const std::vector<ProductAttributeGroupSummary>& groups,
                                      std::function<void(QString)> chosen) = 0;
    virtual void editAttributeGroup(QWidget* page, const AttributeGroupFormData& initial, bool editing,
                                    std::function<void(AttributeGroupFormData)> done) = 0;
    virtual void editOption(QWidget* page, const OptionForm& initial, bool editing,
                            std::function<void(OptionForm)> done) = 0;
    // The options page of one group, over the product page; `closed` once it is left.
    virtual void openGroupOptions(QWidget* page, AppDatabase& db, const QString& groupId, const QString& groupName,
                                  std::function<void()> closed) = 0;
};

}  // namespace orvo
