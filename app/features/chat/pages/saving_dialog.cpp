/*
 * Shows a small modal wait window around an endless progress bar. The close button is taken away,
 * so the way out is finish(), which accepts the dialog and then deletes it.
 */
#include "app/features/chat/pages/saving_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace orvo {

SavingDialog::SavingDialog(const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("savingDialog"));
    setModal(true);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setMinimumWidth(280);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* busy = new QProgressBar(this);
    busy->setFixedHeight(6);
    // An empty range makes the bar run without end, since no share of the work is known.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    column->addWidget(busy);
    if (!text.isEmpty()) {
        text_ = new QLabel(text, this);
        text_->setObjectName(QStringLiteral("savingDialogText"));
        text_->setTextFormat(Qt::PlainText);
        text_->setAlignment(Qt::AlignCenter);
        text_->setWordWrap(true);
        column->addWidget(text_);
    }
}

void SavingDialog::finish()
{
    accept();
    // Deleted later by the event loop, so holders need a guarded pointer.
    deleteLater();
}

}  // namespace orvo
