/*
 * Asks whether a scheduled order should be completed, shows the payment method below the question
 * and offers three ways out. The constructor lays out the texts and buttons once; confirm() and
 * printAndConfirm() record the choice in answer_ and then accept the dialog. The opener receives
 * that choice through the callback given to showScheduledOrderCompleteDialog. Nothing here
 * completes or prints an order: the dialog only reports what was chosen.
 */
#include "app/features/pos/widgets/scheduled_order_complete_dialog.h"

#include "app/features/pos/services/order_completion_service.h"
#include "app/widgets/open_dialog.h"
#include "app/widgets/till_dialog_parts.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orvo {

namespace {

// A purchase order is said to increase inventory and any other type to decrease it; the type's
// label is put in lower case because it stands in the middle of the sentence.
QString completeQuestion(const QString& title, OrderType type)
{
    // An order without a title is called "Order", so the quotes around the name do not stand
    // empty.
    const QString name = title.isEmpty() ? QStringLiteral("Order") : title;
    const QString label = OrderCompletionService::orderTypeLabel(type).toLower();
    const bool purchase = type == OrderType::purchaseOrder;
    if (tillIsArabic()) {
        return QStringLiteral("هل أنت متأكد من إكمال %1 المجدول \"%2\"؟\n\nسيتم تمييزه كمكتمل وإضافته إلى سجلات المبيعات و%3 "
                              "المخزون.")
            .arg(label, name, purchase ? QStringLiteral("زيادة") : QStringLiteral("تقليل"));
    }
    // The three texts go into one arg() call, which fills the places together: a "%3" typed in an
    // order's title is shown as typed and not replaced by the inventory word.
    return QStringLiteral("Are you sure you want to complete the scheduled %1 \"%2\"?\n\nThis will mark it as "
                          "completed, add it to your sales records, and %3 inventory.")
        .arg(label, name, purchase ? QStringLiteral("increase") : QStringLiteral("decrease"));
}

}  // namespace

// text_ is filled before the body runs, since the question's label is made from it.
ScheduledOrderCompleteDialog::ScheduledOrderCompleteDialog(const QString& title, OrderType type,
                                                           const QString& paymentMethod, QWidget* parent)
    : QDialog(parent), text_(completeQuestion(title, type))
{
    auto* column = tillDialogColumn(this, QStringLiteral("scheduledOrderCompleteDialog"),
                                    tillText("Complete Scheduled Order", "إكمال الطلب المجدول"));
    setMinimumWidth(380);
    auto* body = new QLabel(text_, this);
    body->setObjectName(QStringLiteral("scheduledCompleteText"));
    body->setWordWrap(true);
    column->addWidget(body);

    const QColor primary = AppTheme::current().scheme.primary;
    auto* method = new QWidget(this);
    method->setObjectName(QStringLiteral("scheduledCompleteMethod"));
    method->setAttribute(Qt::WA_StyledBackground, true);
    QColor tint = primary;
    tint.setAlphaF(0.1);
    // HexArgb keeps the tint's alpha, which the plain colour name would drop, leaving the row in
    // solid primary. The selector names the row, so the labels inside it get no background of
    // their own.
    method->setStyleSheet(QStringLiteral("#scheduledCompleteMethod { background: %1; border-radius: 8px; }")
                              .arg(tint.name(QColor::HexArgb)));
    auto* methodRow = new QHBoxLayout(method);
    auto* icon = new QLabel(method);
    icon->setPixmap(MaterialIcons::pixmap(till_icon::payment, primary, 20, devicePixelRatioF()));
    auto* methodText = new QLabel(tillText("Payment Method: ", "طريقة الدفع: ") + paymentMethod, method);
    methodText->setObjectName(QStringLiteral("scheduledCompleteMethodText"));
    methodRow->addWidget(icon);
    methodRow->addWidget(methodText, 1);
    column->addWidget(method);

    // Unless confirm() or printAndConfirm() runs, answer_ keeps its starting value, cancelled.
    auto* cancel = dialogEndButton(tillText("Cancel", "إلغاء"), QStringLiteral("scheduledCompleteCancel"), this);
    auto* complete = dialogButton(tillText("Complete Order", "إكمال الطلب"), QStringLiteral("scheduledCompleteConfirm"),
                                  this);
    complete->setStyleSheet(filledDialogButtonStyle(appColors().success));
    connect(complete, &QPushButton::clicked, this, &ScheduledOrderCompleteDialog::confirm);
    // "&&": the "&" is shown, not taken as a shortcut mark.
    auto* print = dialogButton(tillText("Print && Complete", "طباعة وإكمال"), QStringLiteral("scheduledCompletePrint"),
                               this, QStringLiteral("outlined"));
    connect(print, &QPushButton::clicked, this, &ScheduledOrderCompleteDialog::printAndConfirm);
    addDialogActions(column, {cancel, print, complete});
    // Return completes, as the filled button says, unless the keys are on another button.
    complete->setDefault(true);
}

// The answer is set before accept(), because accept() emits the dialog's finishing signals and a
// listener may read result() there. That result() hides QDialog's integer code.
void ScheduledOrderCompleteDialog::confirm()
{
    answer_ = Answer::complete;
    accept();
}

void ScheduledOrderCompleteDialog::printAndConfirm()
{
    answer_ = Answer::printAndComplete;
    accept();
}

// The context is also the dialog's parent, so the dialog cannot outlive it.
ScheduledOrderCompleteDialog* showScheduledOrderCompleteDialog(QWidget* context, const QString& title, OrderType type,
                                                               const QString& paymentMethod,
                                                               std::function<void(ScheduledOrderCompleteDialog::Answer)> onResult)
{
    return openDialogForResult(new ScheduledOrderCompleteDialog(title, type, paymentMethod, context), context,
                               std::move(onResult));
}

}  // namespace orvo

#include "moc_scheduled_order_complete_dialog.cpp"
