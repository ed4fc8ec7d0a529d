/*
 * Shows the attribute groups assigned to one product as a column of cards, of which at most one is
 * open and lists its options. reset() forgets the former product's groups and load() reads the new
 * ones; both end in refresh(), which rebuilds the cards from the member state, so a change goes
 * into the state or the database first and is then redrawn. Clicks lead to a prompt of the page,
 * whose callback writes through the service and then reloads the groups or the open group's
 * options. Those callbacks hold the tab through a QPointer and do nothing once it is gone. An
 * empty product id means an unsaved product: the buttons are hidden and a note takes the place of
 * the cards.
 */
#include "app/features/inventory/widgets/product_attributes_tab.h"

#include "app/data/app_database.h"
#include "app/features/inventory/widgets/product_dialog_parts.h"
#include "app/widgets/deferred_delete.h"
#include "app/features/inventory/widgets/attribute_groups_page.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/focus_keeper.h"
#include "app/widgets/literal_text.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/tab_place.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace orvo {

namespace {

// Glyph code points from Unicode's private use area. Each fits in a single char16_t, so no
// surrogate pair is needed.
constexpr char16_t kAttrVariantIcon = 0xe1a1;   // inventory box
constexpr char16_t kAttrModifierIcon = 0xe146;  // add_box
constexpr char16_t kAttrEditIcon = 0xe3c9;
constexpr char16_t kAttrRemoveIcon = 0xe15d;  // remove_circle_outline
constexpr char16_t kAttrDeleteIcon = 0xe872;
constexpr char16_t kAttrAddIcon = 0xe145;
constexpr char16_t kAttrClosedIcon = 0xe5cc;  // chevron_right
constexpr char16_t kAttrOpenIcon = 0xe5c5;    // arrow_drop_down
// A closed group's chevron points the way the page reads.
constexpr char16_t kAttrClosedRtlIcon = 0xe5cb;  // chevron_left
constexpr char16_t kAttrEmptyOptionsIcon = 0xe03b;  // playlist_add

// A small rounded word in `tone` on a pale tint of it.
QLabel* attributeChip(const QString& text, const QColor& tone, QWidget* parent, const char* name)
{
    // The chip belongs to `parent` through Qt's ownership, so it goes away with the card or row
    // that shows it.
    auto* chip = new QLabel(text, parent);
    chip->setObjectName(QString::fromLatin1(name));
    QColor tint = tone;
    // Alpha 36 of 255 is about 14 percent, which lets the card show through the tint.
    tint.setAlpha(36);
    // The background is written as #AARRGGBB because the plain name() would drop the alpha and
    // paint the full tone. The words take a darker shade of the tone so that they stay readable on
    // the tint.
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 1px 8px; }")
                            .arg(tone.darker(130).name(), tint.name(QColor::HexArgb)));
    return chip;
}

// `parent` owns the button and is also the context of the connection, so `pressed` is disconnected
// when the card or row is destroyed.
QToolButton* iconButton(char16_t icon, const QColor& tone, const QString& tip, QWidget* parent, const char* name,
                        std::function<void()> pressed)
{
    auto* button = makeAttributeIconButton(icon, tone, tip, name, parent);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QToolButton::clicked, parent, std::move(pressed));
    return button;
}

}  // namespace

// While a list loads: a running bar, not words.
QProgressBar* ProductAttributesTab::runningBar(QWidget* parent, const char* name)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    // A range of 0 to 0 puts QProgressBar in its busy state: it moves without claiming a
    // percentage, as no total is known while a list loads.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    return bar;
}

