/*
 * Shows the attribute groups as a column of cards and lets one of them be open at a time with its
 * options beneath. groups_, expandedGroupId_ and expandedOptions_ are the state; rebuild()
 * discards the drawn list and makes it anew from them, so a change of state shows only after a
 * rebuild. Add, edit and delete follow one path: a dialog calls back, write() runs the service
 * call and reports a failure, and after a success load() reads the data again. The callbacks hold
 * the page through a QPointer, as it may be gone when they run.
 */
#include "app/features/inventory/widgets/attribute_groups_page.h"

#include "app/core/app_logger.h"
#include "app/features/inventory/widgets/product_dialog_parts.h"
#include "app/features/inventory/widgets/attribute_group_dialog.h"
#include "app/features/inventory/widgets/attribute_option_dialog.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr char16_t kGroupsTuneIcon = 0xe429;
constexpr char16_t kGroupsAddIcon = 0xe145;
constexpr char16_t kGroupsVariantIcon = 0xe1a1;   // inventory box
constexpr char16_t kGroupsModifierIcon = 0xe146;  // add_box
constexpr char16_t kGroupsEditIcon = 0xe3c9;
constexpr char16_t kGroupsDeleteIcon = 0xe872;
constexpr char16_t kGroupsClosedIcon = 0xe5cc;  // chevron_right
constexpr char16_t kGroupsOpenIcon = 0xe5c5;    // arrow_drop_down
// A closed group's chevron points the way the page reads.
constexpr char16_t kGroupsClosedRtlIcon = 0xe5cb;  // chevron_left

QLabel* groupBadge(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* badge = new QLabel(text, parent);
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %1; border-radius: 6px; "
                                        "padding: 0px 6px; font-size: small; }")
                             .arg(colour.name()));
    return badge;
}

}  // namespace

// Only the plus sign is added here; a negative amount appears as formatCurrency writes it. Zero
// gives an empty string, which buildOptionRow takes as no badge at all.
QString AttributeGroupsPage::priceBadge(double usd)
{
    if (usd == 0.0) return {};
    const QString money = CurrencyService::formatCurrency(QStringLiteral("USD"), usd);
    return usd > 0 ? QLatin1Char('+') + money : money;
}

// Keeps a reference to db, which therefore has to outlive the page.
AttributeGroupsPage::AttributeGroupsPage(AppDatabase& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("attribute_groups_page"));
    // Set before any card is built, because buildCard picks the chevron by this direction.
    setLayoutDirection(LocaleService::instance().layoutDirection());
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* titleIcon = new QLabel(this);
    titleIcon->setObjectName(QStringLiteral("attribute_groups_title_icon"));
    titleIcon->setPixmap(MaterialIcons::pixmap(kGroupsTuneIcon, AppTheme::current().scheme.primary, 22));
    auto* title = makeLargeBoldTitle(productText("Attribute groups", "مجموعات الخصائص"), this);
    headerAdd_ = new QPushButton(MaterialIcons::icon(kGroupsAddIcon, AppTheme::current().scheme.onPrimary, 18),
                                 productText("New attribute group", "مجموعة خصائص جديدة"), this);
    headerAdd_->setObjectName(QStringLiteral("new_attribute_group"));
    connect(headerAdd_, &QPushButton::clicked, this, &AttributeGroupsPage::addGroup);
    header->addWidget(titleIcon);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(headerAdd_);
    column->addLayout(header);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll);
    listColumn_ = new QVBoxLayout(list_);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);
    // Comes last because load() ends in rebuild(), which uses headerAdd_, list_ and listColumn_.
    load();
}

// Runs one service call and turns a std::exception into a log entry and a message. Callers reload
// only on true, so after a failure the list stays as it was drawn. Catching here also keeps the
// exception from travelling back through the dialog that invoked the callback.
bool AttributeGroupsPage::write(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error writing attribute groups"), error);
        EnhancedSnackBar::showError(this, productText("Error", "خطأ") + QStringLiteral(": ") +
                                              QString::fromUtf8(error.what()));
        return false;
    }
}

// Reads the groups, then the options of the open group if there is one, and redraws in any case.
// When listGroups throws, the assignment does not happen and groups_ keeps its earlier content, so
// a failed refresh leaves the former cards on screen.
void AttributeGroupsPage::load()
{
    try {
        groups_ = ProductAttributeService(db_).listGroups();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading attribute groups"), error);
    }
    if (expandedGroupId_) loadOptions();
    rebuild();
}

// expandedGroupId_ must hold a value, since it is dereferenced unchecked; both callers see to
// that. On failure the list is emptied, unlike groups_ in load(), so no earlier options remain.
void AttributeGroupsPage::loadOptions()
{
    try {
        expandedOptions_ = ProductAttributeService(db_).loadOptions(*expandedGroupId_);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading attribute options"), error);
        expandedOptions_.clear();
    }
}

