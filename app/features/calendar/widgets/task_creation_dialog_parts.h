// What the files of the task creation dialog share: the form's colours, its
// choice lists' shape and its captions.
#pragma once

#include "app/theme/app_theme.h"

#include <QColor>
#include <QDateTime>
#include <QLabel>

namespace orvo::task_form {

inline const QColor kFormError(0xFFD32F2F);
inline const QColor kFormWarning(0xFFFF9800);
inline const QColor kFormSuccess(0xFF4CAF50);
inline const QColor kPrimary(0xFF2196F3);
inline const QColor kMuted(0xFF757575);

struct Choice {
    const char* value;
    const char* en;
    const char* ar;
};

// A field's caption in the theme's strong text (a fixed dark grey was unreadable on the dark panel).
inline QLabel* caption(const QString& text)
{
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("font-weight:600;color:%1;").arg(AppTheme::current().colors.textStrong.name()));
    return l;
}

// A series' end day takes in that whole day: at its midnight an occurrence
// later on the day the user picked as the last was left out.
inline QDateTime lastMomentOf(const QDate& day)
{
    const QDateTime last = day.endOfDay();
    return last.addMSecs(-last.time().msec());
}

}  // namespace orvo::task_form
