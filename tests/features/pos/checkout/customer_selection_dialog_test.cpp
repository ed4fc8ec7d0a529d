// The customer picker on a real business file: what the search narrows to,
// "No Customer" against a dismissal, a student turned into a customer, and a
// new customer stored flagged as a customer with the country's dialling code.
#include "app/data/data_service/contact_data_service.h"
#include "base/sqlite/connection.h"
#include "app/features/pos/widgets/customer_selection_dialog.h"
#include "app/l10n/locale_service.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace orvo {
namespace {

using Outcome = CustomerSelectionDialog::Outcome;

// Makes a contact in memory only. Company and e-mail are the same for each one, so a search that
// wrongly looked at them would match the whole list, which the "acme" and "example" cases would
// show.
Contact pickerContact(const char* id, const char* name, std::optional<QString> phone = std::nullopt,
                      std::optional<QString> position = std::nullopt, std::optional<QString> username = std::nullopt)
{
    Contact c;
    c.id = QString::fromLatin1(id);
    c.name = QString::fromUtf8(name);
    c.phoneNumber = std::move(phone);
    c.position = std::move(position);
    c.username = std::move(username);
    c.company = QStringLiteral("Acme");
    c.email = QStringLiteral("shop@example.com");
    return c;
}

// The order of this list matters: tests pick contacts by index and expect matches in the same
// order. These contacts are handed to the dialog directly and are not in the database unless a
// test stores one.
const std::vector<Contact>& pickerContacts()
{
    static const std::vector<Contact> contacts{
        pickerContact("1", "Cedar Bakery", QStringLiteral("+961 12345678")),
        pickerContact("2", "Rami Haddad", std::nullopt, QStringLiteral("Manager"), QStringLiteral("rami_h")),
        pickerContact("3", "Lina Saad", QStringLiteral("+961 70111222"), QStringLiteral("Chef")),
    };
    return contacts;
}

class CustomerSelectionTest : public test::DataServiceFixture {
protected:
    // Inserts a student by raw SQL, with fillers for the columns the tests do not look at. A null
    // contactId leaves the student unlinked, and deleted sets deleted_at. The id returned is the
    // highest in the table, which right after the insert is the new row's.
    qint64 addStudent(const char* first, const char* last, const char* contactId = nullptr, bool deleted = false)
    {
        db->connection().execute(
            "INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone, "
            "emergency_contact_name, emergency_contact_phone, contact_id, updated_at, deleted_at) "
            "VALUES (?, ?, 0, 'p', '1', 'e', '2', ?, 0, ?)",
            {QString::fromUtf8(first), QString::fromUtf8(last),
             contactId ? sql::SqlValue(QString::fromLatin1(contactId)) : sql::SqlValue(),
             deleted ? sql::SqlValue(qint64(1)) : sql::SqlValue()});
        return scalar("SELECT MAX(id) FROM students");
    }
};

TEST(CustomerSelectionFilter, MatchesNamePositionPhoneAndUserName)
{
    struct Case {
        const char* query;
        QStringList names;
    };
    // The query is matched as one piece, ignoring case, against the texts as stored: "1234 5678"
    // finds nothing because the stored number has no space there. A query of blanks counts as no
    // query and lists everybody.
    const Case cases[] = {
        {"", {"Cedar Bakery", "Rami Haddad", "Lina Saad"}},
        {"cedar", {"Cedar Bakery"}},
        {"CEDAR", {"Cedar Bakery"}},
        {"manager", {"Rami Haddad"}},
        {"12345678", {"Cedar Bakery"}},
        {"+961", {"Cedar Bakery", "Lina Saad"}},
        {"1234 5678", {}},
        {"RAMI_", {"Rami Haddad"}},
        {"acme", {}},     // company is not searched
        {"example", {}},  // nor e-mail
        {" ", {"Cedar Bakery", "Rami Haddad", "Lina Saad"}},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (const Contact& found : CustomerSelectionDialog::filterContacts(pickerContacts(), QString::fromUtf8(c.query)))
            names << found.name;
        EXPECT_EQ(names, c.names) << c.query;
    }
}

TEST_F(CustomerSelectionTest, NoCustomerAndDismissalAreDistinct)
{
    {
        // Opened with Rami Haddad already selected, so an empty contact afterwards shows that
        // choosing "No Customer" really drops the selection. That row stays on top even though a
        // search is active.
        CustomerSelectionDialog dialog(pickerContacts(), pickerContacts()[1], *db);
        dialog.setSearchText(QStringLiteral("a"));
        EXPECT_EQ(dialog.listedNames().front(), QStringLiteral("No Customer"));
        dialog.chooseRow(0);
        EXPECT_EQ(dialog.outcome(), Outcome::noCustomer);
        EXPECT_FALSE(dialog.contact().has_value());
    }
    {
        CustomerSelectionDialog dialog(pickerContacts(), pickerContacts()[1], *db);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        // Escape must not read as "No Customer", or closing the picker would look like a decision
        // to remove the customer.
        EXPECT_EQ(dialog.outcome(), Outcome::dismissed);
    }
    {
        CustomerSelectionDialog dialog(pickerContacts(), std::nullopt, *db);
        dialog.setSearchText(QStringLiteral("chef"));
        // Row 0 is "No Customer", so the single match for "chef", found by position, sits in row
        // 1.
        dialog.chooseRow(1);
        EXPECT_EQ(dialog.outcome(), Outcome::chosen);
        EXPECT_EQ(dialog.contact()->name, QStringLiteral("Lina Saad"));
    }
}

// By keys alone: the dialog opens on its search; Enter takes the first match
// of what was typed and chooses nothing while nothing is typed.
TEST_F(CustomerSelectionTest, EnterInTheSearchTakesTheFirstMatch)
{
    CustomerSelectionDialog dialog(pickerContacts(), std::nullopt, *db);
    dialog.show();
    // Keyboard focus is given only to an active window, so the focus check below would mean
    // nothing before this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* search = dialog.findChild<QLineEdit*>(QStringLiteral("customerSearch"));
    ASSERT_EQ(QApplication::focusWidget(), search);
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Enter on an empty search chose a row";
    // An open dialog already reports dismissed; the outcome changes only once something is chosen.
    EXPECT_EQ(dialog.outcome(), Outcome::dismissed);
    QTest::keyClicks(search, QStringLiteral("ad"));  // Rami Haddad, then Lina Saad
    // Enter skips the "No Customer" row and goes to the first contact found, though that row is
    // listed above it.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.outcome(), Outcome::chosen);
    EXPECT_EQ(dialog.contact()->name, QStringLiteral("Rami Haddad"));
}

TEST_F(CustomerSelectionTest, AStudentSuggestionBecomesALinkedCustomer)
{
    // Three students match "may", but only this one may be suggested: the second is already linked
    // to a contact and the third is deleted.
    const qint64 maya = addStudent("Maya", "Khoury");
    (void)ContactDataService(*db).addContact(pickerContacts()[0]);
    addStudent("Mayssa", "Linked", "1");
    addStudent("Mayar", "Gone", nullptr, true);
    CustomerSelectionDialog dialog(pickerContacts(), std::nullopt, *db);
    dialog.setSearchText(QStringLiteral("may"));
    // When no contact matches, the list is quite empty: the "No Customer" row goes too.
    EXPECT_TRUE(dialog.listedNames().isEmpty());
    EXPECT_EQ(dialog.suggestedStudents(), QStringList{QStringLiteral("Maya Khoury")});
    dialog.setSearchText(QStringLiteral("zzz"));
    EXPECT_TRUE(dialog.suggestedStudents().isEmpty());
    // The search for "zzz" emptied the suggestions, so they must be filled again before one can be
    // taken by its index. The text runs across first and last name, so the two are matched as one
    // full name.
    dialog.setSearchText(QStringLiteral("maya kh"));
    test::LogCapture log;
    // Storing the contact above may have asked for a sync too. Clearing here leaves only the
    // tables that creating the profile asks for.
    triggers.tables.clear();
    dialog.createProfileFor(0);
    // Made by the contacts' linking (its link asks the student sync), and the contact sync asked.
    for (const char* table : {"contacts", "students"})
        EXPECT_TRUE(triggers.tables.contains(QString::fromLatin1(table)))
            << table << " not synced: " << triggers.tables.values().join(u' ').toStdString();
    EXPECT_TRUE(log.text().contains(QStringLiteral("Successfully linked student ")))
        << "not linked through the contacts' linking:\n" << log.text().toStdString();
    ASSERT_EQ(dialog.outcome(), Outcome::chosen);
    const Contact made = *dialog.contact();
    EXPECT_EQ(made.name, QStringLiteral("Maya Khoury"));
    EXPECT_TRUE(made.isCustomer);
    // Checks the link in the student's own row, as the dialog's answer alone would not show that
    // it was stored.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM students WHERE id = ? AND contact_id = ?", {maya, *made.id}), 1);

    // Linked now: no second profile.
    CustomerSelectionDialog again(pickerContacts(), std::nullopt, *db);
    // The contacts given to this dialog still lack the new customer, so the suggestion disappears
    // because of the stored link and not because the list has the name.
    again.setSearchText(QStringLiteral("maya"));
    EXPECT_TRUE(again.suggestedStudents().isEmpty());
}

TEST_F(CustomerSelectionTest, ANewCustomerIsStoredAsACustomerWithTheDiallingCode)
{
    test::applyTheme();
    CustomerSelectionDialog dialog(pickerContacts(), std::nullopt, *db);
    dialog.openAddForm();
    // Nothing is filled in yet: the missing name is reported and the dialog stays undecided
    // instead of storing an empty contact.
    dialog.saveNewCustomer();
    EXPECT_EQ(dialog.lastError(), QStringLiteral("Customer name is required"));
    EXPECT_EQ(dialog.outcome(), Outcome::dismissed);

    // The spaces around the name must be gone from the stored contact.
    dialog.findChild<QLineEdit*>(QStringLiteral("customerName"))->setText(QStringLiteral("  Nour Aoun  "));
    auto* phone = dialog.findChild<QLineEdit*>(QStringLiteral("customerPhone"));
    // Sent as key presses so the number passes through the field's handling of typed input, which
    // leaves only the digits.
    QTest::keyClicks(phone, QStringLiteral("71-123 456"));
    EXPECT_EQ(phone->text(), QStringLiteral("71123456"));
    auto* country = dialog.findChild<QComboBox*>(QStringLiteral("customerCountry"));
    EXPECT_EQ(country->currentData().toString(), QStringLiteral("+961"));
    dialog.findChild<QComboBox*>(QStringLiteral("customerType"))->setCurrentIndex(1);
    dialog.findChild<QLineEdit*>(QStringLiteral("customerBusinessType"))->setText(QStringLiteral("Retail"));
    dialog.show();
    QApplication::processEvents();
    test::grabToPng(&dialog, QStringLiteral("customer_selection_form"));
    // The country changes after the number is typed. The code is joined to the digits on saving,
    // so the stored number becomes "+33 71123456" and not one with the +961 preselected before.
    country->setCurrentIndex(country->findData(QStringLiteral("+33")));
    dialog.saveNewCustomer();
    ASSERT_EQ(dialog.outcome(), Outcome::chosen) << dialog.lastError().toStdString();
    // Read back by id through a separate service, so the checks below look at the stored contact
    // and not at the dialog's own copy.
    const auto stored = ContactDataService(*db).loadContact(*dialog.contact()->id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->name, QStringLiteral("Nour Aoun"));
    EXPECT_EQ(stored->phoneNumber, QStringLiteral("+33 71123456"));
    EXPECT_EQ(stored->businessType, QStringLiteral("Retail"));
    EXPECT_TRUE(stored->isCustomer);
    EXPECT_FALSE(stored->isVendor);

    // The same phone again is refused and the form stays open.
    CustomerSelectionDialog second(pickerContacts(), std::nullopt, *db);
    second.openAddForm();
    // A different name, so that only the phone number can clash with the customer saved before.
    // The number has to be compared with its code, hence the same country below.
    second.findChild<QLineEdit*>(QStringLiteral("customerName"))->setText(QStringLiteral("Other"));
    second.findChild<QLineEdit*>(QStringLiteral("customerPhone"))->setText(QStringLiteral("71123456"));
    auto* c2 = second.findChild<QComboBox*>(QStringLiteral("customerCountry"));
    c2->setCurrentIndex(c2->findData(QStringLiteral("+33")));
    second.saveNewCustomer();
    EXPECT_EQ(second.outcome(), Outcome::dismissed);
    // Only the start of the message is fixed here; the reason after it is left open.
    EXPECT_TRUE(second.lastError().startsWith(QStringLiteral("Error adding customer: "))) << second.lastError().toStdString();
}

// A search that found nobody is who the new customer is: "Add New Customer"
// opens the form with a name in the name field and a number in the phone
// field (a dialling code choosing its country), the focus in the first field
// still to fill. What the form already holds is never overwritten.
TEST_F(CustomerSelectionTest, TheFormStartsWithWhatWasSearchedFor)
{
    test::applyTheme();
    struct Case {
        const char* search;
        const char* name;
        const char* phone;
        const char* country;
        const char* focused;
    };
    // Text made of digits and phone punctuation counts as a number and keeps only its digits, with
    // a known code taken off: "+33 6 12 34 56 78" selects +33 and leaves 612345678. Arabic-Indic
    // digits become plain ones. A letter makes the text a name, as in "Bakery 7", and so does "+"
    // with no digit after it.
    const Case cases[] = {
        {"  Nour Aoun ", "Nour Aoun", "", "+961", "customerPhone"},
        {"71 123-456", "", "71123456", "+961", "customerName"},
        {"+33 6 12 34 56 78", "", "612345678", "+33", "customerName"},
        {"+961 (70) 111.333", "", "70111333", "+961", "customerName"},
        {"\u0667\u0661\u0661\u0662\u0663", "", "71123", "+961", "customerName"},
        {"Bakery 7", "Bakery 7", "", "+961", "customerPhone"},
        {"+", "+", "", "+961", "customerPhone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        CustomerSelectionDialog dialog(pickerContacts(), std::nullopt, *db);
        dialog.show();
        dialog.setSearchText(QString::fromUtf8(c.search));
        // Clicks the real button, since this is the way a user gets from a failed search to the
        // form.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("customerOpenForm")), Qt::LeftButton);
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("customerName"));
        auto* phone = dialog.findChild<QLineEdit*>(QStringLiteral("customerPhone"));
        EXPECT_EQ(name->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(phone->text(), QString::fromUtf8(c.phone));
        EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("customerCountry"))->currentData().toString(),
                  QString::fromLatin1(c.country));
        // Asks the dialog for its own focus widget, which it knows even when its window is not
        // active. The application-wide focus would need a wait for activation in each round.
        ASSERT_TRUE(dialog.focusWidget());
        EXPECT_EQ(dialog.focusWidget()->objectName(), QString::fromLatin1(c.focused));
    }
    // Saved by Ctrl+S as typed into the form after it opened with the search.
    CustomerSelectionDialog dialog(pickerContacts(), std::nullopt, *db);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.setSearchText(QStringLiteral("Maya"));
    // The search text fills the name, so only the phone is left to type before the shortcut saves.
    dialog.openAddForm();
    auto* phone = dialog.findChild<QLineEdit*>(QStringLiteral("customerPhone"));
    QTest::keyClicks(phone, QStringLiteral("03555666"));
    QTest::keyClick(phone, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialog.outcome(), Outcome::chosen) << dialog.lastError().toStdString();
    EXPECT_EQ(dialog.contact()->name, QStringLiteral("Maya"));
    // The leading zero stays in the number; it is not dropped when the code is put in front.
    EXPECT_EQ(dialog.contact()->phoneNumber, QStringLiteral("+961 03555666"));
}

