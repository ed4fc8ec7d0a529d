/*
 * Builds a question with a reason field and two buttons, and keeps the answer in result_. Only
 * confirm fills it, so a dialog left in another way answers with no value.
 * showScheduledOrderCancelDialog hands a new dialog and the caller's callback to
 * openDialogForResult.
 */
#include "app/features/pos/widgets/scheduled_order_cancel_dialog.h"

#include "app/widgets/open_dialog.h"
#include "app/widgets/till_dialog_parts.h"
#include "app/widgets/till_text.h"
#include "app/theme/app_theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvo {

ScheduledOrderCancelDialog::ScheduledOrderCancelDialog(const QString& title, QWidget* parent) : QDialog(parent)
{
    auto* column = tillDialogColumn(this, QStringLiteral("scheduledOrderCancelDialog"),
                                    tillText("Cancel Scheduled Order", "إلغاء الطلب المجدول"));
    setMinimumWidth(360);

    // The name is put into the question in quotes, so an empty title would leave an empty pair
    // there.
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
    // Tab moves on to the buttons instead of typing a tab character into the reason.
    reason_->setTabChangesFocus(true);
    // Room for two lines of text and 16 pixels for the frame and padding: a line spacing of 17
    // gives a height of 50.
    reason_->setFixedHeight(reason_->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(reason_);

    // "Cancel" here means leaving the question, not cancelling the order; the order's cancellation
    // is behind "Confirm", filled in the error colour.
    auto* keep = dialogEndButton(tillText("Cancel", "إلغاء"), QStringLiteral("scheduledCancelKeep"), this);
    auto* confirmButton = dialogButton(tillText("Confirm", "تأكيد"), QStringLiteral("scheduledCancelConfirm"), this);
    confirmButton->setStyleSheet(filledDialogButtonStyle(appColors().error));
    connect(confirmButton, &QPushButton::clicked, this, &ScheduledOrderCancelDialog::confirm);
    addDialogActions(column, {keep, confirmButton});
}

// An empty reason still gives a set optional holding an empty string. Callers must therefore test
// whether there is a value, not whether the text is empty.
void ScheduledOrderCancelDialog::confirm()
{
    // Stored before accept(), which emits accepted and finished: whoever reads result() from those
    // signals must find the reason there.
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
