/*
 * Holds what the cashier has entered and turns it into a delivery order, without touching any
 * widget. The tap and set methods change the state and drop what no longer fits it; the range
 * methods say which days and time a picker should offer. submit() gathers the messages and either
 * stores them in `errors` or builds the order from the trimmed fields.
 */
#include "app/features/pos/widgets/delivery_order_details_form.h"

#include "app/l10n/bidi_text.h"

#include <algorithm>

namespace orvo {

namespace {

// How far ahead a delivery can be picked, counted from today: on 1 March 2025 the last day is 1
// March 2026.
constexpr int kPickerDays = 365;

// Blank text counts as not given: "  " becomes nothing, " x " becomes "x".
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Opens the picker on the time picked before, or else on the earliest day at the current time. The
// last day counts from `now`, not from `earliest`: a window starting in 300 days leaves 65 more
// for its end.
DeliveryPickerRange pickerRange(const QDate& earliest, const std::optional<QDateTime>& shown, const QDateTime& now)
{
    return {earliest, shown ? shown->date() : earliest, now.date().addDays(kPickerDays),
            shown ? shown->time() : now.time()};
}

// A time choice's text on its chip and its key in the chip's name.
struct TimeChoiceWords {
    const char* text;
    const char* key;
};

TimeChoiceWords timeChoiceWords(TimeToReceiveChoice choice)
{
    switch (choice) {
    case TimeToReceiveChoice::anyTime: return {"Any time", "any_time"};
    case TimeToReceiveChoice::specific: return {"Specific", "specific"};
    case TimeToReceiveChoice::window: return {"Window", "window"};
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about an unhandled choice.
    return {"", ""};
}

}  // namespace

DeliveryOrderDetailsForm::DeliveryOrderDetailsForm(Contact customer) : customer_(std::move(customer)) {}

const QStringList& DeliveryOrderDetailsForm::offeredPaymentMethods()
{
    // Built once and kept, so the returned reference stays valid. The order here is the order in
    // the drop-down.
    static const QStringList methods{QStringLiteral("COD"), QStringLiteral("Transfer")};
    return methods;
}

QString DeliveryOrderDetailsForm::timeChoiceText(TimeToReceiveChoice choice)
{
    return QString::fromLatin1(timeChoiceWords(choice).text);
}

QString DeliveryOrderDetailsForm::timeChoiceKey(TimeToReceiveChoice choice)
{
    return QString::fromLatin1(timeChoiceWords(choice).key);
}

// Day and month have no leading zero, hour and minute do: "5/3/2025 09:07". The same text appears
// on the boxes and in the order.
QString DeliveryOrderDetailsForm::formatDateTime(const QDateTime& when)
{
    return when.toString(QStringLiteral("d/M/yyyy HH:mm"));
}

void DeliveryOrderDetailsForm::tapType(DeliveryType tapped)
{
    // Tapping the chosen type again takes the choice back. The old messages go because they may
    // have depended on the type.
    type = type == tapped ? std::nullopt : std::optional<DeliveryType>(tapped);
    errors.clear();
}

void DeliveryOrderDetailsForm::setPaymentMethod(const QString& method)
{
    if (method == paymentMethod) return;
    paymentMethod = method;
    errors.clear();
}

// Adds the attention or, if already there, removes it, so none occurs twice. The list keeps the
// order of tapping, which the order takes over.
void DeliveryOrderDetailsForm::tapAttention(DeliveryAttention attention)
{
    const auto at = std::find(attentions.begin(), attentions.end(), attention);
    if (at == attentions.end()) {
        attentions.push_back(attention);
    } else {
        attentions.erase(at);
    }
}

void DeliveryOrderDetailsForm::tapTimeChoice(TimeToReceiveChoice choice)
{
    timeChoice = timeChoice == choice ? std::nullopt : std::optional<TimeToReceiveChoice>(choice);
    // An empty choice differs from both values, so tapping a choice away also drops its times.
    // Going from window to specific clears both ends of the window.
    if (timeChoice != TimeToReceiveChoice::specific) specific.reset();
    if (timeChoice != TimeToReceiveChoice::window) {
        windowStart.reset();
        windowEnd.reset();
    }
}

bool DeliveryOrderDetailsForm::needsReason() const
{
    return type == DeliveryType::free || type == DeliveryType::exchange || type == DeliveryType::custom;
}

DeliveryPickerRange DeliveryOrderDetailsForm::specificRange(const QDateTime& now) const
{
    return pickerRange(now.date(), specific, now);
}

DeliveryPickerRange DeliveryOrderDetailsForm::windowStartRange(const QDateTime& now) const
{
    return pickerRange(now.date(), windowStart, now);
}

DeliveryPickerRange DeliveryOrderDetailsForm::windowEndRange(const QDateTime& now) const
{
    // Only the day is limited here; an end earlier on the same day is caught by submit().
    const QDate earliest = windowStart ? windowStart->date() : now.date();
    DeliveryPickerRange range = pickerRange(earliest, windowEnd, now);
    if (!windowEnd && windowStart) range.firstShown = windowStart->date();
    return range;
}

std::optional<qint64> DeliveryOrderDetailsForm::numberOfBags() const
{
    if (bags.isEmpty()) return std::nullopt;
    bool ok = false;
    // Digits from an Arabic keyboard are converted first, so "١٢" gives 12.
    const qint64 value = westernDigits(bags).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Gives the time as text for the order. A choice whose times are not picked yet gives nothing, and
// a window needs both ends: "5/3/2025 09:00 - 5/3/2025 11:00".
std::optional<QString> DeliveryOrderDetailsForm::timeToReceive() const
{
    if (!timeChoice) return std::nullopt;
    switch (*timeChoice) {
    case TimeToReceiveChoice::anyTime: return QStringLiteral("Any time");
    case TimeToReceiveChoice::specific:
        return specific ? std::optional<QString>(formatDateTime(*specific)) : std::nullopt;
    case TimeToReceiveChoice::window:
        if (!windowStart || !windowEnd) return std::nullopt;
        return formatDateTime(*windowStart) + QStringLiteral(" - ") + formatDateTime(*windowEnd);
    }
    return std::nullopt;
}

std::optional<DeliveryOrderDetailsResult> DeliveryOrderDetailsForm::submit()
{
    const std::optional<qint64> bagCount = numberOfBags();
    // Stays empty when no attention is chosen, so the validation gets no list at all rather than
    // an empty one.
    std::optional<QStringList> attentionTexts;
    if (!attentions.empty()) {
        attentionTexts.emplace();
        for (const DeliveryAttention a : attentions) attentionTexts->push_back(deliveryAttentionText(a));
    }
    QStringList messages =
        DeliveryOrderValidationService::validateDeliveryOrder(attentionTexts, customer_, type, bagCount, paymentMethod)
            .errors;
    if (needsReason() && reason.trimmed().isEmpty()) {
        // Reading the type is allowed here because needsReason() is false while no type is chosen.
        messages << QStringLiteral("Reason is required for %1 delivery type").arg(deliveryTypeText(*type));
    }
    // A window that ends before it starts cannot be delivered in.
    if (timeChoice == TimeToReceiveChoice::window && windowStart && windowEnd && *windowEnd < *windowStart)
        messages << QStringLiteral("Window end must not be before its start");
    // Decided only after all checks, so the cashier sees the problems together and not one per
    // attempt.
    if (!messages.isEmpty()) {
        errors = messages;
        return std::nullopt;
    }
    errors.clear();
    DeliveryOrder order;
    order.invoiceId = 0;
    // A second address of blanks stays an (empty) text, as callers have always had it.
    order.address2 = address2.isEmpty() ? std::nullopt : std::optional<QString>(address2.trimmed());
    order.phoneNumber2 = trimmedOrNone(phone2);
    order.customRequest = trimmedOrNone(reason);
    order.notes = trimmedOrNone(notes);
    order.attentions = attentions;
    order.deliveryType = type;
    order.numberOfBags = bagCount;
    order.timeToReceive = timeToReceive();
    order.deliveryStatus = DeliveryStatus::new_;
    order.updatedAt = QDateTime::currentDateTime();
    return DeliveryOrderDetailsResult{order, paymentMethod};
}

}  // namespace orvo
