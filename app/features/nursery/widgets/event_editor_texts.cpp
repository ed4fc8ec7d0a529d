/*
 * Holds the messages for an event whose schedule is incomplete, each as an English and an Arabic
 * wording handed to pick. The language is settled in the constructor, before any message is asked
 * for.
 */
#include "app/features/nursery/widgets/event_editor_texts.h"

#include "app/l10n/app_localizations.h"

namespace orvo {

// The locale is read once, so an object made before a language change keeps its answer. Only the
// exact name "en" counts as English.
EventEditorTexts::EventEditorTexts(const QWidget* context)
    : english_(AppLocalizations::of(context).localeName() == QLatin1String("en"))
{
}

QString EventEditorTexts::needEventDate() const
{
    return pick("Please select an event date for one-time events", "يرجى تحديد تاريخ الفعالية للفعاليات لمرة واحدة");
}

QString EventEditorTexts::needPattern() const
{
    return pick("Please configure the recurrence pattern", "يرجى تكوين نمط التكرار");
}

QString EventEditorTexts::needWeekday() const
{
    return pick("Please select at least one day of the week for weekly recurring events",
                "يرجى تحديد يوم واحد على الأقل من أيام الأسبوع للفعاليات الأسبوعية المتكررة");
}

QString EventEditorTexts::needMonthlyRule() const
{
    return pick("Please specify the monthly recurrence pattern (day of month or special pattern)",
                "يرجى تحديد نمط التكرار الشهري (يوم من الشهر أو نمط خاص)");
}

}  // namespace orvo
