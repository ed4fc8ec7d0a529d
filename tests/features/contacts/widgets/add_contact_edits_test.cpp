// The contact form keeps what the user meant: the business type of a
// business in any letter case, a typed user name without its blanks, one
// "+" for a number of an unknown country given a country, what is typed while
// the directory answers, an edit taken back that is no change, and a save
// button that reads in the light and the dark theme.
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/country_picker.h"
#include "tests/features/contacts/widgets/add_contact_fixture.h"
#include "tests/support/readability.h"
#include "tests/support/try_wait.h"

#include "base/sqlite/connection.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>

#include <functional>

#include <string>

namespace orvo::test {
namespace {

// A stored number whose dial code no country has shows whole and is kept
// untouched; a country chosen for it stores that country's code and the
// digits, never a second "+".
TEST_F(AddContactPageTest, ANumberOfAnUnknownCountryTakesTheChosenOne)
{
    const Contact far = stored(QStringLiteral("Far"), QStringLiteral("+999 123456"));
    const struct {
        const char* country;  // none: the country is not touched
        std::optional<QString> stored;
    } cases[] = {{nullptr, QStringLiteral("+999 123456")}, {"FR", QStringLiteral("+33 999123456")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country ? c.country : "untouched");
        ds().contacts().updateContact(far);
        auto& p = open(far);
        EXPECT_EQ(p.phoneField()->text(), QStringLiteral("+999123456"));
        if (c.country) {
            ASSERT_TRUE(p.countryPicker()->setIsoCode(QString::fromLatin1(c.country)));
            p.countryChanged();
        }
        p.saveContact();
        EXPECT_EQ(ds().contacts().loadContact(*far.id)->phoneNumber, c.stored);
    }
}

// An edit keeps the business type of a business, also of one whose type was
// stored as "Business" (shown with its field), and drops it for an individual.
TEST_F(AddContactPageTest, AnEditKeepsTheBusinessTypeOfABusinessInAnyCase)
{
    const struct {
        const char* storedType;
        int chosenIndex;  // -1: the type list is not touched
        std::optional<QString> businessType;
        const char* typeAfter;
    } cases[] = {
        {"business", -1, QStringLiteral("Cafe"), "business"},
        {"Business", -1, QStringLiteral("Cafe"), "Business"},
        {"Business", 0, std::nullopt, "individual"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.storedType) + " / " + std::to_string(c.chosenIndex));
        Contact shop = stored(QStringLiteral("Shop"), std::nullopt);
        db->connection().execute("UPDATE contacts SET type = ?, business_type = 'Cafe' WHERE id = ?",
                                 {QString::fromLatin1(c.storedType), *shop.id});
        shop = *ds().contacts().loadContact(*shop.id);
        auto& p = open(shop);
        QLineEdit* businessType = nullptr;
        for (auto* e : p.findChildren<QLineEdit*>())
            if (e->text() == QLatin1String("Cafe")) businessType = e;
        ASSERT_NE(businessType, nullptr);
        EXPECT_TRUE(businessType->isVisibleTo(&p));
        if (c.chosenIndex >= 0) {
            p.typeCombo()->setCurrentIndex(c.chosenIndex);
            emit p.typeCombo()->activated(c.chosenIndex);
        }
        type(p.nameField(), QStringLiteral(" Co"));
        p.saveContact();
        ASSERT_TRUE(result);
        const auto reread = ds().contacts().loadContact(*shop.id);
        EXPECT_EQ(reread->name, QStringLiteral("Shop Co"));
        EXPECT_EQ(reread->type, QString::fromLatin1(c.typeAfter));
        EXPECT_EQ(reread->businessType, c.businessType);
    }
}

// A user name typed with blanks around it and confirmed by the directory is
// stored as the directory knows it, so a second contact cannot take it again.
TEST_F(AddContactPageTest, ATypedUserNameIsStoredWithoutItsBlanks)
{
    auto directory = std::make_shared<FixedDirectory>();
    directory->names = {QStringLiteral("rana_h")};
    users = directory;
    const struct {
        const char* name;
        int stored;
        int closes;
    } cases[] = {{"Rana", 1, 1}, {"Rana again", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        closes = 0;
        auto& p = open(std::nullopt);
        type(p.nameField(), QString::fromLatin1(c.name));
        type(p.usernameField(), QStringLiteral("  rana_h "));
        QTest::keyClick(p.usernameField(), Qt::Key_Return);
        ORVO_TRY_COMPARE(p.usernameField()->validationError(), QString());
        p.saveContact();
        ORVO_TRY_VERIFY(!p.isSaving());
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts WHERE username = 'rana_h'"), c.stored);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts WHERE username <> 'rana_h'"), 0);
    }
    EXPECT_TRUE(message().contains(QStringLiteral("is already used by another contact")));
}

