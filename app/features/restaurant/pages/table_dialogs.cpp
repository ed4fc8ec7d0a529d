/*
 * Builds the small forms that ask for a name with a capacity on request, for a table's details,
 * and for the table to transfer to. They store nothing outside themselves: input stays in their
 * fields and members, to be read through the accessors after the dialog is accepted. Cancel goes
 * straight to reject, while the confirming button runs a check that calls accept() once the input
 * will do. The capacity stepper changes the dialog's own capacity_ through a reference, so its
 * number needs no collecting at the end.
 */
#include "app/features/restaurant/pages/table_dialogs.h"

#include "app/features/restaurant/services/tables_management_controller.h"
#include "app/features/restaurant/services/tables_texts.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

using tables_text::pick;

namespace {

constexpr char16_t kStepUpGlyph = 0xe145;
constexpr char16_t kStepDownGlyph = 0xe15b;

// "Capacity  (-) n (+)"; minus only above 1. Round quiet buttons with drawn
// glyphs: a typed sign on a filled button read as a speck.
QToolButton* stepButton(QWidget* owner, char16_t glyph, const char* name)
{
    // The colours are taken once, when the button is made; an open dialog keeps them if the theme
    // changes.
    const ThemeData& theme = AppTheme::current();
    auto* button = new QToolButton(owner);
    button->setObjectName(QLatin1String(name));
    button->setIcon(MaterialIcons::icon(glyph, readableTone(theme.scheme.primary, theme.components.dialog.background), 20));
    button->setIconSize(QSize(20, 20));
    // The 18 px radius in the sheet is half of this side, which makes the button round; change the
    // two together.
    button->setFixedSize(36, 36);
    button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 18px; }")
                              .arg(theme.colors.border.name()));
    return button;
}

// `capacity` is held by reference in the click handlers, so it must live as long as `owner`; both
// callers pass a member of the dialog itself. `label` and `minusOut` hand the widgets back for a
// caller that sets the number later.
QHBoxLayout* capacityRow(QWidget* owner, qint64& capacity, QLabel*& label, QToolButton*& minusOut)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(pick("Capacity", "السعة"), owner));
    row->addStretch();
    auto* minus = stepButton(owner, kStepDownGlyph, "capacityMinus");
    auto* plus = stepButton(owner, kStepUpGlyph, "capacityPlus");
    label = new QLabel(QString::number(capacity), owner);
    label->setFont(AppFonts::scaled(label->font(), 1.4));
    // Keeps the minus button from shifting when the number grows from 9 to 10.
    label->setMinimumWidth(36);
    label->setAlignment(Qt::AlignCenter);
    // `label` is captured by value, which copies the pointer, so a caller may pass a local
    // variable, as EditTableDialog does. `capacity` stays a reference and shows the current number
    // each time.
    auto refresh = [&capacity, label, minus] {
        label->setText(QString::number(capacity));
        minus->setEnabled(capacity > 1);
    };
    // From 2 a click gives 1, and refresh then disables the button. The test repeats that limit,
    // so the handler itself does not step below 1.
    QObject::connect(minus, &QToolButton::clicked, owner, [&capacity, refresh] {
        if (capacity > 1) --capacity;
        refresh();
    });
    QObject::connect(plus, &QToolButton::clicked, owner, [&capacity, refresh] {
        ++capacity;
        refresh();
    });
    // Run once by hand so that a starting capacity of 1 shows the minus button disabled from the
    // beginning.
    refresh();
    row->addWidget(minus);
    row->addWidget(label);
    row->addWidget(plus);
    minusOut = minus;
    return row;
}

// Cancel, then the confirming action at the row's end. The way out is a quiet
// text action, as in the program's other dialogs; only the confirming one is filled.
QHBoxLayout* dialogActions(QDialog* dialog, const QString& confirmText, const std::function<void()>& confirm)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(pick("Cancel", "إلغاء"), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field
    // would then press one of them. With both switched off, Enter does just what a dialog connects
    // to it.
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(confirmText, dialog);
    ok->setObjectName(QStringLiteral("confirm"));
    ok->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The button runs `confirm` and does not close the dialog; the callback has to call accept()
    // itself. That lets a failed check leave the form open.
    QObject::connect(ok, &QPushButton::clicked, dialog, confirm);
    row->addWidget(cancel);
    row->addWidget(ok);
    return row;
}

}  // namespace

