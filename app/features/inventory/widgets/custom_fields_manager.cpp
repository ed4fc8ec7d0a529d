/*
 * Draws fields_ as a grid of cards and writes what the user does on them back into that list.
 * Typing in a name or value and toggling a box change the entry in place and call changed();
 * adding, removing, moving, retyping and picking a day alter the list, call rebuild() for new
 * cards, then changed(). A card's widgets know their field only by the index captured when the
 * card was built, so a change of order or length must be followed by rebuild(). setCustomFields()
 * and setEditing() rebuild without reporting. Outside editing, the cards and the Add button only
 * ask the host to turn editing on.
 */
#include "app/features/inventory/widgets/custom_fields_manager.h"
#include "app/features/inventory/widgets/product_text.h"

#include "app/theme/app_theme.h"
#include "app/widgets/day_picker_dialog.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace orvo {

namespace {

// Field i sits at row i / 3, column i % 3, so the fifth field (i = 4) is in row 1, column 1.
constexpr int kCardColumns = 3;
// The order in which the type menu offers them.
constexpr CustomFieldType kFieldTypes[] = {CustomFieldType::text, CustomFieldType::number, CustomFieldType::boolean,
                                           CustomFieldType::date};

// Text leaves the switch and shares the final return, so a value outside the enum would also be
// drawn as text. The colour is read from the current theme at each call, which is why cards must
// be rebuilt when the theme changes.
QColor fieldTypeColor(CustomFieldType type)
{
    const AppColors& c = AppTheme::current().colors;
    switch (type) {
    case CustomFieldType::number: return c.accentGreen;
    case CustomFieldType::boolean: return c.accentOrange;
    case CustomFieldType::date: return c.accentPurple;
    case CustomFieldType::text: break;
    }
    return c.info;
}

// The type's drawn symbol: text, number, switch, calendar.
char16_t fieldTypeIcon(CustomFieldType type)
{
    switch (type) {
    case CustomFieldType::number: return 0xf045;   // pin
    case CustomFieldType::boolean: return 0xe9f6;  // toggle_on
    case CustomFieldType::date: return 0xe935;     // calendar_today
    case CustomFieldType::text: break;
    }
    return 0xe262;  // text_fields
}

// The type's name as the chip shows it; the stored name stays English.
QString fieldTypeLabel(CustomFieldType type)
{
    // Outside Arabic the label is the type's own name in capitals; the switch below serves the
    // Arabic page only.
    if (!productPageIsArabic()) return customFieldTypeName(type).toUpper();
    switch (type) {
    case CustomFieldType::number: return productText("NUMBER", "رقم");
    case CustomFieldType::boolean: return productText("BOOLEAN", "نعم/لا");
    case CustomFieldType::date: return productText("DATE", "تاريخ");
    case CustomFieldType::text: break;
    }
    return productText("TEXT", "نص");
}

// These buttons show only an icon, so the tooltip text also serves as the accessible name a screen
// reader announces. The parent owns the button and deletes it with the card.
QToolButton* cardButton(char16_t glyph, const QColor& colour, const QString& tip, const QString& objectName,
                        QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(MaterialIcons::icon(glyph, colour, 18));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setObjectName(objectName);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

// The text is not trimmed, so "TRUE" reads as true while " true", "1" and an empty value read as
// false.
bool CustomFieldsManager::readsTrue(const QString& value)
{
    return value.toLower() == QLatin1String("true");
}

// A date-time gives the day as written, without conversion to local time: "2024-05-01T23:30:00Z"
// opens on 1 May in any time zone. Text that is no date at all, such as one left from another
// field type, falls through to today.
QDate CustomFieldsManager::initialPickerDate(const QString& value)
{
    const QDateTime at = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
    if (at.isValid()) return at.date();
    const QDate day = QDate::fromString(value.trimmed(), Qt::ISODate);
    return day.isValid() ? day : QDate::currentDate();
}

CustomFieldsManager::CustomFieldsManager(std::function<void(const std::vector<CustomField>&)> onCustomFieldsChanged,
                                         std::function<void()> onEnableEditing, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onCustomFieldsChanged)), onEnableEditing_(std::move(onEnableEditing))
{
    setObjectName(QStringLiteral("custom_fields_manager"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* add = new QPushButton(productText("Add Field", "إضافة حقل"), this);
    add->setObjectName(QStringLiteral("product_add_custom_field"));
    connect(add, &QPushButton::clicked, this, &CustomFieldsManager::addCustomField);
    column->addWidget(add, 0, Qt::AlignRight);
    empty_ = new QLabel(this);
    empty_->setObjectName(QStringLiteral("custom_fields_empty"));
    empty_->setWordWrap(true);
    // A vertical Maximum keeps the box at the height of its text instead of sharing spare room
    // with the scroll area.
    empty_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The information symbol at the box's start, the words after it.
    auto* emptyRow = new QHBoxLayout(empty_);
    emptyRow->setContentsMargins(0, 0, 0, 0);
    // The symbol is a child widget laid over the label, so the text has to leave room for it: 16
    // for the symbol and 10 for the gap.
    empty_->setIndent(26);
    auto* info = new QLabel(empty_);
    info->setObjectName(QStringLiteral("custom_fields_empty_icon"));
    emptyRow->addWidget(info, 0, Qt::AlignVCenter);
    emptyRow->addStretch(1);
    ThemeChange::follow(this, [add, info] {
        add->setIcon(MaterialIcons::icon(0xe145 /* add */, AppTheme::current().scheme.onPrimary, 18));
        info->setPixmap(MaterialIcons::pixmap(0xe88e /* info */, AppTheme::current().colors.info, 16, info->devicePixelRatioF()));
    });
    column->addWidget(empty_);
    // The cards and the empty box take a theme switched while they show.
    ThemeChange::whenApplied(this, [this] { rebuild(); });
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The bar is always present, so the cards keep their width when a new row makes the list
    // overflow.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll_, 1);
    // Must come last: rebuild() uses both empty_ and scroll_, which do not exist before this
    // point.
    rebuild();
}

// Replaces the working copy without calling changed(), so the host does not get its own list
// reported back to it.
void CustomFieldsManager::setCustomFields(const std::vector<CustomField>& fields)
{
    fields_ = fields;
    rebuild();
}

void CustomFieldsManager::setEditing(bool editing)
{
    // An unchanged mode must not rebuild: that would delete the line edit being typed in, with its
    // focus and cursor.
    if (editing_ == editing) return;
    editing_ = editing;
    rebuild();
}

// Hands over the whole list, not the single edit, so call it only after fields_ is fully updated,
// sort orders included.
void CustomFieldsManager::changed()
{
    if (onChanged_) onChanged_(fields_);
}

// Makes every card again from fields_ and editing_, and shows either the empty box or the scroll
// area. All widgets of the earlier cards are deleted here, so a slot run by one of their signals
// must reach this through a queued connection, not directly.
void CustomFieldsManager::rebuild()
{
    empty_->setText(editing_ ? productText("No custom fields added yet. Click \"Add Field\" to create one.",
                                           "لم تتم إضافة حقول مخصصة بعد. انقر \"إضافة حقل\" لإنشاء حقل.")
                             : productText("No custom fields defined for this product.", "لا توجد حقول مخصصة لهذا المنتج."));
    // The words are indented past the symbol on the reading side.
    empty_->setStyleSheet(QStringLiteral("QLabel#custom_fields_empty { border: 1px solid %1; background: %2; border-radius: 8px; "
                                         "padding: 12px; }")
                              .arg(AppTheme::current().colors.infoBorder.name(QColor::HexArgb),
                                   AppTheme::current().colors.infoBackground.name(QColor::HexArgb)));
    empty_->setVisible(fields_.empty());
    scroll_->setVisible(!fields_.empty());
    // Has no parent until setWidget() below hands it to the scroll area. buildCard() uses cards_
    // as its parent, so it has to be set before the loop.
    cards_ = new QWidget;
    grid_ = new QGridLayout(cards_);
    grid_->setContentsMargins(0, 0, 8, 0);
    for (int i = 0; i < int(fields_.size()); ++i) grid_->addWidget(buildCard(i), i / kCardColumns, i % kCardColumns);
    // Equal stretch on all three columns, empty ones included, keeps a lone card at about a third
    // of the width.
    for (int c = 0; c < kCardColumns; ++c) grid_->setColumnStretch(c, 1);
    // The first row after the cards takes the spare height and so holds the cards at the top. With
    // 4 fields, (4 + 2) / 3 = 2: rows 0 and 1 hold cards and row 2 stretches.
    grid_->setRowStretch(int(fields_.size() + kCardColumns - 1) / kCardColumns, 1);
    scroll_->setWidget(cards_);  // deletes the previous cards
}

// Builds one card for the mode in force: name field, move and remove buttons, value editor and
// type chip while editing, plain labels otherwise. The index goes into the object names and the
// slots, and holds until the next rebuild().
QWidget* CustomFieldsManager::buildCard(int index)
{
    const CustomField& field = fields_[index];
    auto* card = new QFrame(cards_);
    card->setObjectName(QStringLiteral("custom_field_card_%1").arg(index));
    card->setFrameShape(QFrame::StyledPanel);
    // Installed in both modes, since eventFilter() tests editing_ itself. A press on one of the
    // card's plain labels arrives here too, because a label passes it on to its parent.
    card->installEventFilter(this);
    auto* column = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    auto* badge = new QLabel(card);
    badge->setObjectName(QStringLiteral("custom_field_badge_%1").arg(index));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(24, 24);
    // The type's symbol in its colour, on a light tint of it.
    const QColor typeColour = fieldTypeColor(field.type);
    QColor badgeTint = typeColour;
    badgeTint.setAlphaF(0.15f);
    badge->setPixmap(MaterialIcons::pixmap(fieldTypeIcon(field.type), typeColour, 16, badge->devicePixelRatioF()));
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(badgeTint.name(QColor::HexArgb)));
    top->addWidget(badge);
    if (editing_) {
        auto* name = new QLineEdit(field.name, card);
        name->setObjectName(QStringLiteral("custom_field_name_%1").arg(index));
        name->setPlaceholderText(productText("Field Name", "اسم الحقل"));
        name->setFrame(false);
        // textEdited fires for the user's typing only, not for text set by code. The slot does not
        // rebuild, as that would delete this line edit in the middle of the word.
        connect(name, &QLineEdit::textEdited, this, [this, index](const QString& text) {
            fields_[index].name = text;
            changed();
        });
        top->addWidget(name, 1);
        auto* up = cardButton(0xe5d8 /* arrow_upward */, AppTheme::current().colors.textSecondary, productText("Move Up", "تحريك لأعلى"),
                              QStringLiteral("custom_field_up_%1").arg(index), card);
        auto* down = cardButton(0xe5db /* arrow_downward */, AppTheme::current().colors.textSecondary, productText("Move Down", "تحريك لأسفل"),
                                QStringLiteral("custom_field_down_%1").arg(index), card);
        auto* remove = cardButton(0xe872 /* delete */, AppTheme::current().colors.error, productText("Remove Field", "إزالة الحقل"),
                                  QStringLiteral("custom_field_remove_%1").arg(index), card);
        // Queued: the buttons live on the cards these rebuild.
        connect(up, &QToolButton::clicked, this, [this, index] { moveFieldUp(index); }, Qt::QueuedConnection);
        connect(down, &QToolButton::clicked, this, [this, index] { moveFieldDown(index); }, Qt::QueuedConnection);
        connect(remove, &QToolButton::clicked, this, [this, index] { removeCustomField(index); },
                Qt::QueuedConnection);
        top->addWidget(up);
        top->addWidget(down);
        top->addWidget(remove);
    } else {
        auto* name = new QLabel(field.name.isEmpty() ? productText("Unnamed Field", "حقل بدون اسم") : field.name, card);
        QFont f = name->font();
        f.setWeight(QFont::DemiBold);
        name->setFont(f);
        top->addWidget(name, 1);
    }
    column->addLayout(top);
    if (editing_) {
        column->addWidget(buildValueEditor(index, card));
        column->addWidget(buildTypeChip(index, card), 0, Qt::AlignLeft);
    } else {
        column->addWidget(new QLabel(productText("Value:", "القيمة:"), card));
        // The stored text is shown as it is, so a boolean reads "true" or "false" here, not the
        // translated word its check box carries.
        auto* value =
            new QLabel(field.value.isEmpty() ? productText("No value set", "لا توجد قيمة") : field.value, card);
        value->setObjectName(QStringLiteral("custom_field_value_%1").arg(index));
        if (field.value.isEmpty())
            value->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors.textHint.name()));
        column->addWidget(value);
    }
    return card;
}

