#include "app/features/pos/widgets/scheduled_order_cancel_dialog.h"

#include "app/features/pos/widgets/open_dialog.h"
#include "app/features/pos/widgets/till_text.h"
#include "app/theme/app_theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvo {

ScheduledOrderCancelDialog::ScheduledOrderCancelDialog(const QString& title, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("scheduledOrderCancelDialog"));
    setWindowTitle(tillText("Cancel Scheduled Order", "إلغاء الطلب المجدول"));
    setModal(true);
    setLayoutDirection(tillIsArabic() ? Qt::RightToLeft : Qt::LeftToRight);
    setMinimumWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    auto* heading = new QLabel(windowTitle(), this);
    heading->setProperty("textStyle", QStringLiteral("titleMedium"));
    column->addWidget(heading);

    const QString name = title.isEmpty() ? QStringLiteral("Order") : title;
    auto* text = new QLabel(tillIsArabic()
                                ? QStringLiteral("هل أنت متأكد من إلغاء الطلب المجدول \"%1\"؟ سيتم تمييز الطلب كملغى "
                                                 "والاحتفاظ به في النظام للسجلات التاريخية.")
                                      .arg(name)
                                : QStringLiteral("Are you sure you want to cancel the scheduled order \"%1\"? This will "
                                                 "mark the order as cancelled and keep it in the system for historical "
                                                 "records.")
                                      .arg(name),
                            this);
    text->setObjectName(QStringLiteral("scheduledCancelText"));
    text->setWordWrap(true);
    column->addWidget(text);

    reason_ = new QPlainTextEdit(this);
    reason_->setObjectName(QStringLiteral("scheduledCancelReason"));
    reason_->setPlaceholderText(tillText("Reason (optional)", "السبب (اختياري)"));
    reason_->setTabChangesFocus(true);
    reason_->setFixedHeight(reason_->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(reason_);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* keep = new QPushButton(tillText("Cancel", "إلغاء"), this);
    keep->setObjectName(QStringLiteral("scheduledCancelKeep"));
    keep->setProperty("variant", QStringLiteral("text"));
    keep->setAutoDefault(false);
    connect(keep, &QPushButton::clicked, this, &QDialog::reject);
    auto* confirmButton = new QPushButton(tillText("Confirm", "تأكيد"), this);
    confirmButton->setObjectName(QStringLiteral("scheduledCancelConfirm"));
    confirmButton->setAutoDefault(false);
    confirmButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                                "border-radius: 8px; padding: 8px 16px; }")
                                     .arg(appColors().error.name()));
    connect(confirmButton, &QPushButton::clicked, this, &ScheduledOrderCancelDialog::confirm);
    row->addWidget(keep);
    row->addWidget(confirmButton);
    column->addLayout(row);
}

void ScheduledOrderCancelDialog::confirm()
{
    result_ = reason_->toPlainText();
    accept();
}

ScheduledOrderCancelDialog* showScheduledOrderCancelDialog(QWidget* context, const QString& title,
                                                           std::function<void(std::optional<QString>)> onResult)
{
    return openDialogForResult(new ScheduledOrderCancelDialog(title, context), context, std::move(onResult));
}

}  // namespace orvo

#include "moc_scheduled_order_cancel_dialog.cpp"
