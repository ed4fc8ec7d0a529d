#include "app/features/warehouse/pages/create_warehouse_dialog.h"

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
    setWindowTitle(QStringLiteral("Create Warehouse"));
    setModal(true);
    setMinimumWidth(400);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Create Warehouse"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(qRound(QFontInfo(f).pixelSize() * 1.2));
    title->setFont(f);
    layout->addWidget(title);
    auto field = [&](const QString& label, QWidget* input) {
        layout->addWidget(new QLabel(label, this));
        layout->addWidget(input);
    };
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("nameField"));
    field(QStringLiteral("Warehouse Name *"), name_);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("codeField"));
    field(QStringLiteral("Warehouse Code *"), code_);
    auto* note = new QLabel(QStringLiteral("Unique identifier for the warehouse"), this);
    note->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(appColors().textSecondary.name()));
    layout->addWidget(note);
    address_ = new QPlainTextEdit(this);
    TextLook::fitLines(address_, 2);
    field(QStringLiteral("Address"), address_);
    manager_ = new QLineEdit(this);
    field(QStringLiteral("Manager Name"), manager_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* create = new QPushButton(QStringLiteral("Create"), this);
    create->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(create, &QPushButton::clicked, this, &CreateWarehouseDialog::tryAccept);
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    layout->addLayout(buttons);
}

CreateWarehouseDialog::Values CreateWarehouseDialog::values() const
{
    return {name_->text().trimmed(), code_->text().trimmed(), address_->toPlainText().trimmed(),
            manager_->text().trimmed()};
}

void CreateWarehouseDialog::setValues(const Values& values)
{
    name_->setText(values.name);
    code_->setText(values.code);
    address_->setPlainText(values.address);
    manager_->setText(values.managerName);
}

void CreateWarehouseDialog::tryAccept()
{
    const Values v = values();
    if (v.name.isEmpty() || v.code.isEmpty()) {
        lastError_ = QStringLiteral("Name and code are required");
        EnhancedSnackBar::showError(this, lastError_);
        return;
    }
    accept();
}

}  // namespace orvo

#include "moc_create_warehouse_dialog.cpp"