// With `withCapacity` false no stepper is built, and setCapacity then has no label or button to
// update.
TableNameDialog::TableNameDialog(const QString& title, const QString& hint, bool withCapacity, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setLayoutDirection(tables_text::arabic() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 600;"));
    column->addWidget(heading);
    column->addWidget(new QLabel(pick("Name", "الاسم"), this));
    name_ = new QLineEdit(this);
    name_->setPlaceholderText(hint);
    column->addWidget(name_);
    if (withCapacity) column->addLayout(capacityRow(this, capacity_, capacityLabel_, minus_));
    // Enter confirms whatever the field holds; an empty name then writes nothing.
    connect(name_, &QLineEdit::returnPressed, this, &QDialog::accept);
    column->addLayout(dialogActions(this, pick("Add", "إضافة"), [this] { confirm(); }));
    name_->setFocus();
    setMinimumWidth(340);
}

QString TableNameDialog::name() const { return name_->text().trimmed(); }

// Sets the member and the widgets together, because the stepper's own refresh runs on clicks and
// would not notice this change.
void TableNameDialog::setCapacity(qint64 capacity)
{
    capacity_ = capacity;
    if (capacityLabel_) capacityLabel_->setText(QString::number(capacity));
    if (minus_) minus_->setEnabled(capacity > 1);
}

// The Add button's path: a name of nothing but spaces is trimmed to empty, and the dialog stays
// open.
void TableNameDialog::confirm()
{
    if (!name().isEmpty()) accept();
}

// Capacity, shape and status are copied from `table` and edited as copies, so cancelling leaves
// the caller's table as it was. Name and position live in their text fields.
EditTableDialog::EditTableDialog(const db::RestaurantTable& table, bool enableReservations, QWidget* parent)
    : QDialog(parent), capacity_(table.capacity), shape_(table.shape), status_(table.status)
{
    setWindowTitle(pick("Edit table", "تعديل الطاولة"));
    setLayoutDirection(tables_text::arabic() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(windowTitle(), this);
    heading->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 600;"));
    column->addWidget(heading);
    column->addWidget(new QLabel(pick("Name", "الاسم"), this));
    name_ = new QLineEdit(table.name, this);
    column->addWidget(name_);
    QLabel* capacityLabel = nullptr;
    QToolButton* minus = nullptr;
    column->addLayout(capacityRow(this, capacity_, capacityLabel, minus));
    // A place on the plan, not a job post.
    column->addWidget(new QLabel(pick("Position (optional)", "الموضع (اختياري)"), this));
    auto* xy = new QHBoxLayout;
    x_ = new QLineEdit(QString::number(table.positionX), this);
    y_ = new QLineEdit(QString::number(table.positionY), this);
    x_->setPlaceholderText(QStringLiteral("X"));
    y_->setPlaceholderText(QStringLiteral("Y"));
    xy->addWidget(new QLabel(QStringLiteral("X"), this));
    xy->addWidget(x_);
    xy->addWidget(new QLabel(QStringLiteral("Y"), this));
    xy->addWidget(y_);
    column->addLayout(xy);
    // A grid rather than a form: a form puts each label at its row's top,
    // above the middle of the taller list beside it.
    auto* form = new QGridLayout;
    // rowCount() is taken before the pair is added, so each call goes below the rows already
    // there. The status row can thus be left out without renumbering.
    const auto addRow = [this, form](const QString& label, QComboBox* list) {
        const int row = form->rowCount();
        form->addWidget(new QLabel(label, this), row, 0, Qt::AlignLeading | Qt::AlignVCenter);
        form->addWidget(list, row, 1);
    };
    form->setColumnStretch(1, 1);
    auto* shapeBox = new QComboBox(this);
    // These words are both shown and stored: the handler below writes the list's text into shape_.
    // Translating them would change the stored value.
    shapeBox->addItems({QStringLiteral("rectangle"), QStringLiteral("circle")});
    // Another stored shape is offered as it stands and written back untouched.
    if (shapeBox->findText(shape_) < 0) shapeBox->addItem(shape_);
    shapeBox->setCurrentText(shape_);
    connect(shapeBox, &QComboBox::activated, this, [this, shapeBox](int) { shape_ = shapeBox->currentText(); });
    addRow(pick("Shape", "الشكل"), shapeBox);
    // Without reservations there is no list, and status_ keeps the value the table came with.
    if (enableReservations) {
        statusBox_ = new QComboBox(this);
        statusBox_->addItem(pick("Available", "متاح"), QStringLiteral("available"));
        statusBox_->addItem(pick("Reserved", "محجوز"), QStringLiteral("reserved"));
        // A status other than "reserved" shows as Available, but status_ is not changed by that:
        // `activated` fires on the user's pick, not on this call. An untouched list therefore
        // leaves the stored status alone.
        statusBox_->setCurrentIndex(status_ == QLatin1String("reserved") ? 1 : 0);
        connect(statusBox_, &QComboBox::activated, this,
                [this](int index) { status_ = statusBox_->itemData(index).toString(); });
        addRow(pick("Status", "الحالة"), statusBox_);
    }
    column->addLayout(form);
    positionError_ = new QLabel(tables_text::positionOutOfPlan(), this);
    positionError_->setObjectName(QStringLiteral("positionError"));
    positionError_->setWordWrap(true);
    // The theme's error red, deepened or lightened until it reads on the dialog.
    const ThemeData& theme = AppTheme::current();
    positionError_->setStyleSheet(QStringLiteral("color: %1;").arg(
        readableTone(theme.colors.error, theme.components.dialog.background).name()));
    positionError_->hide();
    column->addWidget(positionError_);
    // An empty name stops the save before the position is looked at. After that, one bad
    // coordinate is enough to show the error and keep the dialog open; a later try with both in
    // range hides it and accepts.
    column->addLayout(dialogActions(this, pick("Save", "حفظ"), [this] {
        if (name().isEmpty()) return;
        // Kept open with what was typed, so the user can correct it.
        const bool off = TablesManagementController::offThePlan(xText()) ||
                         TablesManagementController::offThePlan(yText());
        positionError_->setVisible(off);
        if (!off) accept();
    }));
    setMinimumWidth(360);
}

QString EditTableDialog::name() const { return name_->text().trimmed(); }
// Returned as typed, without the trimming name() does; turning the text into a number is left to
// the caller.
QString EditTableDialog::xText() const { return x_->text(); }
QString EditTableDialog::yText() const { return y_->text(); }

TransferTableDialog::TransferTableDialog(const std::vector<db::RestaurantTable>& candidates, const QStringList& labels,
                                         QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(pick("Transfer", "تحويل"));
    setLayoutDirection(tables_text::arabic() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(this);
    // The title in the dialog, as the other table dialogs: a window's own title bar may not be drawn.
    auto* heading = new QLabel(windowTitle(), this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 600;"));
    column->addWidget(heading);
    column->addWidget(new QLabel(pick("Table", "طاولة"), this));
    box_ = new QComboBox(this);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // `labels` may be shorter than `candidates`: with three tables and two labels, the third
        // shows its own name. The id travels as item data, so equal labels still lead to different
        // tables.
        box_->addItem(int(i) < labels.size() ? labels[qsizetype(i)] : candidates[i].name, candidates[i].id);
    }
    // A combo box selects its first entry as soon as one is added; this undoes it, so that no
    // table is chosen until the user picks one.
    box_->setCurrentIndex(-1);
    // Sized for ordinary names: one of hundreds of characters would stretch
    // the dialog across the screen; the list shortens it in the middle.
    box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box_->setMinimumContentsLength(24);
    box_->view()->setTextElideMode(Qt::ElideMiddle);
    column->addWidget(box_);
    auto* buttons = dialogActions(this, pick("Transfer", "تحويل"), [this] {
        if (box_->currentIndex() >= 0) accept();
    });
    // dialogActions made the button a child of this dialog, so it is found by name before its row
    // joins the column. Renaming "confirm" there would make this null.
    auto* ok = findChild<QPushButton*>(QStringLiteral("confirm"));
    // Set by hand because the index went to -1 before the connection below existed, so no signal
    // will do it.
    ok->setEnabled(false);
    connect(box_, &QComboBox::currentIndexChanged, ok, [ok](int index) { ok->setEnabled(index >= 0); });
    column->addLayout(buttons);
    setMinimumWidth(300);
}

QString TransferTableDialog::chosenTableId() const
{
    // Empty when nothing is chosen. Cancel does not clear a pick, so the caller has to go by the
    // dialog's result first.
    return box_->currentIndex() >= 0 ? box_->currentData().toString() : QString();
}

}  // namespace orvo

#include "moc_table_dialogs.cpp"
