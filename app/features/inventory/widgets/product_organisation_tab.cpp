#include "app/features/inventory/widgets/product_organisation_tab.h"

#include "app/core/app_logger.h"
#include "app/data/data_service.h"
#include "app/features/inventory/widgets/custom_fields_manager.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

constexpr int kVendorContactRole = Qt::UserRole + 1;

QLabel* organisationSection(const QString& title, QWidget* parent)
{
    auto* label = new QLabel(title.toUpper(), parent);
    QFont f = label->font();
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    label->setFont(f);
    return label;
}

}  // namespace

ProductOrganisationTab::ProductOrganisationTab(ProductDetailsPage& page) : page_(page)
{
    setObjectName(QStringLiteral("product_organisation_tab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(organisationSection(productText("Vendors", "الموردون"), this));
    column->addWidget(buildVendors());
    column->addSpacing(12);
    column->addWidget(organisationSection(productText("Custom Fields", "حقول مخصصة"), this));
    column->addWidget(buildCustomFields(), 1);
}

QWidget* ProductOrganisationTab::buildVendors()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    chips_ = new QWidget(box);
    chips_->setObjectName(QStringLiteral("product_vendor_chips"));
    chipRow_ = new QHBoxLayout(chips_);
    chipRow_->setContentsMargins(0, 0, 0, 0);
    vendorState_ = new QLabel(box);
    search_ = new QLineEdit(box);
    search_->setObjectName(QStringLiteral("product_vendor_search"));
    search_->setPlaceholderText(QStringLiteral("Type to search or create vendor"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this] { refreshSuggestions(); });
    connect(search_, &QLineEdit::returnPressed, this, &ProductOrganisationTab::submitVendorSearch);
    suggestions_ = new QListWidget(box);
    suggestions_->setObjectName(QStringLiteral("product_vendor_suggestions"));
    suggestions_->setMaximumHeight(200);
    connect(suggestions_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QString id = item->data(kVendorContactRole).toString();
        if (id.isEmpty()) {
            showAddContact(search_->text().trimmed());
            return;
        }
        for (const Contact& c : page_.contacts())
            if (c.id == id) addVendor(c);
    });
    column->addWidget(chips_);
    column->addWidget(vendorState_);
    column->addWidget(search_);
    column->addWidget(suggestions_);
    return box;
}

QWidget* ProductOrganisationTab::buildCustomFields()
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    fieldsLoading_ = new QLabel(productText("Loading...", "جار التحميل..."), box);
    fields_ = new CustomFieldsManager(
        [this](const std::vector<CustomField>& fields) {
            page_.state().customFields_ = fields;
            page_.textsEdited();
        },
        [this] { page_.enableEditing(); }, box);
    column->addWidget(fieldsLoading_);
    column->addWidget(fields_, 1);
    return box;
}

void ProductOrganisationTab::refresh()
{
    refreshVendors();
    refreshCustomFields();
}

