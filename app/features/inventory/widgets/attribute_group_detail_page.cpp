/*
 * Shows the options of one attribute group as cards and lets the user add, edit and delete them.
 * load reads the options into options_, and rebuild draws the page from that list alone. Changes
 * run the other way: a button opens a dialog, its answer comes back through a callback, and write
 * passes it to the service and then calls load again. The cards are therefore never patched in
 * place but made anew from what the database holds.
 */
#include "app/features/inventory/widgets/attribute_group_detail_page.h"

#include "app/core/app_logger.h"
#include "app/features/inventory/widgets/product_dialog_parts.h"
#include "app/features/inventory/widgets/attribute_option_dialog.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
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


// Gives 1.5 as "+1.50" and -0.5 as "-0.50"; the minus sign comes from the number itself, while the
// plus has to be added. Zero gives empty text, for which buildCard adds no second line.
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
    auto* title = makeLargeBoldTitle(groupName, this);
    title->setObjectName(QStringLiteral("detail_title"));
    alignToStart(title);
    column->addWidget(title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The cards stand on the page itself.
    scroll->setObjectName(QStringLiteral("detail_scroll"));
    // A style sheet also reaches the child widgets, so the rule names the three backgrounds it
    // clears instead of applying to every widget, and the cards keep their own. It works only
    // while the object names match; qt_scrollarea_viewport is the name Qt gives the viewport.
    scroll->setStyleSheet(QStringLiteral("#detail_scroll, #qt_scrollarea_viewport, #detail_list { background: transparent; }"));
    list_ = new QWidget(scroll);
    list_->setObjectName(QStringLiteral("detail_list"));
    column_ = new QVBoxLayout(list_);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);
    // Under a list of options: the add button at the end, as a floating one;
    // the empty state carries its own in the middle.
    add_ = newOptionButton(this);
    column->addWidget(add_, 0, Qt::AlignRight);
    // Has to come last: rebuild uses list_, column_ and add_, which must exist by then.
    load();
}

// If the read fails, options_ keeps what it held and the page is drawn from that: the last list
// read, or the empty state on the first load. The error goes to the log only, not to the user.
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
    // takeAt hands over the layout item, so it is deleted here; a stretch is an item without a
    // widget. The widgets go through deleteLater because a rebuild can follow from a click on one
    // of their own buttons, which must outlive the handling of that click.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Only one add button shows at a time: this one below a list of cards, or the one
    // buildEmptyState makes when there are none.
    add_->setVisible(!options_.empty());
    if (options_.empty()) {
        buildEmptyState();
        return;
    }
    for (const auto& o : options_) column_->addWidget(buildCard(o));
    // Takes up the spare height, so a few cards stay at the top instead of being spread over the
    // page.
    column_->addStretch(1);
}

// Makes both add buttons, so they look alike and lead to the same addOption. The parent decides
// their lifetime: the one on the page stays, the one in list_ goes with the next rebuild.
QPushButton* AttributeGroupDetailPage::newOptionButton(QWidget* parent)
{
    auto* add = new QPushButton(MaterialIcons::icon(0xe145 /* add */, AppTheme::current().scheme.onPrimary, 18),
                                productText("New option", "خيار جديد"), parent);
    add->setObjectName(QStringLiteral("detail_new_option"));
    connect(add, &QPushButton::clicked, this, &AttributeGroupDetailPage::addOption);
    return add;
}

