/*
 * Maps events to colours and colours to readable marks. forEvent prefers the event's own text and
 * otherwise reads the result of defaultColor through fromText; checkMarkColor weighs a swatch by
 * its luminance.
 */
#include "app/features/nursery/widgets/event_colors.h"

#include <cmath>

namespace orvo {

const QStringList& EventColors::palette()
{
    static const QStringList colors{QStringLiteral("#1565C0"), QStringLiteral("#00897B"), QStringLiteral("#E53935"),
                                    QStringLiteral("#FB8C00"), QStringLiteral("#FDD835"), QStringLiteral("#43A047"),
                                    QStringLiteral("#5E35B1"), QStringLiteral("#D81B60"), QStringLiteral("#6D4C41"),
                                    QStringLiteral("#546E7A")};
    return colors;
}

// A one-time event ignores `pattern`. A custom frequency and a missing pattern share one colour.
QString EventColors::defaultColor(EventType type, const std::optional<RecurrencePattern>& pattern)
{
    if (type == EventType::oneTime) return QStringLiteral("#7B1FA2");
    if (!pattern) return QStringLiteral("#4527A0");
    switch (pattern->frequency) {
    case RecurrenceFrequency::daily: return QStringLiteral("#0277BD");
    case RecurrenceFrequency::weekly: return QStringLiteral("#00695C");
    case RecurrenceFrequency::monthly: return QStringLiteral("#C62828");
    case RecurrenceFrequency::custom: break;
    }
    return QStringLiteral("#4527A0");
}

QColor EventColors::fromText(const QString& text)
{
    bool ok = false;
    // Skips the leading "#", so "#1565C0" is read as 1565C0. Empty or non-hexadecimal text clears
    // `ok` and gives black.
    const uint rgb = text.mid(1).toUInt(&ok, 16);
    return ok ? QColor::fromRgb(0xFF000000u | rgb) : QColor(Qt::black);
}

QColor EventColors::forEvent(const AttendanceEvent& event)
{
    if (event.color && !event.color->isEmpty()) {
        // Parsed here and not through fromText, whose black for unreadable text could not be told
        // from a real black.
        bool ok = false;
        const uint rgb = event.color->mid(1).toUInt(&ok, 16);
        if (ok) return QColor::fromRgb(0xFF000000u | rgb);
    }
    return fromText(defaultColor(event.eventType, event.recurrencePattern));
}

double EventColors::luminance(const QColor& color)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

QColor EventColors::checkMarkColor(const QString& swatch)
{
    // "#FDD835" comes to about 0.70 and gets black; "#FB8C00", at about 0.39, gets white.
    return luminance(fromText(swatch)) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace orvo
