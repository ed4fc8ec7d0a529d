#include "app/features/calendar/pages/scheduled_orders_prompts.h"
#include "app/features/calendar/widgets/dialog_buttons.h"

#include "app/features/pos/services/receipt.h"
#include "app/features/pos/services/receipt_service.h"
#include "app/widgets/payment_method_dialog.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/calendar_locale.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/escape_keeps_edits.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/typed_sections.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QEvent>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

bool arabicFor(QWidget* parent) { return AppLocalizations::of(parent).localeName() != QLatin1String("en"); }

// Month arrows as chevrons pointing outwards in the bar's ink, not the toolkit's
// green arrows, which the calendar sets again on every direction or style change.
class ChevronCalendar : public QCalendarWidget {
public:
    using QCalendarWidget::QCalendarWidget;

protected:
    void changeEvent(QEvent* event) override
    {
        QCalendarWidget::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::StyleChange) chevrons();
    }
    void showEvent(QShowEvent* event) override
    {
        QCalendarWidget::showEvent(event);
        chevrons();
    }

private:
    void chevrons()
    {
        const QColor ink = AppTheme::current().scheme.onPrimary;
        const bool rtl = isRightToLeft();
        if (auto* previous = findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
            previous->setIcon(MaterialIcons::icon(rtl ? 0xe5cc : 0xe5cb, ink, 20));
        if (auto* next = findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
            next->setIcon(MaterialIcons::icon(rtl ? 0xe5cb : 0xe5cc, ink, 20));
    }
};

}  // namespace

void ScheduledOrdersPrompts::paymentMethod(QWidget* parent, bool offerPayLater, Answer<QString> answer)
{
    // The till's own dialog: the business's methods with their badges, cash first chosen.
    const bool ar = arabicFor(parent);
    showPaymentMethodDialog(parent, offerPayLater, text(ar, QStringLiteral("Select"), QStringLiteral("اختيار")),
                            text(ar, QStringLiteral("Select Payment Method"), QStringLiteral("اختر طريقة الدفع")),
                            std::move(answer));
}

void ScheduledOrdersPrompts::confirm(QWidget* parent, const Confirmation& q, std::function<void(int)> answer)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(q.title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(q.title);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
    layout->addWidget(title);
    // Plain: a question carries typed names and payment methods, shown as typed.
    title->setTextFormat(Qt::PlainText);
    auto* message = new QLabel(q.message);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    // Room at its sides for a letter's tail past the line's end (a final "م" lost its tail at the edge).
    message->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(message);
    if (!q.detail.isEmpty()) {
        auto* detail = new QLabel(q.detail);
        detail->setTextFormat(Qt::PlainText);
        detail->setWordWrap(true);
        detail->setStyleSheet(QStringLiteral("border: 1px solid #E0E0E0; border-radius: 6px; padding: 8px;"));
        layout->addWidget(detail);
    }
    auto* buttons = new QDialogButtonBox;
    int result = 0;
    // The way back is a text button: filled, it outweighed the coloured action beside it.
    buttons->addButton(q.cancelLabel, QDialogButtonBox::RejectRole)->setProperty("variant", QStringLiteral("text"));
    // The meaning's colour, deepened until its white label reads.
    const QColor fill = readableTone(q.confirmColor, Qt::white);
    const auto add = [&](const QString& label, int value) {
        // A label's "&" is shown, not taken as a shortcut mark ("Print & Complete").
        QPushButton* b = buttons->addButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")),
                                            QDialogButtonBox::AcceptRole);
        b->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 6px; padding: 6px 14px;")
                             .arg(fill.name()));
        QObject::connect(b, &QPushButton::clicked, &dialog, [&result, value, &dialog] {
            result = value;
            dialog.accept();
        });
    };
    if (!q.secondConfirmLabel.isEmpty()) add(q.secondConfirmLabel, 2);
    add(q.confirmLabel, 1);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec();
    answer(result);
}

void ScheduledOrdersPrompts::dateTime(QWidget* parent, const QDateTime& initial, Answer<QDateTime> answer)
{
    const bool ar = arabicFor(parent);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dateTimePrompt"));
    if (parent) dialog.setLayoutDirection(parent->layoutDirection());  // a window does not take its page's
    auto* layout = new QVBoxLayout(&dialog);
    auto* calendar = new ChevronCalendar(&dialog);
    calendar->setMinimumDate(QDate::currentDate());
    calendar->setMaximumDate(QDate::currentDate().addDays(365));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setSelectedDate(initial.date());
    // The page's 24-hour time, hours first: the box lays its sections out by its locale and
    // direction when the format is set, so both come first (the Arabic page showed 21:46 as 46:21).
    auto* time = new QTimeEdit;
    time->setLocale(QLocale(QLocale::English));
    time->setLayoutDirection(Qt::LeftToRight);
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    time->setTime(QTime(initial.time().hour(), initial.time().minute()));
    // Arabic month and day names with the Western digits the page writes its dates in; a locale
    // brings its own first weekday, so Monday is set again after it.
    calendar->setLocale(calendarLocale(!ar));
    calendar->setFirstDayOfWeek(Qt::Monday);
    TypedSections::installTime(time);  // "8:00", "0800", "13:00" typed whole, or into the section clicked
    layout->addWidget(calendar);
    layout->addWidget(time);
    // Worded in the page's language, without the platform's button icons.
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(text(ar, QStringLiteral("Cancel"), QStringLiteral("إلغاء")), QDialogButtonBox::RejectRole);
    buttons->addButton(text(ar, QStringLiteral("OK"), QStringLiteral("حسناً")), QDialogButtonBox::AcceptRole);
    const auto chosen = [calendar, time] {
        return QDateTime(calendar->selectedDate(), QTime(time->time().hour(), time->time().minute()));
    };
    EscapeKeepsEdits::install(&dialog, [chosen, opened = chosen()] { return chosen() != opened; }, !ar);
    if (!execWithButtons(dialog, layout, buttons)) return answer(std::nullopt);
    answer(chosen());
}

void ScheduledOrdersPrompts::noteText(QWidget* parent, const QString& title, const QString& heading, const QString& hint,
                                      const QString& text, Answer<QString> answer)
{
    const bool ar = arabicFor(parent);
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    if (!heading.isEmpty()) {
        auto* h = new QLabel(heading);
        h->setTextFormat(Qt::PlainText);  // the product's name as typed
        h->setStyleSheet(QStringLiteral("font-weight: 700;"));
        layout->addWidget(h);
    }
    auto* field = new QPlainTextEdit(text);
    field->setPlaceholderText(hint);
    // An item's note (headed by its product) is two lines high, the order's three.
    const int lines = heading.isEmpty() ? 3 : 2;
    field->setObjectName(QStringLiteral("noteField"));
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 16);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(ScheduledOrdersPrompts::text(ar, QStringLiteral("Cancel"), QStringLiteral("إلغاء")),
                       QDialogButtonBox::RejectRole);
    buttons->addButton(ScheduledOrdersPrompts::text(ar, QStringLiteral("Save"), QStringLiteral("حفظ")),
                       QDialogButtonBox::AcceptRole);
    EscapeKeepsEdits::install(&dialog, [field, text] { return field->toPlainText() != text; }, !ar);
    if (!execWithButtons(dialog, layout, buttons, field)) return answer(std::nullopt);
    answer(field->toPlainText());
}

QFuture<bool> ScheduledOrdersPrompts::printReceipt(const Receipt& receipt)
{
    return ReceiptService::printReceipt(receipt);
}

}  // namespace orvo