// Picks the widget by type: a check box, a button opening the day picker, or a line edit for text
// and numbers. All three store plain text in the field's value and share one object name, so a
// card's value can be found whatever its type.
QWidget* CustomFieldsManager::buildValueEditor(int index, QWidget* card)
{
    const CustomField& field = fields_[index];
    const QString objectName = QStringLiteral("custom_field_value_%1").arg(index);
    if (field.type == CustomFieldType::boolean) {
        auto* box =
            new QCheckBox(readsTrue(field.value) ? productText("True", "صح") : productText("False", "خطأ"), card);
        box->setObjectName(objectName);
        // Set before the signal is connected, so building the card reports no change. An empty
        // value therefore shows as False but stays empty until the box is toggled.
        box->setChecked(readsTrue(field.value));
        connect(box, &QCheckBox::toggled, this, [this, index, box](bool on) {
            fields_[index].value = on ? QStringLiteral("true") : QStringLiteral("false");
            box->setText(on ? productText("True", "صح") : productText("False", "خطأ"));
            changed();
        });
        return box;
    }
    if (field.type == CustomFieldType::date) {
        auto* pick = new QToolButton(card);
        pick->setObjectName(objectName);
        // A value that is not a date is still shown as written; only picking a day replaces it.
        pick->setText(field.value.isEmpty() ? productText("Select Date", "اختر تاريخاً") : field.value);
        pick->setIcon(MaterialIcons::icon(0xe935 /* calendar_today */, AppTheme::current().colors.textSecondary, 18));
        pick->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Connected directly, unlike the move buttons: the slot only opens the dialog, and the
        // card is rebuilt later, once a day is accepted.
        connect(pick, &QToolButton::clicked, this, [this, index] { openDatePicker(index); });
        return pick;
    }
    auto* edit = new QLineEdit(field.value, card);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(field.type == CustomFieldType::number ? productText("Enter number", "أدخل رقماً")
                                                                   : productText("Enter text value", "أدخل قيمة نصية"));
    // A hint to on-screen keyboards, not a check: whatever is typed is stored as text.
    if (field.type == CustomFieldType::number) edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(edit, &QLineEdit::textEdited, this, [this, index](const QString& text) {
        fields_[index].value = text;
        changed();
    });
    return edit;
}