// Keeps at most one group open. With A open, a call for B drops A's options and loads B's; a
// second call for B closes it and leaves none open. The options are cleared first because in
// either case they belong to the group that was open before.
void AttributeGroupsPage::toggleGroupExpansion(const QString& groupId)
{
    expandedOptions_.clear();
    if (expandedGroupId_ == groupId) {
        expandedGroupId_.reset();
    } else {
        expandedGroupId_ = groupId;
        loadOptions();
    }
    rebuild();
}

void AttributeGroupsPage::rebuild()
{
    // An item taken from the layout belongs to the caller and is deleted here, while its widget
    // goes through deleteLater and so lives until control is back in the event loop. widget() is
    // null for the stretches, which need only their item deleted.
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // The empty state below brings its own add button, so the header's is hidden to avoid showing
    // two.
    headerAdd_->setVisible(!groups_.empty());
    if (groups_.empty()) {
        auto* empty = new QLabel(productText("No attribute groups yet. Add one to define variants (e.g. size) or "
                                             "modifiers (e.g. extra cheese).",
                                             "لا توجد مجموعات خصائص بعد. أضف مجموعة لتعريف المتغيرات (مثل الحجم) أو "
                                             "الإضافات (مثل جبن إضافي)."),
                                 list_);
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignCenter);
        auto* add = new QPushButton(productText("New attribute group", "مجموعة خصائص جديدة"), list_);
        connect(add, &QPushButton::clicked, this, &AttributeGroupsPage::addGroup);
        // The tune symbol in a tinted circle above the words.
        auto* symbol = makeTintedSymbol(0xe429 /* tune */, AppTheme::current().scheme.primary, 72, 36, list_);
        symbol->setObjectName(QStringLiteral("attribute_groups_empty_icon"));
        listColumn_->addStretch(1);
        listColumn_->addWidget(symbol, 0, Qt::AlignHCenter);
        listColumn_->addWidget(empty);
        listColumn_->addWidget(add, 0, Qt::AlignHCenter);
        listColumn_->addStretch(1);
        return;
    }
    for (const auto& [id, group] : groups_) {
        listColumn_->addWidget(buildCard(id, group));
        if (expandedGroupId_ == id) listColumn_->addWidget(buildOptions(id));
    }
    listColumn_->addStretch(1);
}

// Draws one group from its stored settings. Text that matches neither known value still gets a
// card: a type other than "variant" is shown as a modifier, and a selection kind other than
// "multiple" as single.
QWidget* AttributeGroupsPage::buildCard(const QString& id, const AttributeGroupFormData& group)
{
    const AppColors& colours = AppTheme::current().colors;
    auto* card = new QFrame(list_);
    card->setObjectName(QStringLiteral("attribute_group_card"));
    // eventFilter finds the group to open through this property; without it a click on the card is
    // ignored.
    card->setProperty("groupId", id);
    card->setFrameShape(QFrame::StyledPanel);
    card->installEventFilter(this);
    auto* row = new QHBoxLayout(card);
    const bool variant = group.type == QLatin1String("variant");
    auto* icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("attribute_group_type_icon"));
    icon->setPixmap(MaterialIcons::pixmap(variant ? kGroupsVariantIcon : kGroupsModifierIcon,
                                          variant ? colours.info : colours.accentOrange, 22));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    auto* name = new QLabel(group.name, card);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    top->addWidget(name);
    if (group.required) top->addWidget(groupBadge(productText("Required", "مطلوب"), colours.error, card));
    top->addStretch();
    texts->addLayout(top);
    auto* badges = new QHBoxLayout;
    badges->addWidget(groupBadge(variant ? productText("Variant", "متغير") : productText("Modifier", "إضافة"),
                                 variant ? colours.info : colours.accentOrange, card));
    const bool multiple = group.selectionType == QLatin1String("multiple");
    // The selection badge: a check-box or radio-button symbol before its word.
    auto* selection = new QFrame(card);
    selection->setObjectName(QStringLiteral("attribute_group_selection_badge"));
    // The rule is bound to the object name because style sheets reach child widgets too, and
    // QLabel derives from QFrame: a plain QFrame rule would draw the border around the icon and
    // the word as well.
    selection->setStyleSheet(QStringLiteral("QFrame#attribute_group_selection_badge { border: 1px solid %1; border-radius: 6px; }")
                                 .arg(colours.textSecondary.name()));
    auto* selectionRow = new QHBoxLayout(selection);
    selectionRow->setContentsMargins(5, 0, 6, 0);
    selectionRow->setSpacing(3);
    auto* selectionIcon = new QLabel(selection);
    selectionIcon->setObjectName(QStringLiteral("attribute_group_selection_icon"));
    selectionIcon->setPixmap(MaterialIcons::pixmap(multiple ? 0xe834 /* check_box */ : 0xe837 /* radio_button_checked */,
                                                   colours.textSecondary, 12, selectionIcon->devicePixelRatioF()));
    selectionRow->addWidget(selectionIcon);
    auto* selectionWords = new QLabel(multiple ? productText("Multiple", "متعدد") : productText("Single", "واحد"), selection);
    selectionWords->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: small; }").arg(colours.textSecondary.name()));
    selectionRow->addWidget(selectionWords);
    badges->addWidget(selection);
    badges->addStretch();
    texts->addLayout(badges);
    row->addLayout(texts, 1);
    auto* edit = makeAttributeIconButton(kGroupsEditIcon, colours.info, productText("Edit", "تعديل"), "attribute_group_edit", card);
    // id is captured by value, as the parameter refers into groups_, which load() replaces while
    // the page lives on.
    connect(edit, &QToolButton::clicked, this, [this, id] { editGroup(id); });
    row->addWidget(edit);
    auto* chevron = new QLabel(card);
    chevron->setObjectName(QStringLiteral("attribute_group_chevron"));
    const char16_t closed = layoutDirection() == Qt::RightToLeft ? kGroupsClosedRtlIcon : kGroupsClosedIcon;
    chevron->setPixmap(MaterialIcons::pixmap(expandedGroupId_ == id ? kGroupsOpenIcon : closed,
                                             palette().color(QPalette::WindowText), 22));
    row->addWidget(chevron);
    return card;
}