void ProductOrganisationTab::refreshVendors()
{
    const ProductDetailsState& s = page_.state();
    while (QLayoutItem* item = chipRow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (s.isLoadingVendors_) {
        vendorState_->setText(productText("Loading...", "جار التحميل..."));
    } else {
        vendorState_->setText(s.vendorIds_.isEmpty() && !s.isEditing_ ? QStringLiteral("No vendors assigned")
                                                                       : QString());
        for (const QString& id : s.vendorIds_) {
            QString name = QStringLiteral("Contact #") + id;
            for (const Contact& c : page_.contacts())
                if (c.id == id) name = c.name;
            auto* chip = new QToolButton(chips_);
            chip->setObjectName(QStringLiteral("vendor_chip"));
            chip->setText(s.isEditing_ ? name + QStringLiteral("  ✕") : name);
            chip->setProperty("contactId", id);
            connect(chip, &QToolButton::clicked, this, [this, id] {
                ProductDetailsState& st = page_.state();
                if (!st.isEditing_) {
                    page_.enableEditing();
                    return;
                }
                const qsizetype at = st.vendorIds_.indexOf(id);
                if (at < 0) return;
                st.vendorIds_.removeAt(at);
                if (at < st.vendorIdTypes_.size()) st.vendorIdTypes_.removeAt(at);
                QTimer::singleShot(0, this, [this] { refreshVendors(); });
            });
            chipRow_->addWidget(chip);
        }
    }
    chipRow_->addStretch(1);
    vendorState_->setVisible(!vendorState_->text().isEmpty());
    search_->setVisible(s.isEditing_);
    refreshSuggestions();
}

void ProductOrganisationTab::refreshSuggestions()
{
    suggestions_->clear();
    const ProductDetailsState& s = page_.state();
    const QString query = search_->text().trimmed().toLower();
    std::vector<const Contact*> candidates;
    bool exact = false;
    for (const Contact& c : page_.contacts()) {
        if (!query.isEmpty() && c.name.toLower() == query) exact = true;
        if (!c.id || s.vendorIds_.contains(*c.id)) continue;
        if (!query.isEmpty() && !c.name.toLower().contains(query)) continue;
        candidates.push_back(&c);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Contact* a, const Contact* b) { return a->name.toLower() < b->name.toLower(); });
    for (const Contact* c : candidates) {
        auto* item = new QListWidgetItem(c->name, suggestions_);
        item->setData(kVendorContactRole, *c->id);
    }
    if (!query.isEmpty() && !exact) {
        auto* create = new QListWidgetItem(QStringLiteral("Create: \"%1\"").arg(search_->text()), suggestions_);
        create->setData(kVendorContactRole, QString());
    }
    suggestions_->setVisible(s.isEditing_ && !s.isLoadingVendors_ && (search_->hasFocus() || !query.isEmpty()) &&
                             suggestions_->count() > 0);
}

void ProductOrganisationTab::submitVendorSearch()
{
    const QString text = search_->text().trimmed();
    if (text.isEmpty()) return;
    for (const Contact& c : page_.contacts()) {
        if (c.name.toLower() != text.toLower()) continue;
        if (!(c.id && page_.state().vendorIds_.contains(*c.id))) addVendor(c);
        search_->clear();
        return;
    }
    showAddContact(text);
}

void ProductOrganisationTab::addVendor(const Contact& contact)
{
    if (!contact.id) return;
    ProductDetailsState& s = page_.state();
    s.vendorIds_ << *contact.id;
    s.vendorIdTypes_ << ProductDetailsState::vendorIdType(contact.remoteId);
    search_->clear();
    refreshVendors();
    search_->setFocus();
}

void ProductOrganisationTab::showAddContact(const QString& name)
{
    if (name.isEmpty()) return;
    const QPointer<ProductOrganisationTab> self(this);
    page_.prompts().addContact(&page_, name, [self](const NewContactForm& form) {
        if (!self) return true;
        const QString trimmed = form.name.trimmed();
        if (trimmed.isEmpty()) return false;
        auto optional = [](const QString& t) {
            return t.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(t.trimmed());
        };
        Contact c;
        c.name = trimmed;
        c.position = optional(form.position);
        c.phoneNumber = optional(form.phone);
        c.address = optional(form.address);
        c.type = QStringLiteral("individual");
        // Created as a vendor of this product: it is one.
        c.isVendor = true;
        try {
            c.id = DataService(self->page_.database()).contacts().addContact(c);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error adding contact"), error);
            EnhancedSnackBar::showError(&self->page_, QString::fromUtf8(error.what()));
            return false;
        }
        self->page_.addContact(c);
        self->addVendor(c);
        return true;
    });
}

void ProductOrganisationTab::refreshCustomFields()
{
    const ProductDetailsState& s = page_.state();
    fieldsLoading_->setVisible(s.isLoadingCustomFields_);
    fields_->setVisible(!s.isLoadingCustomFields_);
    if (s.isLoadingCustomFields_) return;
    // The manager's own edits come back equal; anything else is another
    // product's or a reloaded list, which replaces what the manager holds.
    if (fields_->customFields() != s.customFields_) fields_->setCustomFields(s.customFields_);
    fields_->setEditing(s.isEditing_);
}

}  // namespace orvo

#include "moc_product_organisation_tab.cpp"