// Builds the fixed frame once: header, message, bar, an empty layout for the cards and the add
// button. Later redraws change only the contents of cards_ and the visibility and text of the
// rest. The page is kept by reference, so it must outlive the tab.
ProductAttributesTab::ProductAttributesTab(ProductDetailsPage& page) : page_(page)
{
    setObjectName(QStringLiteral("product_attributes_tab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto* header = new QHBoxLayout;
    // Stretch 1 gives the spare width to the title and pushes the create button to the far edge.
    header->addWidget(makeProductSectionHeader(this, productText("Product attributes", "خصائص المنتج"), 0xe429 /* tune */,
                                               "product_attributes_section"),
                      1);
    const QColor primary = AppTheme::current().scheme.primary;
    createGroup_ = new QPushButton(MaterialIcons::icon(kAttrAddIcon, primary, 18),
                                   productText("Create new group", "إنشاء مجموعة جديدة"), this);
    createGroup_->setFlat(true);
    createGroup_->setObjectName(QStringLiteral("attribute_create_group"));
    connect(createGroup_, &QPushButton::clicked, this, &ProductAttributesTab::showCreateNewAttributeGroup);
    header->addWidget(createGroup_);
    column->addLayout(header);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("attribute_message"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    column->addWidget(message_);
    loading_ = runningBar(this, "attribute_groups_loading");
    column->addWidget(loading_);
    // Left empty here and filled by refreshCards(). Its place in the column keeps the cards
    // between the message and the add button.
    cards_ = new QVBoxLayout;
    column->addLayout(cards_);
    addAttribute_ = new QPushButton(MaterialIcons::icon(kAttrAddIcon, primary, 18), productText("Add Attribute", "إضافة صفة"),
                                    this);
    addAttribute_->setFlat(true);
    addAttribute_->setObjectName(QStringLiteral("attribute_add"));
    connect(addAttribute_, &QPushButton::clicked, this, &ProductAttributesTab::showAddAttributeDialog);
    column->addWidget(addAttribute_, 0, Qt::AlignLeft);
    // The trailing stretch takes the spare height, so a short list of cards stays at the top.
    column->addStretch(1);
}

// Builds a service on the page's database for each call, so the tab keeps no service of its own to
// renew.
ProductAttributeService ProductAttributesTab::service()
{
    return ProductAttributeService(page_.database());
}

// Read from the page's state at every call rather than stored, so a product that gets its id on
// saving is seen as stored from the next call on.
QString ProductAttributesTab::productId() const
{
    return page_.state().currentProduct_.id;
}

// Clears what belonged to the former product and redraws. For a stored product the bar then runs
// until load() clears the loading flag; an unsaved one has nothing to load, so the flag stays
// false and the note shows at once.
void ProductAttributesTab::reset()
{
    assigned_.clear();
    expandedAttributeGroupId_.reset();
    expandedGroupOptions_.clear();
    isLoadingAttributeGroups_ = !productId().isEmpty();
    refresh();
}

// Reads the assigned groups and redraws in the same call. The expanded group's id and its options
// are left alone, so an open card stays open when the groups are read again after an edit.
void ProductAttributesTab::load()
{
    if (productId().isEmpty()) return;
    try {
        assigned_ = service().getGroupsAssignedToProduct(productId());
    } catch (const std::exception&) {
        // A failed read leaves an empty list, which is drawn like a product with no groups; no
        // error notice appears here.
        assigned_.clear();
    }
    // Cleared after success and failure alike, otherwise the bar would run on and the cards would
    // stay undrawn.
    isLoadingAttributeGroups_ = false;
    refresh();
}

void ProductAttributesTab::reportError(const std::exception& error)
{
    // what() holds bytes, which are read as UTF-8.
    EnhancedSnackBar::showError(&page_, productText("Error", "خطأ") + QStringLiteral(": ") +
                                            QString::fromUtf8(error.what()));
}

// The one way to redraw the tab. The focus must be noted before refreshCards() removes the cards
// and given back afterwards, once their replacements exist.
void ProductAttributesTab::refresh()
{
    // The cards are made anew: the keys stay on the control of the same place.
    const FocusKeeper focus(this);
    refreshCards();
    // The add button is the fallback for the focus. While it is hidden, as for an unsaved product,
    // no fallback is passed.
    focus.restore(addAttribute_->isVisible() ? addAttribute_ : nullptr);
}

// Rebuilds the lower part of the tab from the state. Three cases share the message label: unsaved
// product, loading, and nothing assigned. In the remaining one the label is hidden and the cards
// are made.
void ProductAttributesTab::refreshCards()
{
    // takeAt() hands over the layout item but not its widget, which still belongs to the tab, so
    // the two are released separately.
    while (QLayoutItem* item = cards_->takeAt(0)) {
        // A click inside a card can lead here while its signal is still being delivered, as from
        // the toggle through toggleGroup() to refresh(). An immediate delete would destroy the
        // sending button, and the lambda holding the group id, under the running handler.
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
        message_->clear();
    } else if (assigned_.empty()) {
        message_->setText(productText("No attribute groups assigned to this product.",
                                      "لا توجد مجموعات خصائص معينة لهذا المنتج."));
    } else {
        message_->clear();
    }
    // An empty text hides the label, so it takes no room above the bar or the cards.
    message_->setVisible(!message_->text().isEmpty());
    // No group assigned: the words in a bordered box; an unsaved product's note stands alone.
    const QString messageSheet =
        stored ? QStringLiteral("QLabel#attribute_message { border: 1px solid %1; border-radius: 8px; padding: 16px; }")
                     .arg(AppTheme::current().colors.border.name())
               : QString();
    // Setting a style sheet makes Qt polish the widget again even if the text is equal, so an
    // unchanged one is skipped. A changed border colour alters the string and gets through.
    if (message_->styleSheet() != messageSheet) message_->setStyleSheet(messageSheet);
    loading_->setVisible(stored && isLoadingAttributeGroups_);
    // Cards are drawn only from a finished read. The old ones are already gone by now, so a
    // loading tab shows the bar alone.
    if (!stored || isLoadingAttributeGroups_) return;
    // Collects the tab stops card by card, in the order the cards are shown.
    QList<QWidget*> stops;
    for (const auto& g : assigned_) {
        QWidget* card = groupCard(g);
        cards_->addWidget(card);
        stops += tabStopsLaidOut(card);
    }
    // Made after the two buttons around them: Tab still reads them in between.
    placeTabStopsBefore(stops, addAttribute_);
}

// Makes one card: icon, name, details and buttons in the header, with the options below when the
// group is open. `group` refers into assigned_, which load() replaces, so the lambdas copy the id
// instead of keeping the reference.
QWidget* ProductAttributesTab::groupCard(const ProductAttributeGroupSummary& group)
{
    const AppColors& colors = AppTheme::current().colors;
    const QColor ink = palette().color(QPalette::WindowText);
    // Any type other than "modifier" is shown as a variant, an empty or unknown one included.
    const bool variant = group.type != QLatin1String("modifier");
    // An empty optional equals no id, so every card is closed when nothing is expanded.
    const bool open = expandedAttributeGroupId_ == group.id;
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("attribute_group_card"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    auto* header = new QHBoxLayout;
    auto* typeIcon = new QLabel(card);
    typeIcon->setObjectName(QStringLiteral("attribute_type_icon"));
    typeIcon->setPixmap(MaterialIcons::pixmap(variant ? kAttrVariantIcon : kAttrModifierIcon,
                                              variant ? colors.info : colors.warning, 22));
    header->addWidget(typeIcon);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* nameRow = new QHBoxLayout;
    // QPushButton takes a single ampersand as a shortcut mark, so a name such as "Salt & Pepper"
    // would lose it without literalAmpersands().
    auto* toggle = new QPushButton(literalAmpersands(group.name), card);
    toggle->setObjectName(QStringLiteral("attribute_group_toggle"));
    toggle->setFlat(true);
    toggle->setCursor(Qt::PointingHandCursor);
    // Makes the button look like a plain bold title while it keeps a button's focus and keyboard
    // use. The text colour comes from the palette, so it follows the theme.
    toggle->setStyleSheet(QStringLiteral("QPushButton { text-align: left; font-weight: bold; background: transparent; "
                                         "color: palette(window-text); border: none; padding: 0; }"));
    connect(toggle, &QPushButton::clicked, this, [this, id = group.id] { toggleGroup(id); });
    nameRow->addWidget(toggle);
    if (group.required)
        nameRow->addWidget(attributeChip(productText("Required", "مطلوب"), colors.error, card, "attribute_required_chip"));
    nameRow->addStretch(1);
    words->addLayout(nameRow);
    const QString type = variant ? productText("Variant", "متغير") : productText("Modifier", "إضافة");
    // The open group counts the options it shows, so an option just added counts.
    const qsizetype count = open ? qsizetype(expandedGroupOptions_.size()) : qsizetype(group.optionCount);
    // One option has wording of its own without a number; other counts fill %1, so 0 gives "0
    // options". In the Arabic text the marks U+2066 and U+2069 isolate the number as
    // left-to-right, so the words around it keep their order.
    auto* details = new QLabel(type + (count == 1 ? productText(" · 1 option", " · خيار واحد")
                                                  : productText(" · %1 options", " · \u2066%1\u2069 خيارات").arg(count)),
                               card);
    details->setObjectName(QStringLiteral("attribute_group_details"));
    words->addWidget(details);
    header->addLayout(words, 1);
    header->addWidget(iconButton(kAttrEditIcon, colors.info, productText("Edit", "تعديل"), card, "attribute_edit_group",
                                 [this, id = group.id] { editGroup(id); }));
    header->addWidget(iconButton(kAttrRemoveIcon, colors.error, productText("Remove", "إزالة"), card, "attribute_remove",
                                 [this, id = group.id] { unassignGroup(id); }));
    auto* chevron = new QLabel(card);
    chevron->setObjectName(QStringLiteral("attribute_chevron"));
    const char16_t closed = layoutDirection() == Qt::RightToLeft ? kAttrClosedRtlIcon : kAttrClosedIcon;
    chevron->setPixmap(MaterialIcons::pixmap(open ? kAttrOpenIcon : closed, ink, 22));
    header->addWidget(chevron);
    column->addLayout(header);
    if (open) addOptionsPanel(column, group.id, card);
    return card;
}

// Fills the lower part of the open card from expandedGroupOptions_. That list belongs to the
// expanded group only, so the method must be called just for that group's card; `groupId` serves
// the buttons and does not select the options.
void ProductAttributesTab::addOptionsPanel(QVBoxLayout* column, const QString& groupId, QWidget* card)
{
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    for (const auto& option : expandedGroupOptions_) column->addWidget(optionRow(option, groupId, card));
    if (expandedGroupOptions_.empty()) {
        auto* empty = new QHBoxLayout;
        auto* icon = new QLabel(card);
        icon->setPixmap(MaterialIcons::pixmap(kAttrEmptyOptionsIcon, palette().color(QPalette::PlaceholderText), 22));
        empty->addWidget(icon);
        empty->addWidget(new QLabel(productText("No options. Add options for this group.",
                                                "لا توجد خيارات. أضف خيارات لهذه المجموعة."),
                                    card), 1);
        column->addLayout(empty);
    }
    auto* add = new QPushButton(MaterialIcons::icon(kAttrAddIcon, AppTheme::current().scheme.primary, 18),
                                productText("New option", "خيار جديد"), card);
    add->setObjectName(QStringLiteral("attribute_new_option"));
    add->setFlat(true);
    // The id is copied into the lambda, as the reference may not outlive this call.
    connect(add, &QPushButton::clicked, this, [this, groupId] { addOption(groupId); });
    column->addWidget(add, 0, Qt::AlignLeft);
}

// Makes one line of the open card: order number, name, an optional default chip, an optional price
// chip, and the edit and delete buttons.
QWidget* ProductAttributesTab::optionRow(const ProductAttributeOption& option, const QString& groupId,
                                         QWidget* parent)
{
    const AppColors& colors = AppTheme::current().colors;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("attribute_option_row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 0, 0, 0);
    auto* order = new QLabel(QString::number(option.displayOrder), row);
    order->setObjectName(QStringLiteral("attribute_option_order"));
    order->setAlignment(Qt::AlignCenter);
    order->setMinimumSize(24, 24);
    order->setStyleSheet(QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 4px; }"));
    line->addWidget(order);
    line->addWidget(new QLabel(option.name, row));
    if (option.defaultSelected)
        line->addWidget(attributeChip(productText("Default", "افتراضي"), colors.success, row, "attribute_default_chip"));
    line->addStretch(1);
    // An adjustment of exactly zero gets no chip. A surcharge such as 2.5 is shown in the success
    // colour and a reduction such as -0.5 in the error colour.
    if (option.priceAdjustment != 0.0) {
        const bool up = option.priceAdjustment > 0;
        line->addWidget(attributeChip(AttributeGroupsPage::priceBadge(option.priceAdjustment),
                                      up ? colors.success : colors.error, row, "attribute_price_chip"));
    }
    // The whole option is copied, because loadOptions() replaces the list it comes from and the
    // edit form needs its current values. Deleting needs only the id.
    line->addWidget(iconButton(kAttrEditIcon, colors.info, productText("Edit", "تعديل"), row, "attribute_edit_option",
                               [this, option, groupId] { editOption(option, groupId); }));
    line->addWidget(iconButton(kAttrDeleteIcon, colors.error, productText("Delete", "حذف"), row, "attribute_delete_option",
                               [this, id = option.id, groupId] { deleteOption(id, groupId); }));
    return row;
}

// Offers the groups not yet assigned to this product and assigns the chosen one.
void ProductAttributesTab::showAddAttributeDialog()
{
    std::vector<ProductAttributeGroupSummary> groups;
    try {
        groups = service().getUnassignedGroupsForProduct(productId());
    } catch (const std::exception&) {
        // If the groups cannot be read, no dialog opens and no notice is shown.
        return;
    }
    // With nothing to choose from, a warning takes the place of an empty chooser.
    if (groups.empty()) {
        EnhancedSnackBar::showWarning(
            &page_, productText("No attribute groups yet. Add one to define variants (e.g. size) or modifiers "
                                "(e.g. extra cheese).",
                                "لا توجد مجموعات خصائص بعد. أضف مجموعة لتعريف المتغيرات (مثل الحجم) أو الإضافات "
                                "(مثل جبن إضافي)."));
        return;
    }
    // The callback runs when the user answers, by which time the tab may be gone. The QPointer
    // turns null in that case, where a captured `this` would dangle.
    const QPointer<ProductAttributesTab> self(this);
    page_.prompts().chooseAttributeGroup(&page_, groups, [self](const QString& groupId) {
        if (!self || groupId.isEmpty()) return;
        try {
            // The product id is read when the answer comes, not when the dialog opened.
            self->service().assignGroupToProduct(self->productId(), groupId);
            // whenDurable() is asked after the write, so the success notice is tied to a state
            // that includes it. If the write throws, this line is skipped and only the error
            // shows.
            EnhancedSnackBar::showSuccessOnceDurable(&self->page_, self->page_.database().connection().whenDurable(),
                                                     productText("Save", "حفظ"));
            self->load();
        } catch (const std::exception& error) {
            self->reportError(error);
        }
    });
}

// Creates a group, assigns it to this product and then offers to add its options.
void ProductAttributesTab::showCreateNewAttributeGroup()
{
    AttributeGroupFormData initial;
    // Proposes the next position counted from 0: with three groups assigned the form starts at 3.
    initial.displayOrder = int(assigned_.size());
    const QPointer<ProductAttributesTab> self(this);
    page_.prompts().editAttributeGroup(&page_, initial, false, [self](const AttributeGroupFormData& form) {
        if (!self || form.name.trimmed().isEmpty()) return;
        try {
            // The form arrives const, so a copy takes the trimmed name. The same name later titles
            // the options page.
            AttributeGroupFormData trimmed = form;
            trimmed.name = form.name.trimmed();
            // Creation comes first because the assignment needs the id it returns.
            const QString id = self->service().createAttributeGroup(trimmed);
            self->service().assignGroupToProduct(self->productId(), id);
            EnhancedSnackBar::showSuccessOnceDurable(&self->page_, self->page_.database().connection().whenDurable(),
                                                     productText("Save", "حفظ"));
            self->load();
            // Comes after load(), so the new group's card already stands behind the question.
            self->offerGroupOptions(id, trimmed.name);
        } catch (const std::exception& error) {
            self->reportError(error);
        }
    });
}

// Asks whether to fill the new group now. "Later" leaves it assigned without options; they can
// still be added from its card.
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
                                                                           // The tab is checked again, since it may have gone
                                                                           // while the options page was open.
                                                                           if (self) self->load();
                                                                       });
                            },
                            productText("Later", "لاحقاً"));
}