QWidget* CustomFieldsManager::buildTypeChip(int index, QWidget* card)
{
    const CustomFieldType current = fields_[index].type;
    auto* chip = new QToolButton(card);
    chip->setObjectName(QStringLiteral("custom_field_type_%1").arg(index));
    chip->setText(fieldTypeLabel(current));
    chip->setIcon(MaterialIcons::icon(fieldTypeIcon(current), fieldTypeColor(current), 16));
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    chip->setPopupMode(QToolButton::InstantPopup);
    chip->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: 1px solid %1; border-radius: 10px; "
                                       "padding: 1px 8px; }")
                            .arg(fieldTypeColor(current).name()));
    // Owned by the chip, so it goes with the card at the next rebuild.
    auto* menu = new QMenu(chip);
    for (CustomFieldType type : kFieldTypes) {
        QAction* a = menu->addAction(MaterialIcons::icon(fieldTypeIcon(type), fieldTypeColor(type), 18), fieldTypeLabel(type));
        a->setCheckable(true);
        // The actions need no exclusive group: a pick rebuilds the card, and the new menu ticks
        // the type now stored.
        a->setChecked(type == current);
        // Queued because setFieldType() rebuilds, which deletes the menu and the action that is
        // still emitting.
        connect(a, &QAction::triggered, this, [this, index, type] { setFieldType(index, type); },
                Qt::QueuedConnection);
    }
    chip->setMenu(menu);
    return chip;
}

