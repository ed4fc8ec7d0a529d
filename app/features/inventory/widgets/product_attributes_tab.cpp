#include "app/features/inventory/widgets/product_attributes_tab.h"

#include "app/data/app_database.h"
#include "app/widgets/deferred_delete.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

ProductAttributesTab::ProductAttributesTab(ProductDetailsPage& page) : page_(page)
{
    setObjectName(QStringLiteral("product_attributes_tab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(productText("Product attributes", "خصائص المنتج").toUpper(), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title);
    header->addStretch(1);
    createGroup_ = new QPushButton(productText("Create new group", "إنشاء مجموعة جديدة"), this);
    createGroup_->setObjectName(QStringLiteral("attribute_create_group"));
    connect(createGroup_, &QPushButton::clicked, this, &ProductAttributesTab::showCreateNewAttributeGroup);
    header->addWidget(createGroup_);
    column->addLayout(header);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    column->addWidget(message_);
    cards_ = new QVBoxLayout;
    column->addLayout(cards_);
    addAttribute_ = new QPushButton(productText("Add Attribute", "إضافة صفة"), this);
    addAttribute_->setObjectName(QStringLiteral("attribute_add"));
    connect(addAttribute_, &QPushButton::clicked, this, &ProductAttributesTab::showAddAttributeDialog);
    column->addWidget(addAttribute_, 0, Qt::AlignLeft);
    column->addStretch(1);
}

ProductAttributeService ProductAttributesTab::service()
{
    return ProductAttributeService(page_.database());
}

QString ProductAttributesTab::productId() const
{
    return page_.state().currentProduct_.id;
}

void ProductAttributesTab::reset()
{
    assigned_.clear();
    expandedAttributeGroupId_.reset();
    expandedGroupOptions_.clear();
    isLoadingAttributeGroups_ = !productId().isEmpty();
    refresh();
}

void ProductAttributesTab::load()
{
    if (productId().isEmpty()) return;
    try {
        assigned_ = service().getGroupsAssignedToProduct(productId());
    } catch (const std::exception&) {
        assigned_.clear();
    }
    isLoadingAttributeGroups_ = false;
    refresh();
}

void ProductAttributesTab::reportError(const std::exception& error)
{
    EnhancedSnackBar::showError(&page_, productText("Error", "خطأ") + QStringLiteral(": ") +
                                            QString::fromUtf8(error.what()));
}

void ProductAttributesTab::refresh()
{
    while (QLayoutItem* item = cards_->takeAt(0)) {
        deleteAfterSignal(item->widget());
        delete item;
    }
    const bool stored = !productId().isEmpty();
    createGroup_->setVisible(stored);
    addAttribute_->setVisible(stored);
    if (!stored) {
        message_->setText(productText("Save the product first to assign attribute groups.",
                                      "احفظ المنتج أولاً لتعيين مجموعات الخصائص."));
    } else if (isLoadingAttributeGroups_) {
        message_->setText(productText("Loading...", "جار التحميل..."));
    } else if (assigned_.empty()) {
        message_->setText(productText("No attribute groups assigned to this product.",
                                      "لا توجد مجموعات خصائص معينة لهذا المنتج."));
    } else {
        message_->clear();
    }
    message_->setVisible(!message_->text().isEmpty());
    if (!stored || isLoadingAttributeGroups_) return;
    for (const auto& g : assigned_) cards_->addWidget(groupCard(g));
}

QWidget* ProductAttributesTab::groupCard(const ProductAttributeGroupSummary& group)
{
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("attribute_group_card"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    auto* header = new QHBoxLayout;
    auto* open = new QPushButton(group.name, card);
    open->setFlat(true);
    open->setStyleSheet(QStringLiteral("QPushButton { text-align: left; font-weight: bold; background: transparent; "
                                       "color: palette(window-text); border: none; }"));
    connect(open, &QPushButton::clicked, this, [this, id = group.id] { toggleGroup(id); });
    header->addWidget(open, 1);
    const QString type = group.type == QLatin1String("variant") ? productText("Variant", "متغير")
                                                                 : productText("Modifier", "إضافة");
    // The open group counts the options it shows, so an option just added counts.
    const qsizetype count = expandedAttributeGroupId_ == group.id ? qsizetype(expandedGroupOptions_.size())
                                                                  : qsizetype(group.optionCount);
    QString details = type + (count == 1 ? productText(" · 1 option", " · خيار واحد")
                                         : productText(" · %1 options", " · \u2066%1\u2069 خيارات").arg(count));
    if (group.required) details += QStringLiteral(" · ") + productText("Required", "مطلوب");
    header->addWidget(new QLabel(details, card));
    auto* edit = new QPushButton(productText("Edit", "تعديل"), card);
    connect(edit, &QPushButton::clicked, this, [this, id = group.id] { editGroup(id); });
    auto* remove = new QPushButton(productText("Remove", "إزالة"), card);
    remove->setObjectName(QStringLiteral("attribute_remove"));
    connect(remove, &QPushButton::clicked, this, [this, id = group.id] { unassignGroup(id); });
    header->addWidget(edit);
    header->addWidget(remove);
    column->addLayout(header);
    if (expandedAttributeGroupId_ == group.id) {
        for (const auto& option : expandedGroupOptions_) column->addWidget(optionRow(option, group.id, card));
        if (expandedGroupOptions_.empty())
            column->addWidget(new QLabel(productText("No options. Add options for this group.",
                                                     "لا توجد خيارات. أضف خيارات لهذه المجموعة."),
                                         card));
        auto* add = new QPushButton(productText("New option", "خيار جديد"), card);
        add->setObjectName(QStringLiteral("attribute_new_option"));
        connect(add, &QPushButton::clicked, this, [this, id = group.id] { addOption(id); });
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    return card;
}

QWidget* ProductAttributesTab::optionRow(const ProductAttributeOption& option, const QString& groupId,
                                         QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 0, 0, 0);
    line->addWidget(new QLabel(QString::number(option.displayOrder), row));
    QString text = option.name;
    if (option.defaultSelected) text += productText("  [Default]", "  [افتراضي]");
    line->addWidget(new QLabel(text, row), 1);
    if (option.priceAdjustment != 0.0) {
        auto* chip = new QLabel(option.priceAdjustment > 0 ? QStringLiteral("+$%1").arg(option.priceAdjustment, 0, 'f', 2)
                                                           : QStringLiteral("$%1").arg(option.priceAdjustment, 0, 'f', 2),
                                row);
        chip->setStyleSheet(option.priceAdjustment > 0 ? QStringLiteral("color: #2e7d32;")
                                                       : QStringLiteral("color: #c62828;"));
        line->addWidget(chip);
    }
    auto* edit = new QPushButton(productText("Edit", "تعديل"), row);
    connect(edit, &QPushButton::clicked, this, [this, option, groupId] { editOption(option, groupId); });
    auto* remove = new QPushButton(productText("Delete", "حذف"), row);
    connect(remove, &QPushButton::clicked, this, [this, id = option.id, groupId] { deleteOption(id, groupId); });
    line->addWidget(edit);
    line->addWidget(remove);
    return row;
}

void ProductAttributesTab::showAddAttributeDialog()
{
    std::vector<ProductAttributeGroupSummary> groups;
    try {
        groups = service().getUnassignedGroupsForProduct(productId());
    } catch (const std::exception&) {
        return;
    }
    if (groups.empty()) {
        EnhancedSnackBar::showWarning(
            &page_, productText("No attribute groups yet. Add one to define variants (e.g. size) or modifiers "
                                "(e.g. extra cheese).",
                                "لا توجد مجموعات خصائص بعد. أضف مجموعة لتعريف المتغيرات (مثل الحجم) أو الإضافات "
                                "(مثل جبن إضافي)."));
        return;
    }
    const QPointer<ProductAttributesTab> self(this);
    page_.prompts().chooseAttributeGroup(&page_, groups, [self](const QString& groupId) {
        if (!self || groupId.isEmpty()) return;
        try {
            self->service().assignGroupToProduct(self->productId(), groupId);
            EnhancedSnackBar::showSuccessOnceDurable(&self->page_, self->page_.database().connection().whenDurable(),
                                                     productText("Save", "حفظ"));
            self->load();
        } catch (const std::exception& error) {
            self->reportError(error);
        }
    });
}

void ProductAttributesTab::showCreateNewAttributeGroup()
{
    AttributeGroupFormData initial;
    initial.displayOrder = int(assigned_.size());
    const QPointer<ProductAttributesTab> self(this);
    page_.prompts().editAttributeGroup(&page_, initial, false, [self](const AttributeGroupFormData& form) {
        if (!self || form.name.trimmed().isEmpty()) return;
        try {
            AttributeGroupFormData trimmed = form;
            trimmed.name = form.name.trimmed();
            const QString id = self->service().createAttributeGroup(trimmed);
            self->service().assignGroupToProduct(self->productId(), id);
            EnhancedSnackBar::showSuccessOnceDurable(&self->page_, self->page_.database().connection().whenDurable(),
                                                     productText("Save", "حفظ"));
            self->load();
            self->offerGroupOptions(id, trimmed.name);
        } catch (const std::exception& error) {
            self->reportError(error);
        }
    });
}

void ProductAttributesTab::offerGroupOptions(const QString& groupId, const QString& groupName)
{
    const QPointer<ProductAttributesTab> self(this);
    page_.prompts().confirm(&page_, productText("New attribute group", "مجموعة خصائص جديدة"),
                            productText("Add options to this group now?", "إضافة خيارات لهذه المجموعة الآن؟"),
                            productText("OK", "حسناً"), QColor(), [self, groupId, groupName](bool now) {
                                if (!self || !now) return;
                                // Back from the options page: the option count is read again.
                                self->page_.prompts().openGroupOptions(&self->page_, self->page_.database(), groupId,
                                                                       groupName, [self] {
                                                                           if (self) self->load();
                                                                       });
                            },
                            productText("Later", "لاحقاً"));
}

void ProductAttributesTab::editGroup(const QString& groupId)
{
    std::optional<AttributeGroupFormData> current;
    try {
        current = service().loadGroup(groupId);
    } catch (const std::exception&) {
        return;
    }
    if (!current) return;
    const QPointer<ProductAttributesTab> self(this);
    page_.prompts().editAttributeGroup(&page_, *current, true, [self, groupId](const AttributeGroupFormData& form) {
        if (!self || form.name.trimmed().isEmpty()) return;
        try {
            self->service().updateAttributeGroup(groupId, form);
            EnhancedSnackBar::showSuccessOnceDurable(&self->page_, self->page_.database().connection().whenDurable(),
                                                     productText("Save", "حفظ"));
            self->load();
        } catch (const std::exception& error) {
            self->reportError(error);
        }
    });
}

void ProductAttributesTab::unassignGroup(const QString& groupId)
{
    try {
        service().unassignGroupFromProduct(productId(), groupId);
        EnhancedSnackBar::showSuccessOnceDurable(&page_, page_.database().connection().whenDurable(),
                                                 productText("Remove", "إزالة"));
        if (expandedAttributeGroupId_ == groupId) expandedAttributeGroupId_.reset();
        load();
    } catch (const std::exception& error) {
        reportError(error);
    }
}

void ProductAttributesTab::toggleGroup(const QString& groupId)
{
    if (expandedAttributeGroupId_ == groupId) {
        expandedAttributeGroupId_.reset();
        expandedGroupOptions_.clear();
        refresh();
        return;
    }
    expandedAttributeGroupId_ = groupId;
    loadOptions(groupId);
}

void ProductAttributesTab::loadOptions(const QString& groupId)
{
    try {
        expandedGroupOptions_ = service().loadOptions(groupId);
    } catch (const std::exception&) {
        expandedGroupOptions_.clear();
    }
    refresh();
}

void ProductAttributesTab::addOption(const QString& groupId)
{
    OptionForm initial;
    initial.displayOrder = int(expandedGroupOptions_.size());
    const QPointer<ProductAttributesTab> self(this);
    page_.prompts().editOption(&page_, initial, false, [self, groupId](const OptionForm& form) {
        if (!self || form.name.trimmed().isEmpty()) return;
        ProductAttributeOption option;
        option.name = form.name.trimmed();
        option.priceAdjustment = ProductAttributeService::parsePriceAdjustment(form.priceAdjustment);
        option.defaultSelected = form.defaultSelected;
        option.displayOrder = form.displayOrder;
        try {
            (void)self->service().addOption(groupId, option);
            self->loadOptions(groupId);
        } catch (const std::exception& error) {
            self->reportError(error);
        }
    });
}

void ProductAttributesTab::editOption(const ProductAttributeOption& option, const QString& groupId)
{
    OptionForm initial;
    initial.name = option.name;
    initial.priceAdjustment = QString::number(option.priceAdjustment);
    initial.defaultSelected = option.defaultSelected;
    initial.displayOrder = option.displayOrder;
    const QPointer<ProductAttributesTab> self(this);
    page_.prompts().editOption(&page_, initial, true, [self, option, groupId](const OptionForm& form) {
        if (!self || form.name.trimmed().isEmpty()) return;
        ProductAttributeOption changed = option;
        changed.name = form.name.trimmed();
        changed.priceAdjustment = ProductAttributeService::parsePriceAdjustment(form.priceAdjustment);
        changed.defaultSelected = form.defaultSelected;
        changed.displayOrder = form.displayOrder;
        try {
            self->service().updateOption(changed);
            self->loadOptions(groupId);
        } catch (const std::exception& error) {
            self->reportError(error);
        }
    });
}

void ProductAttributesTab::deleteOption(const QString& optionId, const QString& groupId)
{
    const QPointer<ProductAttributesTab> self(this);
    page_.prompts().confirm(&page_, productText("Delete option", "حذف الخيار"),
                            productText("Delete this option?", "حذف هذا الخيار؟"), productText("Delete", "حذف"),
                            appColors().error, [self, optionId, groupId](bool yes) {
                                if (!self || !yes) return;
                                try {
                                    self->service().deleteOption(optionId);
                                    self->loadOptions(groupId);
                                } catch (const std::exception& error) {
                                    self->reportError(error);
                                }
                            });
}

}  // namespace orvo

#include "moc_product_attributes_tab.cpp"