// Reads the group's current data before opening the form, because the card holds only a summary. A
// failed read or a group that no longer exists ends here without a notice.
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
            // Name, type and the required mark are drawn from assigned_, so the groups are read
            // again to show the change.
            self->load();
        } catch (const std::exception& error) {
            self->reportError(error);
        }
    });
}

// Takes the group off this product at once, without a question. The group itself is not deleted
// here and can be assigned again through the add button.
void ProductAttributesTab::unassignGroup(const QString& groupId)
{
    try {
        service().unassignGroupFromProduct(productId(), groupId);
        EnhancedSnackBar::showSuccessOnceDurable(&page_, page_.database().connection().whenDurable(),
                                                 productText("Remove", "إزالة"));
        // Otherwise the remembered id would make the group appear already open, with its old
        // options, if it were assigned again later.
        if (expandedAttributeGroupId_ == groupId) expandedAttributeGroupId_.reset();
        load();
    } catch (const std::exception& error) {
        reportError(error);
    }
}

// Opens a group or closes the open one. With A open, a click on B stores B's id and loads its
// options, and the redraw shows A closed.
void ProductAttributesTab::toggleGroup(const QString& groupId)
{
    if (expandedAttributeGroupId_ == groupId) {
        expandedAttributeGroupId_.reset();
        expandedGroupOptions_.clear();
        refresh();
        return;
    }
    expandedAttributeGroupId_ = groupId;
    // No refresh() is needed here, as loadOptions() ends with one.
    loadOptions(groupId);
}

