// The task form tests' fixture: a real business file, the language put back
// to English after each test, and a named child found or the test told.
#pragma once

#include "app/l10n/app_localizations.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"

#include <QWidget>

#include <string>

namespace orvo::test {

class TaskFormFixture : public DataServiceFixture {
protected:
    void TearDown() override
    {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        DataServiceFixture::TearDown();
    }
    template <typename W>
    static W* field(const QWidget& d, const char* name)
    {
        auto* w = d.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // What a person could not read on `window`; value fields under the wheel
    // aside, which the program's own filter keeps from turning.
    [[nodiscard]] static QString unreadableOn(QWidget* window)
    {
        QStringList found = unreadableTexts(window, 0, false);
        found.removeIf([](const QString& f) { return f.endsWith(QLatin1String("turns under the wheel")); });
        return found.join(QLatin1Char('\n'));
    }
    // Runs `body` with the language's code once per language and look, the
    // language active and the look applied; the theme is put back afterwards.
    template <typename Body>
    static void inEachLanguageAndLook(Body body)
    {
        const KeptTheme kept;
        for (const char* language : {"en", "ar"}) {
            for (const NamedLook& look : kLightAndDark) {
                SCOPED_TRACE(std::string(language) + " " + look.name);
                applyTheme(look.theme());
                AppLocalizations::setActiveLocale(QString::fromLatin1(language));
                body(language);
            }
        }
    }
};

}  // namespace orvo::test
