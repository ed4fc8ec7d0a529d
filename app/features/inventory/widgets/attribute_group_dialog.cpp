/*
 * Builds the settings form of an attribute group and hands the result to a callback, leaving any
 * storing to the caller. The constructor fills the fields from a starting form, form() reads the
 * widgets back into a plain struct, and save() checks that struct before delivering it. A blank
 * number field and zero stand for each other in both directions, so numberField and readNumber
 * have to stay in step. The callback is moved out of done_ as it fires, which limits it to one
 * call however the dialog ends.
 */
#include "app/features/inventory/widgets/attribute_group_dialog.h"

#include "app/features/inventory/widgets/product_dialog_parts.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QButtonGroup>
#include "app/widgets/material_icons.h"
#include "app/widgets/toggle_switch.h"
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

QLabel* groupSection(const char* title, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(title), parent);
    QFont f = label->font();
    f.setBold(true);
    f = AppFonts::scaled(f, 0.85);
    label->setFont(f);
    return label;
}

QLabel* groupNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-style: italic; font-size: small;")
                             .arg(AppTheme::current().colors.textSecondary.name()));
    return label;
}

}  // namespace

// Falls back to 0 for whatever toInt rejects: blank text, "2.5", letters, or a number too large
// for int. " 4 " gives 4 and "-3" gives -3, so callers cannot take the result to be non-negative.
int AttributeGroupDialog::readNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString AttributeGroupDialog::limitsProblem(const AttributeGroupFormData& form)
{
    // A maximum of 0 means no limit and must not be compared: minimum 3 with maximum 0 passes
    // here, while minimum 3 with maximum 2 fails.
    if (form.maxSelections > 0 && form.minSelections > form.maxSelections)
        return productText("Min selections cannot be more than max selections",
                           "لا يمكن أن يكون الحد الأدنى للاختيار أكبر من الحد الأقصى");
    // Needed besides the check above, since a single choice group with minimum 2 and maximum 0
    // gets past that one although only one option can be picked.
    if (form.selectionType == QLatin1String("single") && form.minSelections > 1)
        return productText("A single choice group can require at most 1 selection",
                           "مجموعة الاختيار الواحد تتطلب اختياراً واحداً على الأكثر");
    return {};
}

// Returns at once: open() shows the dialog window-modal without a nested event loop, so the
// outcome arrives through done. The parent is the context's top-level window, so the dialog can
// outlive the context widget itself.
AttributeGroupDialog* AttributeGroupDialog::showAttributeGroupDialog(
    QWidget* context, int displayOrder, bool editing, const std::optional<AttributeGroupFormData>& initial, Done done)
{
    auto* dialog = new AttributeGroupDialog(displayOrder, editing, initial, std::move(done),
                                            context ? context->window() : nullptr);
    dialog->open();
    return dialog;
}

