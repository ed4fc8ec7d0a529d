// The attendance page's dialogs and a subject card on an Arabic program:
// the session limit (dialog, usage line, banner, greyed tips) and the group
// threshold dialog leave no English but stored values.
#include "app/data/app_database.h"
#include "app/features/nursery/widgets/group_threshold_config_dialog.h"
#include "app/features/nursery/widgets/session_limit_dialog.h"
#include "app/features/nursery/widgets/subject_attendance_card.h"
#include "app/features/recurring/services/session_usage_service.h"
#include "app/l10n/app_localizations.h"
#include "tests/features/nursery/attendance_day_fixture.h"
#include "tests/support/english_left.h"
#include "tests/support/screenshot.h"

#include <QLabel>
#include <QScopeGuard>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvo {
namespace {

class ArabicAttendanceDialogs : public test::AttendanceDayFixture {};

// On an Arabic program the dialog and a card whose limit is used up (its
// usage line, banner and greyed buttons' tips) leave no English.
TEST_F(ArabicAttendanceDialogs, TheLimitSpeaksArabicOnAnArabicProgram)
{
    const qint64 swim = event(today);
    const UsedUp rana = usedUpSubscriber(swim);
    const qint64 subscription = rana.subscription, subject = rana.subject;
    const auto usage = &rana.usage;
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    const auto restore = qScopeGuard([] { AppLocalizations::setActiveLocale(QStringLiteral("en")); });
    SessionLimitDialog dialog(*db, {subscription, swim, subject, tomorrow.startOfDay(), *usage});
    dialog.show();
    QStringList left = test::englishLeft(&dialog, {});
    SubjectAttendanceCard::Data data;
    data.english = false;
    data.isEnabled = false;
    data.info.usage = rana.usage;
    data.info.limitReached = true;
    SubjectAttendanceCard card(data);
    card.show();
    // The engine's name for a subject that has none; the card shows what it is given.
    const QList<test::KeptText> kept{{QStringLiteral("Unknown"), "the model's name of an empty subject"}};
    for (auto* button : card.findChildren<QToolButton*>()) left << test::englishLeft(button, kept);
    left << test::englishLeft(&card, kept);
    EXPECT_TRUE(left.isEmpty()) << left.join('\n').toStdString();
    EXPECT_EQ(card.findChild<QLabel*>("limitBanner")->text(), QStringLiteral("تم تجاوز حد الجلسات"));
    EXPECT_EQ(card.findChild<QToolButton*>("checkIn")->toolTip(), QStringLiteral("هذا التاريخ ليس موعداً مجدولاً لهذه الفعالية"));
    EXPECT_EQ(card.findChild<QLabel*>("usageText")->text(), QStringLiteral("1 من 1 جلسات مستخدمة"));
}

// On an Arabic program the dialog leaves no English but the group's stored
// name, and its preview keeps each figure with its sign.
TEST_F(ArabicAttendanceDialogs, ItSpeaksArabicOnAnArabicProgram)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    const auto restore = qScopeGuard([] { AppLocalizations::setActiveLocale(QStringLiteral("en")); });
    GroupThresholdConfigDialog dialog(QStringLiteral("Blue class"));
    dialog.setThresholdType("both");
    dialog.show();
    const QStringList left = test::englishLeft(&dialog, {{QStringLiteral("Blue class"), "a stored group name"}});
    EXPECT_TRUE(left.isEmpty()) << left.join('\n').toStdString();
    EXPECT_EQ(dialog.previewText(), QStringLiteral("تُعتبر المجموعة حاضرة إذا حضر \u206675%\u2069 و\u20665\u2069 من الأعضاء"));
    test::grabToPng(&dialog, QStringLiteral("group_threshold_dialog_ar"));
}

}  // namespace
}  // namespace orvo
