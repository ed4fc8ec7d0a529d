// Every OK of the program reads the same in Arabic, ours and the toolkit's
// standard buttons alike (the toolkit's translation words OK and Cancel
// otherwise), and the toolkit's own words come back in English.
#include "app/l10n/locale_service.h"
#include "app/widgets/day_picker_dialog.h"
#include "app/widgets/language_change.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

TEST(OkWords, EveryOkReadsTheSameInEachLanguage)
{
    const auto restore = qScopeGuard([] {
        orvo::LocaleService::instance().resetForTesting();
        orvo::switchLanguage(orvo::LocaleService::instance());
    });
    struct Case {
        const char* locale;
        const char* ok;
        const char* cancel;
    };
    for (const Case& c : {Case{"ar", "حسناً", "إلغاء"}, Case{"en", "OK", "Cancel"}}) {
        SCOPED_TRACE(c.locale);
        orvo::LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        orvo::switchLanguage(orvo::LocaleService::instance());
        const QString ok = QString::fromUtf8(c.ok);
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), ok);
        EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.cancel));
        QMessageBox message(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("m"), QMessageBox::Ok);
        EXPECT_EQ(message.button(QMessageBox::Ok)->text(), ok);
        orvo::DayPickerDialog::Setup setup;
        setup.current = QDate(2026, 3, 3);
        orvo::DayPickerDialog days(setup, nullptr);
        QStringList texts;
        for (const QPushButton* b : days.findChildren<QPushButton*>()) texts << b->text();
        EXPECT_TRUE(texts.contains(ok)) << texts.join(QLatin1Char('|')).toStdString();
    }
}

}  // namespace
