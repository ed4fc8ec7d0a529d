/*
 * Turns sizes, MIME types, names, counts and dates into the short strings the contact screens
 * show. Each rule stands alone, with no shared state and no order of calls. Where the wording
 * depends on the language it comes in as the `arabic` argument instead of being read from the
 * program's settings, so both forms can be produced at any time. Lengths are counted in UTF-16
 * units, not in visible characters.
 */
#include "app/features/shared_contacts/widgets/contact_formats.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_ar.h"
#include "app/l10n/bidi_text.h"

#include <QLocale>

namespace orvo {

QString ContactFormats::fileSize(qint64 bytes)
{
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    // The unit is chosen from the exact byte count before rounding. That is why 1048575 bytes give
    // "1024.0 KB", and one byte more gives "1.0 MB".
    if (bytes < 1024 * 1024) return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// The first test that fits wins, so the order is part of the result. Only the picture test looks
// at the start of the type; the others accept their word anywhere in it. "text/plain" falls
// through to the "text" test, and an empty or unknown type ends at the generic file.
char16_t ContactFormats::fileIcon(const QString& type)
{
    const auto has = [&](const char* part) { return type.contains(QLatin1String(part)); };
    if (type.startsWith(QLatin1String("image/"))) return 0xe3f4;                  // image
    if (has("pdf")) return 0xe415;                                                // picture_as_pdf
    if (has("word") || has("document")) return 0xe873;                            // description
    if (has("excel") || has("spreadsheet")) return 0xe265;                        // table_chart
    if (has("powerpoint") || has("presentation")) return 0xe41b;                  // slideshow
    if (has("text")) return 0xf1c6;                                               // text_snippet
    if (has("audio")) return 0xeb82;                                              // audio_file
    if (has("video")) return 0xeb87;                                              // video_file
    if (has("zip") || has("archive") || has("compressed")) return 0xeb2c;         // folder_zip
    return 0xe24d;                                                                // insert_drive_file
}

QString ContactFormats::noteExcerpt(const QString& note)
{
    return note.size() <= 50 ? note : note.left(50) + QStringLiteral("...");
}

// `keep` should be at most `limit` minus 3 so that the dots do not make the name longer than the
// limit. With 15 and 12, a name of 15 units stays whole and one of 16 becomes 12 units and "...",
// again 15.
QString ContactFormats::chipName(const QString& name, int limit, int keep)
{
    return name.size() > limit ? name.left(keep) + QStringLiteral("...") : name;
}

// Searches lower-case copies but cuts the runs out of the original text. For "Ali ali" and the
// query "ALI" the runs are "Ali" matched, " " plain and "ali" matched.
std::vector<HighlightRun> ContactFormats::highlightRuns(const QString& text, const QString& query)
{
    // An empty query would be found at every position without moving `from` on, and the loop below
    // would never end.
    if (query.isEmpty()) return {{text, false}};
    const QString lowerText = text.toLower();
    const QString lowerQuery = query.toLower();
    std::vector<HighlightRun> runs;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = lowerText.indexOf(lowerQuery, from);
        if (at < 0) break;
        if (at > from) runs.push_back({text.mid(from, at - from), false});
        runs.push_back({text.mid(at, lowerQuery.size()), true});
        // The search goes on after the whole match, so matches do not overlap: "aa" in "aaa" gives
        // "aa" matched and then "a" plain.
        from = at + lowerQuery.size();
    }
    if (from < text.size()) runs.push_back({text.mid(from), false});
    return runs;
}

bool ContactFormats::keepsBusinessType(const QString& type)
{
    return type.compare(QLatin1String("business"), Qt::CaseInsensitive) == 0;
}

QString ContactFormats::displayValue(const std::optional<QString>& value)
{
    if (!value || value->trimmed().isEmpty()) return QStringLiteral("-");
    return value->trimmed();
}

// A missing "total" counts as 0 and gives the dash; a missing "present" also counts as 0, so a
// total of 4 alone gives "0/4".
QString ContactFormats::attendanceValue(const QMap<QString, int>& stats)
{
    const int total = stats.value(QStringLiteral("total"), 0);
    if (total < 1) return QStringLiteral("—");
    return QStringLiteral("%1/%2").arg(stats.value(QStringLiteral("present"), 0)).arg(total);
}

QString ContactFormats::attendanceSubtitle(const QDate& today, qint64 eventCount, bool arabic)
{
    // The Arabic text takes the full month name and leaves the wording for the count, zero
    // included, to the localized format. The English branch below handles zero and one itself.
    if (arabic) return AppLocalizationsAr().eventCountFormat(QLocale(QLocale::Arabic).monthName(today.month()), eventCount);
    const QString month = QLocale(QLocale::English).monthName(today.month(), QLocale::ShortFormat);
    if (eventCount <= 0) return month;
    return month + QStringLiteral(" • ") +
           (eventCount == 1 ? QStringLiteral("1 event") : QStringLiteral("%1 events").arg(eventCount));
}

QString ContactFormats::taskDateTime(const QDateTime& when, bool arabic)
{
    const QString date = when.toString(QStringLiteral("dd/MM/yyyy"));
    const QString time = when.toString(QStringLiteral("HH:mm"));
    if (!arabic) return date + QStringLiteral(" at ") + time;
    return figureInLine(date, true) + QStringLiteral(" في ") + figureInLine(time, true);
}

QString ContactFormats::noteCardTime(const QDateTime& when)
{
    return when.toString(QStringLiteral("d/M/yyyy HH:mm"));
}

QString ContactFormats::sidePanelTime(const QDateTime& when)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us.toString(when, QStringLiteral("MMM d")) + QStringLiteral(", ") + us.toString(when, QStringLiteral("h:mm AP"));
}

QString ContactFormats::viewAllText(int noteCount, bool arabic)
{
    // The limit here and the 3 subtracted below belong together: four notes give "(+1)", and a
    // "(+0)" cannot appear.
    if (noteCount <= 3) return {};
    // Isolated after the Arabic words, the sign stays before its figure.
    return QString::fromUtf8(arabic ? "عرض الكل" : "View All") + QStringLiteral(" (") +
           figureInLine(QStringLiteral("+%1").arg(noteCount - 3), arabic) + QLatin1Char(')');
}

}  // namespace orvo