// Lists expandedOptions_ without a fresh query, so it may be called only for the group that is
// open. groupId is merely handed on to the actions of the rows and the add button.
QWidget* AttributeGroupsPage::buildOptions(const QString& groupId)
{
    auto* panel = new QFrame(list_);
    panel->setObjectName(QStringLiteral("attribute_group_options"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 0, 0, 8);
    const ThemeData& theme = AppTheme::current();
    // A divider between the group's card and its options.
    auto* divider = new QFrame(panel);
    divider->setObjectName(QStringLiteral("attribute_group_options_divider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme.colors.divider.name()));
    column->addWidget(divider);
    for (const auto& option : expandedOptions_) column->addWidget(buildOptionRow(option, groupId, panel));
    const bool none = expandedOptions_.empty();
    if (none) {
        // A list-add symbol over the words.
        auto* symbol = new QLabel(panel);
        symbol->setObjectName(QStringLiteral("attribute_group_no_options_icon"));
        symbol->setPixmap(MaterialIcons::pixmap(0xe03b /* playlist_add */, theme.colors.textSecondary, 32,
                                                symbol->devicePixelRatioF()));
        column->addWidget(symbol, 0, Qt::AlignHCenter);
        auto* words = new QLabel(
            productText("No options. Add options for this group.", "لا توجد خيارات. أضف خيارات لهذه المجموعة."), panel);
        words->setAlignment(Qt::AlignCenter);
        column->addWidget(words);
    }
    // Filled when the group has no options yet, outlined under a list of them.
    auto* add = new QPushButton(
        MaterialIcons::icon(kGroupsAddIcon, none ? theme.scheme.onPrimary : theme.components.outlinedButton.foreground, 18),
        productText("New option", "خيار جديد"), panel);
    add->setObjectName(QStringLiteral("new_attribute_option"));
    if (!none) add->setProperty("variant", QStringLiteral("outlined"));
    connect(add, &QPushButton::clicked, this, [this, groupId] { addOptionToGroup(groupId); });
    column->addWidget(add);
    return panel;
}

QWidget* AttributeGroupsPage::buildOptionRow(const ProductAttributeOption& option, const QString& groupId,
                                             QWidget* parent)
{
    const AppColors& colours = AppTheme::current().colors;
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* order = new QLabel(QString::number(option.displayOrder), row);
    order->setFixedSize(24, 24);
    order->setAlignment(Qt::AlignCenter);
    order->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(colours.surfaceVariant.name()));
    line->addWidget(order);
    line->addWidget(new QLabel(option.name, row));
    if (option.defaultSelected) line->addWidget(groupBadge(QStringLiteral("Default"), colours.success, row));
    // An option without a price change gets no badge. Otherwise the colour follows the sign: 5.0
    // is drawn in the success colour, -2.0 in the error colour.
    if (const QString price = priceBadge(option.priceAdjustment); !price.isEmpty()) {
        QLabel* badge = groupBadge(price, option.priceAdjustment > 0 ? colours.success : colours.error, row);
        badge->setObjectName(QStringLiteral("option_price_badge"));
        line->addWidget(badge);
    }
    line->addStretch();
    auto* edit = makeAttributeIconButton(kGroupsEditIcon, colours.info, productText("Edit", "تعديل"), "attribute_option_edit", row);
    auto* remove =
        makeAttributeIconButton(kGroupsDeleteIcon, colours.error, productText("Delete", "حذف"), "attribute_option_delete", row);
    // Both handlers carry their own copy of the option, because expandedOptions_ is cleared or
    // refilled by the next toggle or load.
    connect(edit, &QToolButton::clicked, this, [this, option, groupId] { editOption(option, groupId); });
    connect(remove, &QToolButton::clicked, this, [this, option, groupId] { deleteOption(option, groupId); });
    line->addWidget(edit);
    line->addWidget(remove);
    return row;
}

// The suggested display order is the number of groups, so with three groups the new one is offered
// 3. With none it is 0, which the dialog shows as a blank field and reads back as 0.
void AttributeGroupsPage::addGroup()
{
    const QPointer<AttributeGroupsPage> self(this);
    AttributeGroupDialog::showNewAttributeGroupDialog(
        this, int(groups_.size()), [self](const std::optional<AttributeGroupFormData>& form) {
            // The dialog belongs to the top-level window, not to the page, so the page can be
            // destroyed while the form is open; self is null then and has to be tested first. A
            // missing form means the user cancelled.
            if (!self || !form) return;
            if (self->write([&] { (void)ProductAttributeService(self->db_).createAttributeGroup(*form); }))
                self->load();
        });
}

void AttributeGroupsPage::editGroup(const QString& groupId)
{
    // Looks the group up by id, so the form starts from the settings last loaded; an id that is
    // not in groups_ opens nothing.
    const auto group = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.first == groupId; });
    if (group == groups_.end()) return;
    const QPointer<AttributeGroupsPage> self(this);
    AttributeGroupDialog::showAttributeGroupDialog(
        this, group->second.displayOrder, true, group->second,
        [self, groupId](const std::optional<AttributeGroupFormData>& form) {
            if (!self || !form) return;
            if (self->write([&] { ProductAttributeService(self->db_).updateAttributeGroup(groupId, *form); }))
                self->load();
        });
}

