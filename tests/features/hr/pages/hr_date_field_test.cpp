// The people forms' date box in both reading directions, light and dark: the
// calendar symbol at the reading start with the date past it, and a press at
// the reading end (the arrow) or on the symbol opens the calendar.
#include "app/features/hr/widgets/hr_form_dialog.h"
#include "app/l10n/app_localizations.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

void useLanguage(bool arabic)
{
    AppLocalizations::setActiveLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
    QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
}

// Pixels in `area` of `shot` that stand out from the box's fill.
int inkIn(const QImage& shot, const QRect& area, const QColor& fill)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.lightness() - fill.lightness()) > 60) ++ink;
        }
    return ink;
}

}  // namespace

TEST(HrDateField, SymbolLeadsAndTheEndOpensTheCalendarInBothDirections)
{
    const QString sheet = qApp->styleSheet();
    const QPalette palette = QApplication::palette();
    const auto restore = qScopeGuard([&] {
        useLanguage(false);
        qApp->setStyleSheet(sheet);
        QApplication::setPalette(palette);
    });
    for (const auto& look : test::kLightAndDark)
        for (const bool arabic : {false, true}) {
            const std::string where = std::string(look.name) + (arabic ? " ar" : " en");
            test::applyTheme(look.theme());
            useLanguage(arabic);
            HrFormDialog dialog({QStringLiteral("Add Holiday"), {}, QStringLiteral("Add"), QStringLiteral("holiday")});
            QDateEdit* date = dialog.addDate(QStringLiteral("day"), QStringLiteral("Date *"), QDate(2020, 1, 1),
                                             QDate(2100, 1, 1));
            date->setDate(QDate(2026, 6, 16));
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << where;
            QCoreApplication::processEvents();

            // The date's text leaves the reading start free, and the symbol is drawn there.
            auto* text = date->findChild<QLineEdit*>();
            ASSERT_TRUE(text) << where;
            const QRect field = text->geometry();
            const QRect start = arabic ? QRect(field.right() + 1, 0, date->width() - field.right() - 1, date->height())
                                       : QRect(0, 0, field.left(), date->height());
            EXPECT_GE(start.width(), 24) << where << ": the date's text starts " << start.width() << " px in";
            const QImage shot = date->grab().toImage();
            const QColor fill = shot.pixelColor(date->width() / 2, 3);
            EXPECT_GT(inkIn(shot, start.adjusted(4, 8, -2, -8), fill), 20) << where << ": no symbol at the reading start";

            // A press at the reading end opens the calendar, and so does one on the symbol.
            const int endX = arabic ? 14 : date->width() - 14;
            const int symbolX = arabic ? date->width() - 16 : 16;
            for (const int x : {endX, symbolX}) {
                QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(x, date->height() / 2));
                QWidget* popup = date->calendarWidget() ? date->calendarWidget()->window() : nullptr;
                EXPECT_TRUE(popup && popup != &dialog && popup->isVisible()) << where << ": a press at x " << x;
                if (popup && popup != &dialog) popup->hide();
            }
        }
}
