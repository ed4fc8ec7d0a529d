/*
 * Builds the modal form for a new warehouse and hands back what was typed. The constructor lays
 * out the fields and sends the confirming button to tryAccept(), which closes the dialog only when
 * name and code are filled. The dialog stores no warehouse itself: after it is accepted, the
 * caller reads values().
 */
#include "app/features/warehouse/pages/create_warehouse_dialog.h"
#include "app/features/warehouse/pages/warehouse_text.h"

#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/text_look.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

CreateWarehouseDialog::CreateWarehouseDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("createWarehouseDialog"));
    setWindowTitle(warehouseText("Create Warehouse", "إنشاء مستودع"));
    setModal(true);
    setMinimumWidth(400);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(warehouseText("Create Warehouse", "إنشاء مستودع"), this);
    QFont f = title->font();
    f.setBold(true);
    // QFontInfo gives the size really used, as QFont::pixelSize() is -1 for a font set in points.
    // A 13 px font becomes 15.6, rounded to 16.
    f.setPixelSize(qRound(QFontInfo(f).pixelSize() * 1.2));
    title->setFont(f);
    layout->addWidget(title);
    // Puts a label above its input. The order of the calls is the order on the form, and creating
    // the inputs in that order also gives the Tab order.
    auto field = [&](const QString& label, QWidget* input) {
        layout->addWidget(new QLabel(label, this));
        layout->addWidget(input);
    };
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("nameField"));
    field(warehouseText("Warehouse Name *", "اسم المستودع *"), name_);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("codeField"));
    field(warehouseText("Warehouse Code *", "رمز المستودع *"), code_);
    auto* note = new QLabel(warehouseText("Unique identifier for the warehouse", "معرّف فريد للمستودع"), this);
    note->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(appColors().textSecondary.name()));
    layout->addWidget(note);
    address_ = new QPlainTextEdit(this);
    TextLook::fitLines(address_, 2);
    field(warehouseText("Address", "العنوان"), address_);
    manager_ = new QLineEdit(this);
    field(warehouseText("Manager Name", "اسم المدير"), manager_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(warehouseText("Cancel", "إلغاء"), this);
    cancel->setProperty("variant", QStringLiteral("text"));  // only the confirming action is filled
    auto* create = new QPushButton(warehouseText("Create", "إنشاء"), this);
    // Enter in a one-line field presses this button; in the address box Enter starts a new line.
    create->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Goes through tryAccept() and not straight to accept(), or blank required fields would close
    // the form as accepted.
    connect(create, &QPushButton::clicked, this, &CreateWarehouseDialog::tryAccept);
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    layout->addLayout(buttons);
}

CreateWarehouseDialog::Values CreateWarehouseDialog::values() const
{
    // Trims the ends only, so line breaks inside the address stay. A name of three spaces comes
    // back empty, which is what the required check relies on.
    return {name_->text().trimmed(), code_->text().trimmed(), address_->toPlainText().trimmed(),
            manager_->text().trimmed()};
}

void CreateWarehouseDialog::setValues(const Values& values)
{
    // Text goes in as given; trimming happens when values() reads it back.
    name_->setText(values.name);
    code_->setText(values.code);
    address_->setPlainText(values.address);
    manager_->setText(values.managerName);
}

void CreateWarehouseDialog::tryAccept()
{
    // Checks the trimmed values, the same ones the caller will get, so what passes here cannot
    // turn out blank later.
    const Values v = values();
    if (v.name.isEmpty() || v.code.isEmpty()) {
        lastError_ = warehouseText("Name and code are required", "الاسم والرمز مطلوبان");
        EnhancedSnackBar::showError(this, lastError_);
        // Returning without accept() leaves the dialog open with the fields untouched, and
        // lastError_ keeps the message for lastError().
        return;
    }
    accept();
}

}  // namespace orvo

#include "moc_create_warehouse_dialog.cpp"
