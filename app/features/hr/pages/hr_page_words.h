// The language a pay or performance tab was built in, and its day texts:
// English ones in their pattern, Arabic ones with Arabic month names and
// Western digits, as the rest of the shell writes dates. A value taken once
// when the page is built; used on the UI thread and on the page's loader.
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/calendar_locale.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <exception>

namespace orvo {

// The Arabic of a status, stage or type label; the label itself when it has none.
[[nodiscard]] QString arabicLabel(const QString& englishWord);

struct HrPageWords {
    bool english = AppLocalizations::of().localeName() == QLatin1String("en");

    [[nodiscard]] QString operator()(const char* en, const char* ar) const
    {
        return QString::fromUtf8(english ? en : ar);
    }
    // A fixed English word of the people records (a status, a stage, a type)
    // in this language; a word it does not know stays as it is.
    [[nodiscard]] QString label(const QString& englishWord) const
    {
        return english ? englishWord : arabicLabel(englishWord);
    }
    // Between the parts of a card's line. Right-to-left marks hold each part in
    // its place on an Arabic page, whatever script a stored text is in.
    [[nodiscard]] QString separator() const
    {
        return english ? QStringLiteral("  ·  ") : QStringLiteral("\u200F  ·  \u200F");
    }
    // What a failed write says, in this language: a rule of the people
    // records in its Arabic where it has one, any other failure as it reads.
    [[nodiscard]] QString failure(const std::exception& error) const;
    // `pattern` is the English form ("MMM d, yyyy"); Arabic reads "5 مارس، 2026".
    [[nodiscard]] QString day(const QDate& value, const QString& pattern) const
    {
        return cardDay(english, value, pattern);
    }
};

}  // namespace orvo