// An edited group arrives through initial; without it a default-constructed form supplies the
// starting values. The order field is filled from displayOrder, not from the display order inside
// initial, so the caller decides it in both cases.
AttributeGroupDialog::AttributeGroupDialog(int displayOrder, bool editing,
                                           const std::optional<AttributeGroupFormData>& initial, Done done,
                                           QWidget* parent)
    : QDialog(parent), done_(std::move(done)), displayOrder_(displayOrder)
{
    prepareAttributeDialog(this, "attribute_group_dialog",
                           editing ? productText("Edit attribute group", "تعديل مجموعة الخصائص")
                                   : productText("New attribute group", "مجموعة خصائص جديدة"),
                           480, 760);
    const AttributeGroupFormData start = initial.value_or(AttributeGroupFormData{});
    auto* column = new QVBoxLayout(this);
    // The head: its symbol (a pencil when editing, a plus when new), the title
    // over its line, and a close button that ends the form without a result.
    const QColor primary = AppTheme::current().scheme.primary;
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* symbol = new QLabel(this);
    symbol->setObjectName(QStringLiteral("group_dialog_icon"));
    symbol->setPixmap(MaterialIcons::pixmap(editing ? 0xe3c9 : 0xe145, primary, 22, devicePixelRatioF()));
    head->addWidget(symbol, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    // Takes its text from the window title, so prepareAttributeDialog has to have run first.
    auto* title = new QLabel(windowTitle(), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    words->addWidget(title);
    words->addWidget(groupNote(editing ? QStringLiteral("Update the attribute group settings")
                                       : QStringLiteral("Create a new variant or modifier group"),
                               this));
    head->addLayout(words, 1);
    head->addWidget(makeDialogCloseButton(this, "group_dialog_close"), 0, Qt::AlignTop);
    column->addLayout(head);

    column->addWidget(groupSection("NAME", this));
    name_ = new QLineEdit(start.name, this);
    name_->setObjectName(QStringLiteral("group_name"));
    name_->setPlaceholderText(productText("e.g. Size, Color, Toppings", "مثال: الحجم، اللون، الإضافات"));
    column->addWidget(name_);
    column->addWidget(groupSection("TYPE", this));
    // The first string of each card is the stored value and must stay untranslated, as it is
    // compared with start.type and returned by form().
    column->addWidget(buildChoices(
        QStringLiteral("group_type"), type_,
        {{QStringLiteral("variant"), productText("Variant", "متغير"),
          productText("Changes product identity (e.g. Size S vs L)", "يغير هوية المنتج (مثل حجم صغير مقابل كبير)")},
         {QStringLiteral("modifier"), productText("Modifier", "إضافة"),
          productText("Add-ons that don't change the product (e.g. Extra cheese)",
                      "إضافات لا تغير المنتج (مثل جبنة إضافية)")}},
        start.type));
    column->addWidget(groupSection("SELECTION", this));
    column->addWidget(buildChoices(
        QStringLiteral("group_selection"), selection_,
        {{QStringLiteral("single"), productText("Single", "واحد"),
          productText("Customer picks ONE option", "العميل يختار خيار واحد فقط")},
         {QStringLiteral("multiple"), productText("Multiple", "متعدد"), QStringLiteral("Can select multiple options")}},
        start.selectionType));
    column->addWidget(groupSection("OPTIONS", this));
    // "Required" with the program's switch after it.
    auto* requiredRow = new QHBoxLayout;
    requiredRow->addWidget(new QLabel(productText("Required", "مطلوب"), this), 1);
    required_ = new ToggleSwitch(this);
    required_->setObjectName(QStringLiteral("group_required"));
    required_->setAccessibleName(productText("Required", "مطلوب"));
    required_->setChecked(start.required);
    requiredRow->addWidget(required_);
    column->addLayout(requiredRow);
    column->addWidget(groupNote(
        productText("Customer must select at least one option", "يجب على العميل اختيار خيار واحد على الأقل"), this));
    auto* form = new QFormLayout;
    min_ = numberField(QStringLiteral("group_min"), start.minSelections);
    max_ = numberField(QStringLiteral("group_max"), start.maxSelections);
    order_ = numberField(QStringLiteral("group_order"), displayOrder);
    form->addRow(productText("Min selections", "الحد الأدنى للاختيار"), min_);
    form->addRow(QString(), groupNote(productText("Minimum options required (e.g. Pick at least 2)",
                                                  "الحد الأدنى للخيارات المطلوبة"),
                                      this));
    form->addRow(productText("Max selections (0 = no limit)", "الحد الأقصى (0 = بلا حد)"), max_);
    form->addRow(QString(),
                 groupNote(productText("Maximum allowed (0 = unlimited)", "الحد الأقصى (0 = بلا حدود)"), this));
    form->addRow(productText("Display order", "ترتيب العرض"), order_);
    form->addRow(QString(), groupNote(productText("Lower number appears first", "الرقم الأصغر يظهر أولاً"), this));
    column->addLayout(form);

    auto* store = new QPushButton(productText("Save", "حفظ"), this);
    store->setObjectName(QStringLiteral("group_save"));
    store->setIcon(MaterialIcons::icon(editing ? 0xe5ca /* check */ : 0xe145 /* add */,
                                       AppTheme::current().scheme.onPrimary, 18));
    // The second callback reports an ending without a result. std::exchange empties done_ before
    // the call, so after a save nothing is left to call here and a delivered form is not followed
    // by a nullopt.
    addCancelSaveRow(this, column, store, [this] { save(); }, [this] {
        if (done_) std::exchange(done_, {})(std::nullopt);
    });
    if (!editing) name_->setFocus();
}

// Makes one row of checkable cards and returns the widget holding it. group is an output: it
// receives a new QButtonGroup, owned by that widget and exclusive by default, so checking one card
// unchecks the other. If current equals none of the values, no card starts checked.
QWidget* AttributeGroupDialog::buildChoices(const QString& objectName, QButtonGroup*& group,
                                            const std::vector<ChoiceCard>& cards,
                                            const QString& current)
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    group = new QButtonGroup(box);
    const QColor accent = AppTheme::current().scheme.primary;
    for (const auto& [value, label, hint] : cards) {
        // The label over a small hint, both centred; a tap anywhere on the card picks it.
        auto* card = new QPushButton(box);
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(10, 8, 10, 8);
        lines->setSpacing(2);
        auto* title = new QLabel(label, card);
        title->setObjectName(QStringLiteral("choiceLabel"));
        auto* note = new QLabel(hint, card);
        note->setObjectName(QStringLiteral("choiceHint"));
        note->setWordWrap(true);
        QFont small = note->font();
        // pixelSize() is -1 for a font sized in points, so each unit has its own branch. In pixels
        // 14 becomes 11, and 11 would become 9 but is held at 10.
        if (small.pixelSize() > 0) small.setPixelSize(std::max(10, small.pixelSize() * 85 / 100));
        else small.setPointSizeF(small.pointSizeF() * 0.85);
        note->setFont(small);
        note->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors.textSecondary.name()));
        for (QLabel* l : {title, note}) {
            l->setAlignment(Qt::AlignCenter);
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            lines->addWidget(l);
        }
        // A push button's size hint ignores the layout inside it, so room is reserved by hand: the
        // title, twice the hint's height, and 20 pixels for margins and spacing. An 18 pixel title
        // and a 15 pixel hint make 68.
        card->setMinimumHeight(title->sizeHint().height() + 2 * note->sizeHint().height() + 20);
        // Through the style sheet: the program-wide one would otherwise reset a plain font at polish.
        const auto emphasise = [title](bool on) {
            title->setStyleSheet(on ? QStringLiteral("font-weight: bold;") : QStringLiteral("font-weight: normal;"));
        };
        // Set once by hand because toggled fires only on a change: a card that starts unchecked
        // would get no call and no explicit weight.
        emphasise(value == current);
        connect(card, &QPushButton::toggled, title, emphasise);
        card->setObjectName(objectName + QLatin1Char('_') + value);
        card->setCheckable(true);
        card->setChecked(value == current);
        card->setProperty("value", value);
        // The checked fill is the accent at alpha 30 of 255, about 12 percent. HexArgb keeps that
        // alpha in the colour's name; the default format would drop it and paint a solid accent.
        card->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: palette(text); border: 1px "
                                           "solid %1; border-radius: 8px; padding: 8px; } QPushButton:checked { "
                                           "background: %2; border: 2px solid %3; font-weight: bold; }")
                                .arg(AppTheme::current().colors.border.name(),
                                     QColor(accent.red(), accent.green(), accent.blue(), 30).name(QColor::HexArgb),
                                     accent.name()));
        group->addButton(card);
        row->addWidget(card);
    }
    return box;
}

