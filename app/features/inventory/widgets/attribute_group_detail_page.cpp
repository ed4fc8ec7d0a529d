#include "app/features/inventory/widgets/attribute_group_detail_page.h"

#include "app/core/app_logger.h"
#include "app/features/inventory/widgets/product_dialog_parts.h"
#include "app/features/inventory/widgets/attribute_option_dialog.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

QString AttributeGroupDetailPage::adjustmentSubtitle(double usd)
{
    if (usd == 0.0) return {};
    return usd > 0 ? QStringLiteral("+") + QString::number(usd, 'f', 2) : QString::number(usd, 'f', 2);
}

AttributeGroupDetailPage::AttributeGroupDetailPage(AppDatabase& db, QString groupId, const QString& groupName,
                                                   QWidget* parent)
    : QWidget(parent), db_(db), groupId_(std::move(groupId))
{
    setObjectName(QStringLiteral("attribute_group_detail_page"));
    setLayoutDirection(LocaleService::instance().layoutDirection());
    auto* column = new QVBoxLayout(this);
    column->addWidget(makeLargeBoldTitle(groupName, this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll);
    column_ = new QVBoxLayout(list_);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);
    auto* add = new QPushButton(MaterialIcons::icon(0xe145 /* add */, AppTheme::current().scheme.onPrimary, 18),
                                productText("New option", "خيار جديد"), this);
    add->setObjectName(QStringLiteral("detail_new_option"));
    connect(add, &QPushButton::clicked, this, &AttributeGroupDetailPage::addOption);
    column->addWidget(add, 0, Qt::AlignRight);
    load();
}

void AttributeGroupDetailPage::load()
{
    try {
        options_ = ProductAttributeService(db_).loadOptions(groupId_);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading attribute options"), error);
    }
    rebuild();
}

void AttributeGroupDetailPage::rebuild()
{
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    if (options_.empty()) {
        auto* empty = new QLabel(
            productText("No options. Add options for this group.", "لا توجد خيارات. أضف خيارات لهذه المجموعة."), list_);
        empty->setObjectName(QStringLiteral("detail_empty"));
        empty->setAlignment(Qt::AlignCenter);
        column_->addStretch(1);
        column_->addWidget(empty);
    }
    for (const auto& o : options_) column_->addWidget(buildCard(o));
    column_->addStretch(1);
}

QWidget* AttributeGroupDetailPage::buildCard(const ProductAttributeOption& option)
{
    const AppColors& colours = AppTheme::current().colors;
    auto* card = new QFrame(list_);
    card->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(card);
    auto* icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("detail_option_icon"));
    icon->setPixmap(MaterialIcons::pixmap(0xe892 /* label */, AppTheme::current().scheme.primary, 20));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    QString title = option.name.toHtmlEscaped();
    if (option.defaultSelected)
        title += QStringLiteral("  <span style=\"color:%1\">Default</span>").arg(colours.success.name());
    texts->addWidget(new QLabel(title, card));
    if (const QString sub = adjustmentSubtitle(option.priceAdjustment); !sub.isEmpty()) {
        auto* subtitle = new QLabel(sub, card);
        subtitle->setObjectName(QStringLiteral("detail_adjustment"));
        subtitle->setStyleSheet(QStringLiteral("color: %1;")
                                    .arg((option.priceAdjustment > 0 ? colours.success : colours.error).name()));
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    auto* edit =
        makeAttributeIconButton(0xe3c9 /* edit */, colours.info, productText("Edit", "تعديل"), "detail_edit_option", card);
    auto* remove =
        makeAttributeIconButton(0xe872 /* delete */, colours.error, productText("Delete", "حذف"), "detail_delete_option", card);
    connect(edit, &QToolButton::clicked, this, [this, option] { editOption(option); });
    connect(remove, &QToolButton::clicked, this, [this, option] { deleteOption(option); });
    row->addWidget(edit);
    row->addWidget(remove);
    return card;
}

void AttributeGroupDetailPage::write(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error writing attribute options"), error);
        EnhancedSnackBar::showError(this, productText("Error", "خطأ") + QStringLiteral(": ") +
                                              QString::fromUtf8(error.what()));
        return;
    }
    load();
}

void AttributeGroupDetailPage::addOption()
{
    ProductAttributeOption start;
    start.displayOrder = int(options_.size());
    const QPointer<AttributeGroupDetailPage> self(this);
    auto* dialog = new AttributeOptionDialog(start, false, [self](const std::optional<ProductAttributeOption>& o) {
        if (self && o) self->write([&] { (void)ProductAttributeService(self->db_).addOption(self->groupId_, *o); });
    }, window());
    dialog->open();
}

void AttributeGroupDetailPage::editOption(const ProductAttributeOption& option)
{
    const QPointer<AttributeGroupDetailPage> self(this);
    auto* dialog = new AttributeOptionDialog(option, true, [self](const std::optional<ProductAttributeOption>& o) {
        if (self && o) self->write([&] { ProductAttributeService(self->db_).updateOption(*o); });
    }, window());
    dialog->open();
}

void AttributeGroupDetailPage::deleteOption(const ProductAttributeOption& option)
{
    const QPointer<AttributeGroupDetailPage> self(this);
    askToDeleteOption(this, true, [self, id = option.id] {
        if (self) self->write([&] { ProductAttributeService(self->db_).deleteOption(id); });
    });
}

}  // namespace orvo

#include "moc_attribute_group_detail_page.cpp"