void AttributeGroupsPage::addOptionToGroup(const QString& groupId)
{
    ProductAttributeOption start;
    // expandedOptions_ says something only about the open group: with two options there, the new
    // one is offered order 2. For a group that is not open the count is not at hand, so the order
    // starts at 0.
    start.displayOrder = expandedGroupId_ == groupId ? int(expandedOptions_.size()) : 0;
    const QPointer<AttributeGroupsPage> self(this);
    auto* dialog = new AttributeOptionDialog(start, false, [self, groupId](const std::optional<ProductAttributeOption>& o) {
        if (!self || !o) return;
        if (self->write([&] { (void)ProductAttributeService(self->db_).addOption(groupId, *o); })) self->load();
    }, window());
    dialog->open();
}

void AttributeGroupsPage::editOption(const ProductAttributeOption& option, const QString& groupId)
{
    const QPointer<AttributeGroupsPage> self(this);
    auto* dialog = new AttributeOptionDialog(option, true, [self](const std::optional<ProductAttributeOption>& o) {
        if (!self || !o) return;
        if (self->write([&] { ProductAttributeService(self->db_).updateOption(*o); })) self->load();
    }, window());
    dialog->open();
}

void AttributeGroupsPage::deleteOption(const ProductAttributeOption& option, const QString& groupId)
{
    const QPointer<AttributeGroupsPage> self(this);
    // Nothing is deleted until this callback runs. It copies only the option's id, and && stops at
    // a null page before write() is reached.
    askToDeleteOption(this, false, [self, id = option.id] {
        if (self && self->write([&] { ProductAttributeService(self->db_).deleteOption(id); })) self->load();
    });
}

// A tap on a group card, outside its buttons, opens or closes its options.
bool AttributeGroupsPage::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed on the group cards in buildCard. A QToolButton accepts its own mouse
    // release, so a click on Edit does not reach the card; the plain labels ignore theirs, so a
    // click on them does.
    if (event->type() == QEvent::MouseButtonRelease) {
        const QString id = watched->property("groupId").toString();
        // Queued because the toggle rebuilds the list and so discards the very card whose release
        // is being delivered; this way the delivery finishes first. With the page as context
        // object, a pending call is dropped if the page is destroyed.
        if (!id.isEmpty()) QMetaObject::invokeMethod(this, [this, id] { toggleGroupExpansion(id); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvo

#include "moc_attribute_groups_page.cpp"