// Replaces the list of the expanded group and redraws, so callers pass that group's id. A failed
// read empties the list, and the open card then shows its "No options" line instead of the former
// group's options.
void ProductAttributesTab::loadOptions(const QString& groupId)
{
    try {
        expandedGroupOptions_ = service().loadOptions(groupId);
    } catch (const std::exception&) {
        expandedGroupOptions_.clear();
    }
    refresh();
}

// Adds an option to the open group. A blank name is dropped without a notice, and a failed write
// leaves the shown list as it was.
void ProductAttributesTab::addOption(const QString& groupId)
{
    OptionForm initial;
    // Proposes the next position counted from 0: a group with two options starts the form at 2.
    initial.displayOrder = int(expandedGroupOptions_.size());
    const QPointer<ProductAttributesTab> self(this);
    page_.prompts().editOption(&page_, initial, false, [self, groupId](const OptionForm& form) {
        if (!self || form.name.trimmed().isEmpty()) return;
        ProductAttributeOption option;
        option.name = form.name.trimmed();
        // The form carries the adjustment as typed text; the service's parser turns it into the
        // number that is stored.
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
    // The form takes text, so the number is converted here and parsed back on saving; 2.5 is
    // offered as "2.5".
    initial.priceAdjustment = QString::number(option.priceAdjustment);
    initial.defaultSelected = option.defaultSelected;
    initial.displayOrder = option.displayOrder;
    const QPointer<ProductAttributesTab> self(this);
    page_.prompts().editOption(&page_, initial, true, [self, option, groupId](const OptionForm& form) {
        if (!self || form.name.trimmed().isEmpty()) return;
        // Starts from a copy of the old option, so the id, which the form does not carry, still
        // names the option to update.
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

// Asks before deleting, with the confirm button in the error colour. Any answer but yes changes
// nothing; after a deletion the options are read again, which also lowers the count on the open
// card.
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