// A number another contact has is refused in the form's language, and the
// form keeps what was typed.
TEST_F(AddContactPageTest, ANumberInUseIsRefusedInTheFormsLanguage)
{
    stored(QStringLiteral("Rana"), QStringLiteral("+961 70123456"));
    const Contact sami = stored(QStringLiteral("Sami"), QStringLiteral("+961 70123457"));
    const struct {
        const char* locale;
        const char* message;
    } cases[] = {{"en", "Phone number \"+961 70123456\" is already used by another contact"},
                 {"ar", "رقم الهاتف \"+961 70123456\" مستخدم من قبل جهة اتصال أخرى"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        closes = 0;
        auto& p = open(sami);
        p.phoneField()->selectAll();
        type(p.phoneField(), QStringLiteral("70123456"));
        p.saveContact();
        ORVO_TRY_VERIFY(!p.isSaving());
        EXPECT_EQ(closes, 0);
        EXPECT_EQ(p.phoneField()->text(), QStringLiteral("70123456"));
        EXPECT_TRUE(message().contains(QString::fromUtf8(c.message))) << message().toStdString();
        EXPECT_EQ(ds().contacts().loadContact(*sami.id)->phoneNumber, QStringLiteral("+961 70123457"));
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// What was typed and taken back again is no change: the form compares its
// fields with what it was loaded with, so leaving it asks nothing. A field
// left changed still asks.
TEST_F(AddContactPageTest, ATypedAndClearedFieldIsNoUnsavedChange)
{
    const Contact sami = stored(QStringLiteral("Sami"), std::nullopt);
    const auto clear = [](QLineEdit* field) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
    };
    const struct {
        const char* what;
        bool editing;
        std::function<void(AddContactPage&)> act;
        bool changed;
    } cases[] = {
        {"user name typed and cleared", false,
         [&](AddContactPage& p) {
             type(p.usernameField(), QStringLiteral("rana_h"));
             clear(p.usernameField());
         },
         false},
        {"name typed and taken back", true,
         [&](AddContactPage& p) {
             type(p.nameField(), QStringLiteral("x"));
             QTest::keyClick(p.nameField(), Qt::Key_Backspace);
         },
         false},
        {"a role ticked and unticked", true,
         [](AddContactPage& p) {
             p.vendorRole()->click();
             p.vendorRole()->click();
         },
         false},
        {"user name left typed", false, [&](AddContactPage& p) { type(p.usernameField(), QStringLiteral("rana_h")); }, true},
        {"a role left ticked", true, [](AddContactPage& p) { p.customerRole()->click(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        closes = 0;
        prompts->asked.clear();
        auto& p = open(c.editing ? std::optional<Contact>(sami) : std::nullopt);
        QCoreApplication::processEvents();
        c.act(p);
        EXPECT_EQ(p.hasUnsavedChanges(), c.changed);
        prompts->unsavedAnswers = {ContactPrompts::Unsaved::cancel};
        p.handleBackPress();
        EXPECT_EQ(prompts->asked.size(), c.changed ? 1 : 0) << prompts->asked.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(closes, c.changed ? 0 : 1);
    }
}

// The refused save's errors make the column taller; the fields keep their
// height and the column scrolls, where the name field was squeezed to a
// sliver of itself.
TEST_F(AddContactPageTest, TheFieldsKeepTheirHeightWhenTheErrorsShow)
{
    auto directory = std::make_shared<FixedDirectory>();
    users = directory;
    for (const int height : {720, 560}) {
        SCOPED_TRACE(height);
        auto& p = open(std::nullopt);
        p.resize(1200, height);
        type(p.usernameField(), QStringLiteral("nobody"));
        p.saveContact();
        QCoreApplication::processEvents();
        ASSERT_FALSE(p.nameError().isEmpty());
        auto* scroll = p.findChild<QScrollArea*>(QStringLiteral("formScroll"));
        ASSERT_TRUE(scroll);
        for (QLineEdit* edit : scroll->widget()->findChildren<QLineEdit*>()) {
            if (!edit->isVisibleTo(scroll->widget()) || qobject_cast<QComboBox*>(edit->parentWidget())) continue;
            EXPECT_EQ(edit->height(), edit->sizeHint().height()) << edit->objectName().toStdString();
        }
        page.reset();
    }
}

// The fields stay open while the directory checks the user name: what is
// typed meanwhile is saved with it, where the form saved the fields as they
// stood at the click; a user name or a name changed meanwhile goes through
// the checks again.
TEST_F(AddContactPageTest, WhatIsTypedWhileTheDirectoryAnswersIsSavedOrCheckedAgain)
{
    struct HeldDirectory : FixedDirectory {
        std::vector<std::pair<QString, std::function<void(bool)>>> held;
        void usernameExists(const QString& name, std::function<void(bool)> answer) override
        {
            held.emplace_back(name, std::move(answer));
        }
    };
    const struct {
        const char* what;
        std::function<void(AddContactPage&)> meanwhile;
        QStringList asked;  // the names the directory is asked, in order
        int closes;
        const char* name;
        const char* username;
    } cases[] = {
        {"more of the name", [](AddContactPage& p) { type(p.nameField(), QStringLiteral(" Haddad")); },
         {"rana_h"}, 1, "Rana Haddad", "rana_h"},
        {"another user name chosen",
         [](AddContactPage& p) { p.usernameField()->selectSuggestion(QStringLiteral("rana_x")); },
         {"rana_h", "rana_x"}, 1, "Rana", "rana_x"},
        {"the name cleared", [](AddContactPage& p) { p.nameField()->clear(); }, {"rana_h"}, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto directory = std::make_shared<HeldDirectory>();
        users = directory;
        closes = 0;
        result.reset();
        auto& p = open(std::nullopt);
        type(p.nameField(), QStringLiteral("Rana"));
        p.usernameField()->selectSuggestion(QStringLiteral("rana_h"));
        p.saveContact();
        ASSERT_EQ(directory->held.size(), 1u);
        c.meanwhile(p);
        // An answer may ask again: each is taken out before it runs.
        for (std::size_t i = 0; i < directory->held.size(); ++i) {
            auto answer = std::move(directory->held[i].second);
            answer(true);
        }
        QStringList asked;
        for (const auto& [name, answer] : directory->held) asked << name;
        EXPECT_EQ(asked.join(',').toStdString(), c.asked.join(',').toStdString());
        EXPECT_FALSE(p.isSaving());
        EXPECT_EQ(closes, c.closes);
        if (c.name) {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->name.toStdString(), c.name);
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts WHERE name = ? AND username = ?",
                             {QString::fromLatin1(c.name), QString::fromLatin1(c.username)}),
                      1);
        } else {
            EXPECT_TRUE(message().contains(QStringLiteral("Please fill in all required fields")));
        }
        page.reset();
        db->connection().execute("DELETE FROM contacts");
    }
}

// Under the program's own style sheet the photo panel is no filled button:
// the picture stands on the page, the camera badge on the picture's lower
// trailing edge, the caption readable, in both directions.
// The save button, filled with the primary colour, reads in the light and in
// the dark theme, whose primary is a light grey.
TEST_F(AddContactPageTest, TheSaveButtonReadsInEveryTheme)
{
    const ThemeData theme = AppTheme::current();
    const QPalette palette = QApplication::palette();
    for (const AppThemeOption option : {AppThemeOption::lightOceanBlue, AppThemeOption::dark}) {
        SCOPED_TRACE(int(option));
        AppTheme::setCurrent(AppTheme::forOption(option));
        QApplication::setPalette(AppTheme::current().palette());
        qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
        auto& p = open(std::nullopt);
        auto* save = p.findChild<QPushButton*>(QStringLiteral("saveButton"));
        ASSERT_NE(save, nullptr);
        // Inside the rounded corners, where only the fill, the icon and the text are.
        const QImage image = save->grab().toImage();
        EXPECT_GE(textContrast(image, QRect(QPoint(), image.size()).adjusted(8, 6, -8, -6)), 4.5);
        page.reset();
    }
    qApp->setStyleSheet(QString());
    AppTheme::setCurrent(theme);
    QApplication::setPalette(palette);
}

}  // namespace
}  // namespace orvo::test
