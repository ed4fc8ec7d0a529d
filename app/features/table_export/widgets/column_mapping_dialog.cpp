#include "app/features/table_export/widgets/column_mapping_dialog.h"

#include "app/features/table_export/widgets/readable_text.h"

#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvo {

ColumnMappingDialog::ColumnMappingDialog(QWidget* parent, ImportKind kind, QStringList headers)
    : QDialog(parent), fields_(ColumnMapping::fields(kind)), headers_(std::move(headers))
{
    setObjectName(QStringLiteral("columnMappingDialog"));
    setWindowTitle(ColumnMapping::title(kind));
    setModal(true);
    mapping_ = ColumnMapping::preselect(headers_, fields_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    column->addWidget(title);
    auto* line = new QLabel(
        QStringLiteral("Map each CSV column to a database field. Fields marked with * are required."), this);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(mutedTextColor()));
    column->addWidget(line);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const ImportField& field : fields_) rows->addWidget(buildField(field, list));
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("mappingError"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("background: #FEE2E2; color: #B91C1C; border-radius: 6px; padding: 8px;"));
    error_->hide();
    column->addWidget(error_);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("mappingCancel"));
    auto* import = new QPushButton(QStringLiteral("Import"), this);
    import->setObjectName(QStringLiteral("mappingImport"));
    import->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(import);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(import, &QPushButton::clicked, this, [this] { tryImport(); });
    resize(480, 600);
}

QWidget* ColumnMappingDialog::buildField(const ImportField& field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);
    auto* label = new QLabel(field.label, box);
    label->setObjectName(field.required ? QStringLiteral("requiredLabel") : QStringLiteral("fieldLabel"));
    label->setStyleSheet(field.required ? QStringLiteral("color: %1; font-weight: 600;").arg(readableOnDialog(QColor(0x25, 0x63, 0xEB)))
                                        : QStringLiteral("font-weight: 600;"));
    layout->addWidget(label);
    auto* combo = new QComboBox(box);
    combo->setObjectName(QStringLiteral("field_") + field.key);
    combo->setPlaceholderText(QStringLiteral("Select CSV column..."));
    combo->addItem(QStringLiteral("Skip this field"));
    combo->setItemData(0, QColor(0x6B, 0x72, 0x80), Qt::ForegroundRole);
    for (const QString& header : headers_) combo->addItem(header);
    layout->addWidget(combo);
    boxes_.insert(field.key, combo);
    showChoice(field.key);
    connect(combo, &QComboBox::activated, this, [this, key = field.key](int index) {
        choose(key, index <= 0 ? QString() : headers_.value(index - 1));
    });
    return box;
}

void ColumnMappingDialog::showChoice(const QString& key)
{
    QComboBox* combo = boxes_.value(key);
    if (!combo) return;
    const QString header = mapping_.value(key);
    // Equal headers read the first column, so the first entry stands for them.
    const qsizetype column = header.isEmpty() ? -1 : headers_.indexOf(header);
    combo->setCurrentIndex(column < 0 ? -1 : static_cast<int>(column) + 1);
}

void ColumnMappingDialog::choose(const QString& key, const QString& header)
{
    if (header.isEmpty()) mapping_.remove(key);
    else mapping_.insert(key, header);
    showChoice(key);
    if (error_->isVisible()) {
        const QString message = ColumnMapping::missingMessage(mapping_, fields_);
        error_->setText(message);
        error_->setVisible(!message.isEmpty());
    }
}

void ColumnMappingDialog::tryImport()
{
    const QString message = ColumnMapping::missingMessage(mapping_, fields_);
    if (message.isEmpty()) {
        accept();
        return;
    }
    error_->setText(message);
    error_->show();
}

std::optional<ColumnMapping::Mapping> ColumnMappingDialog::choice() const
{
    if (result() != QDialog::Accepted) return std::nullopt;
    return mapping_;
}

}  // namespace orvo
