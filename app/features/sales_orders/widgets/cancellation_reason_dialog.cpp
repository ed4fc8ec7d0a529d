/*
 * Builds a modal form of radio buttons, one per reason from SalesOrderOffers, plus a text box that
 * shows only for "Other". A click goes through chooseReason, which sets the box and the confirm
 * button; confirm() then works out the final text, stores it in result_ and accepts. ask() wraps
 * the whole exchange for callers that just want the answer.
 */
#include "app/features/sales_orders/widgets/cancellation_reason_dialog.h"

#include "app/features/sales_orders/services/sales_order_offers.h"
#include "app/utils/document_number_text.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvo {

namespace {
// Must equal the matching entry of cancellationReasons(), because the choice is recognised by its
// text.
const QString kOther = QStringLiteral("Other");
}

CancellationReasonDialog::CancellationReasonDialog(const QString& number, bool english, QWidget* parent)
    : QDialog(parent)
{
    const auto t = [english](const char* en, const char* ar) {
        return english ? QString::fromUtf8(en) : QString::fromUtf8(ar);
    };
    setWindowTitle(english ? QStringLiteral("Cancel Quotation #%1").arg(number)
                           : QStringLiteral("إلغاء عرض الأسعار %1").arg(arabicDocumentNumber(number)));
    setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
    column->addWidget(title);
    column->addWidget(new QLabel(t("Please select a reason for cancellation:", "يرجى اختيار سبب الإلغاء:"), this));
    reasons_ = new QButtonGroup(this);
    for (const QString& reason : SalesOrderOffers::cancellationReasons()) {
        // The label doubles as the value: selected() reads it back and confirm() returns it.
        // Translating it here would change the reason that is handed on.
        auto* option = new QRadioButton(reason, this);
        option->setObjectName(reason);
        reasons_->addButton(option);
        column->addWidget(option);
    }
    other_ = new QPlainTextEdit(this);
    other_->setObjectName(QStringLiteral("otherReason"));
    other_->setPlaceholderText(t("Please specify", "يرجى التحديد"));
    // Two lines whole: the frame's width holds the style's border and padding,
    // and a little room more keeps two lines from raising a scroll bar.
    other_->ensurePolished();
    // With a line spacing of 16, a document margin of 4 and a frame width of 1 this gives 32 + 8 +
    // 2 + 6 = 48 pixels.
    other_->setFixedHeight(2 * other_->fontMetrics().lineSpacing() + int(2 * other_->document()->documentMargin()) +
                           2 * other_->frameWidth() + 6);
    other_->hide();
    column->addWidget(other_);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(t("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("cancelReasonDialog"));
    // The way back is a text button: only the answer is filled.
    cancel->setProperty("variant", QStringLiteral("text"));
    confirm_ = new QPushButton(t("Confirm Cancellation", "تأكيد الإلغاء"), this);
    confirm_->setObjectName(QStringLiteral("confirmCancellation"));
    confirm_->setStyleSheet(QStringLiteral("QPushButton{background:#D32F2F;color:white;border-radius:6px;padding:6px 14px;}"
                                           "QPushButton:disabled{background:#BDBDBD;}"));
    // No reason is chosen at the start; chooseReason enables the button.
    confirm_->setEnabled(false);
    // Enter confirms the chosen reason (nothing before one is chosen); it
    // pressed "Cancel", the first button, and dropped the choice.
    confirm_->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(confirm_);
    column->addLayout(actions);
    // Only the width is fixed. The height is left to the layout, because the text box comes and
    // goes.
    setFixedWidth(440);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &CancellationReasonDialog::confirm);
    // buttonClicked comes from real clicks, not from setChecked, so chooseReason can check a
    // button without calling itself again.
    connect(reasons_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        chooseReason(button->text());
    });
}

// Also the way to choose from code: it checks the button whose text matches exactly, and the
// button group unchecks the previous one.
void CancellationReasonDialog::chooseReason(const QString& reason)
{
    for (QAbstractButton* button : reasons_->buttons()) {
        if (button->text() == reason) button->setChecked(true);
    }
    const bool other = reason == kOther;
    // Leaving "Other" discards what was typed, so coming back to it starts with an empty box.
    if (!other) other_->clear();
    other_->setVisible(other);
    // Asks the buttons rather than the argument, so a text that matches no reason does not enable
    // the button by itself.
    confirm_->setEnabled(!selected().isEmpty());
}

void CancellationReasonDialog::setOtherText(const QString& text)
{
    other_->setPlainText(text);
}

QString CancellationReasonDialog::otherText() const
{
    return other_->toPlainText();
}

// Empty when no button is checked, which chooseReason and confirm() both read as no choice.
QString CancellationReasonDialog::selected() const
{
    QAbstractButton* checked = reasons_->checkedButton();
    return checked ? checked->text() : QString();
}

bool CancellationReasonDialog::canConfirm() const
{
    return confirm_->isEnabled();
}

void CancellationReasonDialog::confirm()
{
    const QString choice = selected();
    if (choice.isEmpty()) return;
    // Only "Other" takes the typed text, trimmed, so a box of spaces counts as empty and the
    // dialog stays open. "  too late " is returned as "too late".
    const QString reason = choice == kOther ? other_->toPlainText().trimmed() : choice;
    if (reason.isEmpty()) return;
    // Set before accept(), so an accepted dialog has a reason; closing it any other way leaves
    // result_ empty.
    result_ = reason;
    accept();
}

std::optional<QString> CancellationReasonDialog::ask(const QString& number, bool english, QWidget* parent)
{
    // Lives on the stack for the length of exec(); the reason is copied out before it is
    // destroyed.
    CancellationReasonDialog dialog(number, english, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.reason();
}

}  // namespace orvo

#include "moc_cancellation_reason_dialog.cpp"
