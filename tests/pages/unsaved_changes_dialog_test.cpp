// The unsaved-changes question over a program-sized window, in both
// languages and at both window sizes: every line of its words shows whole.
#include "app/l10n/app_localizations.h"
#include "app/pages/unsaved_changes_dialog.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

TEST(UnsavedChangesDialogTest, EveryLineShowsWholeInBothLanguagesAndSizes)
{
    KeptTheme kept;
    const struct {
        const char* language;
        QSize window;
        const char* place;
        const NamedLook& look;
    } cases[] = {
        {"en", {1280, 720}, "Contacts", kLightAndDark[0]}, {"en", {1024, 600}, "Contacts", kLightAndDark[1]},
        {"ar", {1280, 720}, "جهات الاتصال", kLightAndDark[0]}, {"ar", {1024, 600}, "جهات الاتصال", kLightAndDark[1]},
        {"ar", {1024, 600}, "", kLightAndDark[0]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2x%3 %4")
                         .arg(QLatin1String(c.language))
                         .arg(c.window.width())
                         .arg(c.window.height())
                         .arg(QLatin1String(c.look.name))
                         .toStdString());
        applyTheme(c.look.theme());
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.language));
        QApplication::setLayoutDirection(QString::fromLatin1(c.language) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                               : Qt::LeftToRight);
        QWidget window;
        window.resize(c.window);
        window.show();
        QPointer<UnsavedChangesDialog> dialog =
            UnsavedChangesDialog::ask(&window, QString::fromUtf8(c.place), [](UnsavedChangesDialog::Answer) {});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QCoreApplication::processEvents();
        auto* message = dialog->findChild<QLabel*>(QStringLiteral("unsavedChangesMessage"));
        ASSERT_TRUE(message);
        // Ink on the label's outermost column where lines end (the left in
        // Arabic) is a line running past its edge, drawn cut; a line may start
        // at the very edge.
        const QRect ink = inkBounds(dialog, message);
        if (message->layoutDirection() == Qt::RightToLeft)
            EXPECT_GT(ink.left(), 0) << message->text().toStdString();
        else
            EXPECT_LT(ink.right(), message->width() - 1) << message->text().toStdString();
        EXPECT_LE(dialog->width(), c.window.width());
        EXPECT_EQ(unreadableTexts(dialog), QStringList());
        grabToPng(dialog, QStringLiteral("unsaved_changes_%1_%2").arg(QLatin1String(c.language)).arg(c.window.width()));
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace orvo::test