void AttributeGroupDetailPage::buildEmptyState()
{
    // The list symbol in a tinted circle, the words, and the filled add button.
    const QColor primary = AppTheme::current().scheme.primary;
    auto* symbol = makeTintedSymbol(0xe896 /* list */, primary, 72, 36, list_);
    symbol->setObjectName(QStringLiteral("detail_empty_icon"));
    auto* empty = new QLabel(
        productText("No options. Add options for this group.", "لا توجد خيارات. أضف خيارات لهذه المجموعة."), list_);
    empty->setObjectName(QStringLiteral("detail_empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    auto* add = newOptionButton(list_);
    // Replaces the name set by newOptionButton, so the two buttons can be told apart while both
    // exist.
    add->setObjectName(QStringLiteral("detail_empty_new_option"));
    // This stretch and the one at the end share the spare height equally, which centres the
    // symbol, the words and the button vertically.
    column_->addStretch(1);
    column_->addWidget(symbol, 0, Qt::AlignHCenter);
    column_->addWidget(empty);
    column_->addWidget(add, 0, Qt::AlignHCenter);
    column_->addStretch(1);
}

QWidget* AttributeGroupDetailPage::buildCard(const ProductAttributeOption& option)
{
    const AppColors& colours = AppTheme::current().colors;
    auto* card = new QFrame(list_);
    card->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(card);
    auto* icon = makeTintedSymbol(0xe892 /* label */, AppTheme::current().scheme.primary, 40, 8, card);
    icon->setObjectName(QStringLiteral("detail_option_icon"));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(option.name, card);
    title->setObjectName(QStringLiteral("detail_option_name"));
    alignToStart(title);
    titleRow->addWidget(title);
    if (option.defaultSelected) {
        // The same word in both languages, as on the attribute groups page.
        auto* badge = new QLabel(QStringLiteral("Default"), card);
        badge->setObjectName(QStringLiteral("detail_default_badge"));
        const QColor tone = readableTone(colours.success, palette().color(QPalette::Window));
        QColor fill = colours.success;
        fill.setAlphaF(0.12f);
        // The fill is written with its alpha (HexArgb), since the plain colour name would drop it
        // and paint the badge solid. %1 is used for both text and border.
        badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %1; "
                                            "border-radius: 6px; padding: 0px 6px; font-size: small; }")
                                 .arg(tone.name(), fill.name(QColor::HexArgb)));
        titleRow->addWidget(badge);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    if (const QString sub = adjustmentSubtitle(option.priceAdjustment); !sub.isEmpty()) {
        auto* subtitle = new QLabel(sub, card);
        subtitle->setObjectName(QStringLiteral("detail_adjustment"));
        alignToStart(subtitle);
        subtitle->setStyleSheet(QStringLiteral("color: %1;")
                                    .arg((option.priceAdjustment > 0 ? colours.success : colours.error).name()));
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    auto* edit =
        makeAttributeIconButton(0xe3c9 /* edit */, colours.info, productText("Edit", "تعديل"), "detail_edit_option", card);
    auto* remove =
        makeAttributeIconButton(0xe872 /* delete */, colours.error, productText("Delete", "حذف"), "detail_delete_option", card);
    // The option is captured by value. The reference passed in points into options_, which load
    // replaces, so a stored reference could dangle by the time of the click.
    connect(edit, &QToolButton::clicked, this, [this, option] { editOption(option); });
    connect(remove, &QToolButton::clicked, this, [this, option] { deleteOption(option); });
    row->addWidget(edit);
    row->addWidget(remove);
    return card;
}

// Runs one change and reads the list again only if it went through. On an exception the user sees
// the message and the cards stay as they are, still matching the last read.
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
    // Counts from 0, so with three options numbered 0 to 2 the new one starts at 3 and lands at
    // the end. Should the number already be in use, loadOptions sorts the two by name.
    start.displayOrder = int(options_.size());
    // The dialog belongs to the window and can outlive this page. The QPointer turns null when the
    // page is destroyed, so a late answer is dropped instead of reaching a dead object.
    const QPointer<AttributeGroupDetailPage> self(this);
    auto* dialog = new AttributeOptionDialog(start, false, [self](const std::optional<ProductAttributeOption>& o) {
        // An answer without an option writes nothing. Capturing by reference is fine here because
        // write runs the action before it returns. The new id is not needed, as load reads it back
        // with the row.
        if (self && o) self->write([&] { (void)ProductAttributeService(self->db_).addOption(self->groupId_, *o); });
    }, window());
    dialog->open();
}

// The dialog starts from the card's copy of the option. Its answer must still carry the same id,
// because updateOption finds the row by it.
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
    // Only the id is kept for the callback, as deleteOption needs nothing else. The page is
    // checked again there, since it may be gone by the time the question is answered.
    askToDeleteOption(this, true, [self, id = option.id] {
        if (self) self->write([&] { ProductAttributeService(self->db_).deleteOption(id); });
    });
}

}  // namespace orvo

#include "moc_attribute_group_detail_page.cpp"