// Returns as soon as the dialog is open; the answer comes later through pickDate(), and closing
// the dialog without a day changes nothing.
void CustomFieldsManager::openDatePicker(int index)
{
    DayPickerDialog::Setup setup;
    setup.current = initialPickerDate(fields_[index].value);
    setup.earliest = QDate(1900, 1, 1);
    setup.latest = QDate(2100, 1, 1);
    setup.pickOnClick = true;  // one click takes a day, as Enter and a double click do
    setup.buttons = false;
    // The parent is the top-level window, not this widget, so the dialog can outlive the editor;
    // the slot below checks for that.
    auto* dialog = new DayPickerDialog(setup, window());
    dialog->setObjectName(QStringLiteral("custom_field_date_picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<CustomFieldsManager> self(this);
    connect(dialog, &QDialog::accepted, this, [self, index, dialog] {
        if (self) self->pickDate(index, dialog->day());
    });
    dialog->open();
}

// The index comes from when the dialog was opened, so its range is checked again here. 2 March
// 2025 is stored as "2025-03-02". The rebuild is what puts the new day on the button, whose text
// is set only when it is built.
void CustomFieldsManager::pickDate(int index, const QDate& day)
{
    if (index < 0 || index >= int(fields_.size()) || !day.isValid()) return;
    fields_[index].value = day.toString(Qt::ISODate);
    rebuild();
    changed();
}

void CustomFieldsManager::addCustomField()
{
    // Outside editing a click adds nothing: it asks the host for editing mode, and a further click
    // then adds the field.
    if (!editing_) {
        if (onEnableEditing_) onEnableEditing_();
        return;
    }
    CustomField field;
    // Taken before the push, so it equals the new field's position: the third field gets 2.
    field.sortOrder = int(fields_.size());
    fields_.push_back(field);
    rebuild();
    changed();
    const QPointer<CustomFieldsManager> self(this);
    // The scroll range grows only when the new cards have been laid out, so the jump to the end
    // waits for the next turn of the event loop.
    QTimer::singleShot(0, this, [self] {
        if (self) self->scroll_->verticalScrollBar()->setValue(self->scroll_->verticalScrollBar()->maximum());
    });
}

void CustomFieldsManager::removeCustomField(int index)
{
    if (index < 0 || index >= int(fields_.size())) return;
    fields_.erase(fields_.begin() + index);
    // Closes the gap so that sortOrder equals the position again: removing the middle of 0, 1, 2
    // leaves 0, 2, which becomes 0, 1.
    for (int i = 0; i < int(fields_.size()); ++i) fields_[i].sortOrder = i;
    rebuild();
    changed();
}

// The first field and an index out of range are left alone, with no report to the host.
void CustomFieldsManager::moveFieldUp(int index)
{
    if (index <= 0 || index >= int(fields_.size())) return;
    std::swap(fields_[index - 1], fields_[index]);
    // The swap carried each field's old sortOrder along, so both are set to their new positions.
    // Moving index 2 up gives that field 1 and the one it passed 2.
    fields_[index - 1].sortOrder = index - 1;
    fields_[index].sortOrder = index;
    rebuild();
    changed();
}

// Moving a field down is the same swap as moving the next one up: index 0 becomes moveFieldUp(1).
// The last field has nothing below it and stays.
void CustomFieldsManager::moveFieldDown(int index)
{
    if (index < 0 || index + 1 >= int(fields_.size())) return;
    moveFieldUp(index + 1);
}

void CustomFieldsManager::setFieldType(int index, CustomFieldType type)
{
    if (index < 0 || index >= int(fields_.size())) return;
    // The value text stays as typed; a boolean shows it as false unless it reads "true".
    fields_[index].type = type;
    // The badge, the chip and the kind of value editor all follow the type, so the card is built
    // anew. A number "12" turned into a boolean shows False, and turned back shows 12 again if the
    // box was not toggled.
    rebuild();
    changed();
}

// Outside editing, a tap on a card asks the host to edit.
bool CustomFieldsManager::eventFilter(QObject* watched, QEvent* event)
{
    if (!editing_ && event->type() == QEvent::MouseButtonPress && onEnableEditing_) onEnableEditing_();
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvo

#include "moc_custom_fields_manager.cpp"