// Values below 1 are shown as an empty field, which readNumber turns back into 0, so an untouched
// 0 survives the round trip. The input hint only steers on-screen keyboards and rejects no typed
// text, which is why reading has its own fallback.
QLineEdit* AttributeGroupDialog::numberField(const QString& objectName, int value)
{
    auto* field = new QLineEdit(value >= 1 ? QString::number(value) : QString(), this);
    field->setObjectName(objectName);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

AttributeGroupFormData AttributeGroupDialog::form() const
{
    AttributeGroupFormData f;
    f.name = name_->text().trimmed();
    // With no card checked the struct keeps its default type; the same holds for the selection
    // kind below.
    if (auto* b = type_->checkedButton()) f.type = b->property("value").toString();
    if (auto* b = selection_->checkedButton()) f.selectionType = b->property("value").toString();
    f.required = required_->isChecked();
    f.minSelections = readNumber(min_->text());
    f.maxSelections = readNumber(max_->text());
    f.displayOrder = readNumber(order_->text());
    return f;
}

void AttributeGroupDialog::save()
{
    const AttributeGroupFormData f = form();
    if (f.name.isEmpty()) return;
    if (const QString problem = limitsProblem(f); !problem.isEmpty()) {
        EnhancedSnackBar::showError(this, problem);
        return;
    }
    // Reached only with a name and workable limits; the early returns above leave done_ in place
    // for another try. The callback runs while the dialog is still open, and accept() follows once
    // it returns, whatever came of the caller's write.
    if (done_) std::exchange(done_, {})(f);
    accept();
}

}  // namespace orvo

#include "moc_attribute_group_dialog.cpp"
