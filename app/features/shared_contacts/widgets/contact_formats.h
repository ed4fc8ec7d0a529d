// The small text rules of the contact screens, apart from the widgets so
// they can be checked alone: sizes, file icons, excerpts, search highlight
// runs, chip names and the statistics cards' texts. Pure functions, any thread.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct HighlightRun {
    QString text;
    bool matched = false;
    bool operator==(const HighlightRun&) const = default;
};

class ContactFormats {
public:
    // "1023 B", "1.0 KB", "1024.0 KB", "1.0 MB".
    [[nodiscard]] static QString fileSize(qint64 bytes);
    // Material icon of a MIME type: the first of picture, PDF, text document,
    // table, slide show, text snippet, audio, video, zip, generic file that
    // fits (case-sensitive tests, in that order).
    [[nodiscard]] static char16_t fileIcon(const QString& mimeType);
    // The whole text up to 50 UTF-16 units, else the first 50 and "...".
    [[nodiscard]] static QString noteExcerpt(const QString& note);
    // A name longer than `limit` shows its first `keep` units and "...".
    [[nodiscard]] static QString chipName(const QString& name, int limit, int keep);
    // The text cut at each non-overlapping match of the query, any letter
    // case, the letters keeping their own case.
    [[nodiscard]] static std::vector<HighlightRun> highlightRuns(const QString& text, const QString& query);
    // "-" for none or blanks, else the trimmed value.
    [[nodiscard]] static QString displayValue(const std::optional<QString>& value);
    // "<present>/<total>", or "—" without records.
    [[nodiscard]] static QString attendanceValue(const QMap<QString, int>& stats);
    // "Mar", then " • 3 events" when there are events.
    [[nodiscard]] static QString attendanceSubtitle(const QDate& today, qint64 eventCount, bool arabic);
    // "05/03/2026 at 14:05"; in Arabic "05/03/2026 في 14:05", each figure isolated.
    [[nodiscard]] static QString taskDateTime(const QDateTime& when, bool arabic);
    // "5/3/2025 09:07".
    [[nodiscard]] static QString noteCardTime(const QDateTime& when);
    // "Mar 5, 9:07 AM" in English whatever the language.
    [[nodiscard]] static QString sidePanelTime(const QDateTime& when);
    // Whether a contact's business type belongs to it: its type is "business"
    // in any letter case (other programs store "Business").
    [[nodiscard]] static bool keepsBusinessType(const QString& type);
    // "View All (+2)" for five notes; empty for three or fewer.
    [[nodiscard]] static QString viewAllText(int noteCount, bool arabic);
};

}  // namespace orvo
