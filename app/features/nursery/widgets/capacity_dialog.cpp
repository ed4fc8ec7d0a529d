#include "app/features/nursery/widgets/capacity_dialog.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

CapacityDialog::CapacityDialog(const QString& capacity, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Event Capacity"));
    setMaximumWidth(350);
    const AppColors& colors = appColors();
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Event Capacity"), this);
    TextLook::apply(title, 18, QFont::Bold, colors.textStrong);
    auto* subtitle = new QLabel(QStringLiteral("Set maximum attendees"), this);
    TextLook::apply(subtitle, 12, QFont::Normal, colors.textSecondary);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, colors.textSecondary, 20));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addLayout(titles);
    header->addStretch();
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* label = new QLabel(QStringLiteral("Capacity"), this);
    field_ = new QLineEdit(capacity, this);
    field_->setPlaceholderText(QStringLiteral("Leave empty for unlimited"));
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* helper = new QLabel(QStringLiteral("Maximum number of attendees"), this);
    TextLook::apply(helper, 11, QFont::Normal, colors.textSecondary);
    column->addWidget(label);
    column->addWidget(field_);
    column->addWidget(helper);

    auto* quickLabel = new QLabel(QStringLiteral("Quick options"), this);
    TextLook::apply(quickLabel, 12, QFont::DemiBold, colors.textStrong);
    column->addWidget(quickLabel);
    auto* quick = new QHBoxLayout;
    for (const char* n : {"10", "20", "30", "50", "100"}) {
        auto* b = new QPushButton(QString::fromLatin1(n), this);
        b->setObjectName(QStringLiteral("quick_") + QString::fromLatin1(n));
        connect(b, &QPushButton::clicked, this, [this, n] { field_->setText(QString::fromLatin1(n)); });
        quick->addWidget(b);
    }
    column->addLayout(quick);

    auto* actions = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("applyButton"));
    apply->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    actions->addStretch();
    actions->addWidget(cancel);
    actions->addWidget(apply);
    column->addLayout(actions);
    field_->setFocus();
}

QString CapacityDialog::text() const { return field_->text(); }

}  // namespace orvo