// Return in a field of the form saves it, or names what is missing; on a
// focused button it stays that button's.
TEST_F(CustomerSelectionTest, ReturnInAFormFieldSavesTheNewCustomer)
{
    test::applyTheme();
    CustomerSelectionDialog dialog(pickerContacts(), std::nullopt, *db);
    dialog.show();
    dialog.openAddForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("customerName"));
    auto* email = dialog.findChild<QLineEdit*>(QStringLiteral("customerEmail"));
    ASSERT_EQ(QApplication::focusWidget(), name);

    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dialog.lastError(), QStringLiteral("Customer name is required"));
    // Focus is moved away from the name first, otherwise the check below could not tell whether
    // the failed save brought it back.
    email->setFocus();
    // The Enter key of the number pad is a separate key code in Qt, so it is tried as well as
    // Return.
    QTest::keyClick(email, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), name) << "the field to fill takes the focus";
    ASSERT_TRUE(dialog.isVisible());

    // With a name in place a save would succeed, so if Return on the close button also saved the
    // form, the outcome below would be chosen and not dismissed.
    name->setText(QStringLiteral("Return Customer"));
    auto* closeForm = dialog.findChild<QPushButton*>(QStringLiteral("customerCloseForm"));
    closeForm->setFocus();
    QTest::keyClick(closeForm, Qt::Key_Return);
    EXPECT_EQ(dialog.outcome(), Outcome::dismissed) << "the focused button closed the form; nothing was saved";
    // Closing the form empties it, so an abandoned entry does not turn up when it is opened again.
    EXPECT_EQ(name->text(), QString());

    dialog.openAddForm();
    // The pointer found before is still used: closing hides the form's fields but does not replace
    // them.
    QTest::keyClicks(name, QStringLiteral("Return Customer"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(dialog.outcome(), Outcome::chosen) << dialog.lastError().toStdString();
    EXPECT_EQ(dialog.contact()->name, QStringLiteral("Return Customer"));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(CustomerSelectionTest, TheNewCustomerFormNamesItsSectionsInThePagesLanguage)
{
    test::applyTheme();
    struct Case {
        const char* locale;
        QStringList sections;
    };
    // The titles are compared exactly and in order. The lower-case "contact" is the text as the
    // form shows it.
    const Case cases[] = {
        {"en", {"Basic Information", "contact", "Professional Information"}},
        {"ar", {QString::fromUtf8("المعلومات الأساسية"), QString::fromUtf8("جهة اتصال"), QString::fromUtf8("المعلومات المهنية")}},
    };
    for (const Case& c : cases) {
        // Set before the dialog is built, so that its texts are made in this language from the
        // start.
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        CustomerSelectionDialog dialog(pickerContacts(), std::nullopt, *db);
        dialog.openAddForm();
        dialog.show();
        QApplication::processEvents();
        QStringList shown;
        for (const QLabel* title : dialog.findChildren<QLabel*>(QStringLiteral("customerFormSectionTitle")))
            shown << title->text();
        EXPECT_EQ(shown, c.sections) << c.locale;
        // The form fits its panel: no field or button reaches past the visible width.
        auto* form = dialog.findChild<QWidget*>(QStringLiteral("customerForm"));
        ASSERT_TRUE(form);
        // The form's parent is the visible area it scrolls in. A form wider than that would hide
        // part of its fields.
        auto* viewport = form->parentWidget();
        EXPECT_LE(form->width(), viewport->width()) << c.locale;
        for (const char* name : {"customerName", "customerPhone", "customerCountry", "customerSave", "customerEmail"}) {
            auto* widget = form->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_TRUE(widget) << name;
            // Positions are taken relative to the visible area, not to the direct parent, so
            // nested fields compare properly and both edges are checked for left-to-right and
            // right-to-left layouts alike. QRect::right() is the last pixel inside, hence the
            // width less one.
            const QRect shownRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
            EXPECT_GE(shownRect.left(), 0) << c.locale << " " << name;
            EXPECT_LE(shownRect.right(), viewport->width() - 1) << c.locale << " " << name;
        }
        // Fitting the panel must not be bought by squeezing the phone field, which shares the form
        // with the country box.
        EXPECT_GE(form->findChild<QWidget*>(QStringLiteral("customerPhone"))->width(), 160) << "room for a number";
        test::grabToPng(&dialog, QStringLiteral("customer_selection_form_%1").arg(QString::fromLatin1(c.locale)));
    }
    // The locale lives in one shared instance that outlasts this test, so English is put back for
    // the tests that compare English texts.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

TEST_F(CustomerSelectionTest, LooksAsDrawn)
{
    test::applyTheme();
    CustomerSelectionDialog dialog(pickerContacts(), pickerContacts()[0], *db);
    dialog.show();
    QApplication::processEvents();
    test::grabToPng(&dialog, QStringLiteral("customer_selection_list"));
    // The three contacts and the "No Customer" row. The picture is only saved to be looked at;
    // this count is the one thing the test checks.
    EXPECT_EQ(dialog.listedNames().size(), 4);
}

}  // namespace
}  // namespace orvo
