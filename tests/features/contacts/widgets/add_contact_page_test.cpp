// The contact form offscreen on a real business file: an edited phone kept
// exactly until touched, the name check, one save for two quick clicks, a
// refused save that shows why and keeps the form, a user name refused while
// the directory is not configured, a non-image photo refused, the student
// link made on save, and a grab of the form.
#include "app/features/contacts/widgets/add_contact_page.h"
#include "app/features/shared_contacts/services/supabase_user_service.h"
#include "app/features/shared_contacts/widgets/contact_photo.h"
#include "app/features/shared_contacts/widgets/contact_prompts.h"
#include "app/features/shared_contacts/widgets/username_autocomplete.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/country_picker.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/field_icon.h"
#include "app/widgets/notification_card.h"
#include "tests/features/contacts/widgets/add_contact_fixture.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include "base/sqlite/connection.h"
#include "tests/support/try_wait.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

TEST_F(AddContactPageTest, AStoredPhoneIsKeptUntilItsDigitsChange)
{
    const Contact rana = stored(QStringLiteral("Rana"), QStringLiteral("+961 70123456"));
    auto& p = open(rana);
    EXPECT_EQ(p.countryPicker()->isoCode(), QStringLiteral("LB"));
    EXPECT_EQ(p.phoneField()->text(), QStringLiteral("70123456"));
    p.saveContact();
    EXPECT_EQ(result->phoneNumber, QStringLiteral("+961 70123456"));

    struct Case {
        const char* what;
        std::function<void(AddContactPage&)> edit;
        std::optional<QString> stored;
    };
    const std::vector<Case> cases{
        {"one more digit", [](AddContactPage& f) { type(f.phoneField(), QStringLiteral("7")); }, QStringLiteral("+961 701234567")},
        {"cleared", [](AddContactPage& f) { f.phoneField()->selectAll(); QTest::keyClick(f.phoneField(), Qt::Key_Delete); }, std::nullopt},
        {"letters refused", [](AddContactPage& f) { type(f.phoneField(), QStringLiteral("a9")); }, QStringLiteral("+961 701234569")},
        // Typed on the Arabic keyboard: once dropped, so the number lost its digits.
        {"Arabic digits", [](AddContactPage& f) {
             for (const char16_t* key : {u"\u0668", u"\u06F9"})
                 QTest::sendKeyEvent(QTest::Click, f.phoneField(), Qt::Key_unknown, QString::fromUtf16(key), Qt::NoModifier);
         }, QStringLiteral("+961 7012345689")},
    };
    for (const Case& c : cases) {
        ds().contacts().updateContact(rana);
        closes = 0;
        auto& f = open(rana);
        c.edit(f);
        f.saveContact();
        EXPECT_EQ(closes, 1) << c.what;
        EXPECT_EQ(ds().contacts().loadContact(*rana.id)->phoneNumber, c.stored) << c.what;
    }
}

// The form saves only what it changed: a group move stored while it was open
// survives a save of the phone, and the caller gets the contact as stored.
TEST_F(AddContactPageTest, AGroupMoveWhileTheFormIsOpenIsKept)
{
    db->connection().exec("INSERT INTO \"groups\" (id, name) VALUES (7, 'Morning')");
    const Contact rana = stored(QStringLiteral("Rana"), QStringLiteral("+961 70123456"));
    auto& p = open(rana);
    ds().contacts().updateContact(rana.copyWith(std::nullopt, 7));
    type(p.phoneField(), QStringLiteral("7"));
    p.saveContact();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes == 1; }));
    const auto reread = ds().contacts().loadContact(*rana.id);
    EXPECT_EQ(reread->phoneNumber, QStringLiteral("+961 701234567"));
    EXPECT_EQ(reread->groupId, 7);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->groupId, 7);
}

TEST_F(AddContactPageTest, RefusalsKeepTheForm)
{
    (void)stored(QStringLiteral("Taken"), QStringLiteral("+961 70123456"));
    auto& p = open(std::nullopt);
    type(p.nameField(), QStringLiteral("   "));
    p.saveContact();
    EXPECT_EQ(p.nameError(), QStringLiteral("Please enter a name"));
    EXPECT_TRUE(message().contains(QStringLiteral("Please fill in all required fields to save the contact.")));
    EXPECT_EQ(closes, 0);

    // A phone number in use: the data service's refusal is shown, nothing is lost.
    p.nameField()->setText(QStringLiteral("Rana"));
    type(p.phoneField(), QStringLiteral("70123456"));
    p.saveContact();
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(message().isEmpty());
    EXPECT_FALSE(p.isSaving());
    EXPECT_EQ(p.phoneField()->text(), QStringLiteral("70123456"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts"), 1);

    // Two quick clicks make one save.
    p.phoneField()->clear();
    type(p.phoneField(), QStringLiteral("3123456"));
    auto* save = p.findChild<QPushButton*>(QStringLiteral("saveButton"));
    save->click();
    save->click();
    EXPECT_EQ(p.saveCount(), 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(result->phoneNumber, QStringLiteral("+961 3123456"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts"), 2);
}

TEST_F(AddContactPageTest, AUserNameNeedsTheDirectory)
{
    auto& p = open(std::nullopt);
    p.nameField()->setText(QStringLiteral("Rana"));
    p.usernameField()->selectSuggestion(QStringLiteral("rana_h"));
    p.saveContact();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p.isSaving(); }));
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(message().contains(QStringLiteral("Username does not exist in Supabase")));

    auto directory = std::make_shared<FixedDirectory>();
    directory->names = {QStringLiteral("rana_h"), QStringLiteral("rami")};
    // The form asks the directory it was made with: one over a directory
    // that knows the names.
    users = directory;
    auto& q = open(std::nullopt);
    q.nameField()->setText(QStringLiteral("Rana"));
    type(q.usernameField(), QStringLiteral("ra"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return q.usernameField()->suggestions().size() == 2; }));
    q.usernameField()->selectSuggestion(QStringLiteral("rana_h"));
    type(q.usernameField(), QStringLiteral("x"));
    EXPECT_EQ(q.usernameField()->validationError(), QStringLiteral("Please select a username from the suggestions."));
    QTest::keyClick(q.usernameField(), Qt::Key_Backspace);
    q.usernameField()->selectSuggestion(QStringLiteral("rana_h"));
    q.saveContact();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes == 1; }));
    EXPECT_EQ(result->username, QStringLiteral("rana_h"));
}

// An edit gives a contact without a user name one, checked against the
// directory like a new contact's; a user name once given is not changed here.
TEST_F(AddContactPageTest, AnEditGivesAUserNameOnlyToAContactWithoutOne)
{
    auto directory = std::make_shared<FixedDirectory>();
    directory->names = {QStringLiteral("rana_h")};
    users = directory;
    const Contact rana = stored(QStringLiteral("Rana"), std::nullopt);
    auto& p = open(rana);
    ASSERT_TRUE(p.usernameField());
    EXPECT_TRUE(p.usernameField()->isEnabled());
    p.usernameField()->selectSuggestion(QStringLiteral("rana_x"));
    p.saveContact();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p.isSaving(); }));
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(message().contains(QStringLiteral("Username does not exist in Supabase")));
    p.usernameField()->selectSuggestion(QStringLiteral("rana_h"));
    p.saveContact();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes == 1; }));
    EXPECT_EQ(ds().contacts().loadContact(*rana.id)->username, QStringLiteral("rana_h"));

    auto& again = open(*ds().contacts().loadContact(*rana.id));
    EXPECT_FALSE(again.usernameField());
    QStringList shown;
    for (auto* field : again.findChildren<QLineEdit*>())
        if (!field->isEnabled()) shown << field->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("rana_h")));
    again.saveContact();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes == 2; }));
    EXPECT_EQ(ds().contacts().loadContact(*rana.id)->username, QStringLiteral("rana_h"));
}

// Every text field of the form, new or edited, leads with its icon, painted
// by the field (no unnamed button inside it).
TEST_F(AddContactPageTest, EveryTextFieldLeadsWithItsIcon)
{
    Contact withName = stored(QStringLiteral("Rana"), QStringLiteral("+961 70123456"));
    withName.username = QStringLiteral("rana_h");
    const struct {
        const char* form;
        std::optional<Contact> contact;
    } cases[] = {{"new", std::nullopt}, {"edited", withName}};
    for (const auto& c : cases) {
        auto& p = open(c.contact);
        const QList<QLineEdit*> fields = p.findChildren<QLineEdit*>();
        EXPECT_EQ(fields.size(), 8) << c.form;
        for (QLineEdit* field : fields) {
            EXPECT_FALSE(fieldLeadingIcon(field).isNull())
                << c.form << ": " << field->placeholderText().toStdString() << " has no leading icon";
            // Painted by the field: no button inside it for assistive tools to meet but a clear button.
            for (const QToolButton* inside : field->findChildren<QToolButton*>())
                EXPECT_TRUE(inside->defaultAction() &&
                            inside->defaultAction()->objectName() == QLatin1String("_q_qlineeditclearaction"))
                    << field->placeholderText().toStdString();
        }
    }
}

// The customer and vendor roles are chosen on the form: a new contact stores
// what is ticked, an edit shows the stored roles, keeps them when untouched
// and stores a change of them alone.
TEST_F(AddContactPageTest, TheRolesTickedAreStoredAndAnEditKeepsThem)
{
    const auto roles = [&](const QString& id) {
        const Contact c = *ds().contacts().loadContact(id);
        return std::pair<bool, bool>{c.isCustomer, c.isVendor};
    };
    struct Case {
        const char* name;
        bool customer;
        bool vendor;
    };
    for (const Case& c : {Case{"Role None", false, false}, Case{"Role Vendor", false, true},
                          Case{"Role Both", true, true}}) {
        SCOPED_TRACE(c.name);
        auto& f = open(std::nullopt);
        EXPECT_FALSE(f.customerRole()->isChecked());
        EXPECT_FALSE(f.vendorRole()->isChecked());
        type(f.nameField(), QString::fromLatin1(c.name));
        if (c.customer) f.customerRole()->click();
        if (c.vendor) f.vendorRole()->click();
        EXPECT_TRUE(f.hasUnsavedChanges() || (!c.customer && !c.vendor));
        f.saveContact();
        ASSERT_TRUE(result && result->id);
        EXPECT_EQ(roles(*result->id), std::make_pair(c.customer, c.vendor));
    }

    Contact supplier = stored(QStringLiteral("Spice Supplier"), std::nullopt);
    supplier.isVendor = true;
    db->connection().execute("UPDATE contacts SET is_vendor = 1 WHERE id = ?", {*supplier.id});
    auto& kept = open(supplier);
    EXPECT_TRUE(kept.vendorRole()->isChecked());
    EXPECT_FALSE(kept.customerRole()->isChecked());
    type(kept.nameField(), QStringLiteral(" Co"));
    kept.saveContact();
    EXPECT_EQ(roles(*supplier.id), std::make_pair(false, true));

    supplier = *ds().contacts().loadContact(*supplier.id);
    auto& changed = open(supplier);
    changed.customerRole()->click();
    changed.vendorRole()->click();
    changed.saveContact();
    EXPECT_EQ(roles(*supplier.id), std::make_pair(true, false));
}

TEST_F(AddContactPageTest, PhotosAreDecodedScaledOrRefused)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a picture");
    f.close();
    EXPECT_TRUE(std::holds_alternative<QString>(ContactPhoto::fromFile(text)));
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    QImage source(1200, 800, QImage::Format_RGB32);
    source.fill(QColor(0x4c, 0xaf, 0x50));
    source.save(picture);
    const auto photo = ContactPhoto::fromFile(picture);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(photo));
    EXPECT_EQ(QImage::fromData(std::get<QByteArray>(photo)).size(), QSize(300, 200));

    auto& p = open(std::nullopt);
    prompts->imagePath = text;
    p.pickImage();
    EXPECT_FALSE(message().isEmpty());
    EXPECT_FALSE(p.hasUnsavedChanges());
    prompts->imagePath = picture;
    p.pickImage();
    EXPECT_TRUE(p.hasUnsavedChanges());
    p.nameField()->setText(QStringLiteral("Lina Haddad"));
    p.findChild<QComboBox*>(QStringLiteral("typeCombo"))->setCurrentIndex(1);
    QCoreApplication::processEvents();
    grabToPng(&p, QStringLiteral("contact_form"));
    prompts->unsavedAnswers = {ContactPrompts::Unsaved::cancel};
    p.handleBackPress();
    EXPECT_EQ(closes, 0);
    prompts->unsavedAnswers = {ContactPrompts::Unsaved::discard};
    p.handleBackPress();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(result.has_value());
}

// Until the unlinked students have loaded the linked roles show a progress
// circle, then the student list in its place.
TEST_F(AddContactPageTest, TheStudentListShowsProgressUntilItLoads)
{
    page = std::make_unique<AddContactPage>(*db, SupabaseUserService(users), std::nullopt, [](std::optional<Contact>) {}, prompts);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("studentsLoading")), nullptr);
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("studentCombo")), nullptr);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(page->findChild<QComboBox*>(QStringLiteral("studentCombo")) != nullptr, 5000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("studentsLoading")), nullptr);
}

// While the directory is asked, the save button is disabled and shows a
// progress circle in place of its icon; a second click runs no second save.
TEST_F(AddContactPageTest, TheSaveButtonShowsProgressWhileTheDirectoryAnswers)
{
    struct HeldDirectory : FixedDirectory {
        std::function<void(bool)> held;
        void usernameExists(const QString&, std::function<void(bool)> answer) override { held = std::move(answer); }
    };
    auto directory = std::make_shared<HeldDirectory>();
    users = directory;
    auto& p = open(std::nullopt);
    auto* save = p.findChild<QPushButton*>(QStringLiteral("saveButton"));
    auto* progress = save->findChild<QWidget*>(QStringLiteral("saveProgress"));
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    p.nameField()->setText(QStringLiteral("Rana"));
    p.usernameField()->selectSuggestion(QStringLiteral("rana_h"));
    p.saveContact();
    ASSERT_TRUE(directory->held);
    EXPECT_TRUE(p.isSaving());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(save->icon().isNull());
    auto first = std::move(directory->held);
    p.saveContact();
    EXPECT_FALSE(directory->held);
    first(false);
    EXPECT_FALSE(p.isSaving());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(save->icon().isNull());
    EXPECT_EQ(closes, 0);
}

// The country dialog: Lebanon pinned first, its close icon leaves the
// country as it was, and a chosen country recomposes the phone number.
TEST_F(AddContactPageTest, TheCountryDialogClosesOrChooses)
{
    const Contact sami = stored(QStringLiteral("Sami"), QStringLiteral("+961 70123456"));
    auto& f = open(sami);
    auto* picker = f.findChild<CountryPicker*>();
    ASSERT_NE(picker, nullptr);
    const auto dialog = [&] {
        picker->openDialog();
        QDialog* d = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (d = picker->findChild<QDialog*>()) && d->isVisible(); }));
        return d;
    };
    QDialog* first = dialog();
    ASSERT_NE(first, nullptr);
    auto* list = first->findChild<QListWidget*>();
    ASSERT_TRUE(list && list->count() > 1);
    EXPECT_EQ(list->item(0)->data(Qt::UserRole).toString(), QStringLiteral("LB"));
    auto* close = first->findChild<QToolButton*>(QStringLiteral("closeCountryPicker"));
    ASSERT_NE(close, nullptr);
    QPointer<QDialog> gone(first);
    close->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !gone || !gone->isVisible(); }));
    EXPECT_EQ(picker->isoCode(), QStringLiteral("LB"));
    EXPECT_FALSE(f.hasUnsavedChanges());

    QDialog* second = dialog();
    ASSERT_NE(second, nullptr);
    list = second->findChild<QListWidget*>();
    const auto france = list->findItems(QStringLiteral("+33"), Qt::MatchEndsWith);
    ASSERT_FALSE(france.isEmpty());
    emit list->itemClicked(france.front());
    EXPECT_EQ(picker->isoCode(), QStringLiteral("FR"));
    EXPECT_TRUE(f.hasUnsavedChanges());
    f.saveContact();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->phoneNumber, QStringLiteral("+33 70123456"));
}

// A refused save's "Show Fields" brings the top of the form, where the
// required fields are, back into view from wherever it was scrolled.
TEST_F(AddContactPageTest, ShowFieldsScrollsTheRequiredFieldsIntoView)
{
    // Side by side the fields' column scrolls; narrow, the whole page does.
    for (const auto& [width, scrollName] : {std::pair{1200, "formScroll"}, std::pair{600, "pageScroll"}}) {
        SCOPED_TRACE(width);
        auto& f = open(std::nullopt);
        f.resize(width, 260);
        QCoreApplication::processEvents();
        auto* scroll = f.findChild<QScrollArea*>(QString::fromLatin1(scrollName));
        ASSERT_NE(scroll, nullptr);
        QScrollBar* bar = scroll->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(bar->maximum());
        f.saveContact();
        NotificationCard* card = EnhancedSnackBar::current();
        ASSERT_NE(card, nullptr);
        auto* action = card->findChild<QPushButton*>(QStringLiteral("notificationAction"));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QStringLiteral("Show Fields"));
        action->click();
        ORVO_TRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->minimum(), 5000);
        EXPECT_EQ(closes, 0);
    }
}

// Asked by the navigation (a form in a split pane about to be replaced), the
// form saves as its own Save does and says how it ended: a refused save keeps
// the form and its edits.
TEST_F(AddContactPageTest, TheNavigationsSaveSaysHowItEnded)
{
    for (const auto& [name, saves] : {std::pair{"", false}, std::pair{"Lina Asked", true}}) {
        SCOPED_TRACE(name);
        auto& f = open(std::nullopt);
        QTest::keyClicks(f.nameField(), QString::fromUtf8(name));
        QTest::keyClicks(f.phoneField(), QStringLiteral("70111222"));
        ASSERT_TRUE(f.hasUnsavedChanges());
        std::optional<bool> ended;
        static_cast<UnsavedChangesPage&>(f).saveChanges([&](bool saved) { ended = saved; });
        ORVO_TRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 5000);
        EXPECT_EQ(*ended, saves);
        EXPECT_EQ(f.hasUnsavedChanges(), !saves);
        EXPECT_EQ(db->connection().queryValue("SELECT COUNT(*) FROM contacts WHERE name = ?", {QString::fromUtf8(name)})->integer(),
                  saves ? 1 : 0);
    }
}

// In a half pane of a split window the form is too narrow for its three
// columns: they stand one above the other, each at its whole width, so no
// tab, caption or field is cut; wide again, they stand side by side.
TEST_F(AddContactPageTest, ANarrowFormStacksItsColumnsAndCutsNothing)
{
    auto& f = open(std::nullopt);
    auto* tabs = f.findChild<QTabWidget*>();
    auto* caption = f.findChild<QLabel*>(QStringLiteral("photoCaption"));
    auto* photo = f.findChild<QWidget*>(QStringLiteral("photoPanel"));
    ASSERT_TRUE(tabs && caption && photo);
    const auto at = [&](const QWidget* w) { return w->mapTo(&f, QPoint(0, 0)); };
    for (const int width : {600, 1200, 560}) {
        SCOPED_TRACE(width);
        f.resize(width, 640);
        QCoreApplication::processEvents();
        const QPoint name = at(f.nameField());
        const QPoint tab = at(tabs);
        const QPoint pic = at(photo);
        if (width < AddContactPage::kNarrowWidth) {
            EXPECT_GT(tab.y(), name.y() + f.nameField()->height()) << "the tabs below the fields";
            EXPECT_GT(pic.y(), tab.y() + tabs->height() - 1) << "the photo below the tabs";
            EXPECT_GE(tabs->width(), width / 2);
        } else {
            EXPECT_LT(name.x(), tab.x());
            EXPECT_LT(tab.x(), pic.x());
            EXPECT_EQ(tab.y(), at(f.findChild<QWidget*>(QStringLiteral("formScroll"))).y());
        }
        EXPECT_GE(tabs->tabBar()->width(), tabs->tabBar()->sizeHint().width()) << "a tab cut";
        EXPECT_GE(caption->width(), caption->sizeHint().width()) << "the photo's caption cut";
        EXPECT_GE(f.nameField()->width(), f.nameField()->minimumSizeHint().width());
    }
}

// Every text the form shows, its messages and its unlink question, in the
// active language: in Arabic none of the English ones is left, and the
// English form keeps its own.
TEST_F(AddContactPageTest, EveryTextOfTheFormFollowsTheLanguage)
{
    struct Text {
        const char* english;
        const char* arabic;
    };
    // Shown by a new contact's form and its refused save.
    const std::vector<Text> newForm = {
        {"Back", "رجوع"},
        {"Add Contact", "إضافة جهة اتصال"},
        {"Save", "حفظ"},
        {"Basic Information", "المعلومات الأساسية"},
        {"Full Name *", "الاسم الكامل *"},
        {"Orvo Username", "اسم مستخدم Orvo"},
        {"Search for username...", "ابحث عن اسم مستخدم..."},
        {"Phone Number", "رقم الهاتف"},
        {"Address", "العنوان"},
        {"Main St, City, State", "الشارع الرئيسي، المدينة، المنطقة"},
        {"Contact Type", "نوع جهة الاتصال"},
        {"Type", "النوع"},
        {"Individual", "فرد"},
        {"Business", "نشاط تجاري"},
        {"Group Assignment", "تعيين المجموعة"},
        {"Group (Optional)", "المجموعة (اختياري)"},
        {"No Group", "بدون مجموعة"},
        {"Linked Roles", "الأدوار المرتبطة"},
        {"Student", "طالب"},
        {"None", "لا شيء"},
        {"Select a student to link after creating contact", "اختر طالبًا لربطه بعد إنشاء جهة الاتصال"},
        {"Only shows students without existing customer profiles", "يعرض فقط الطلاب الذين لا يملكون ملفات عملاء موجودة"},
        {"Business Type", "نوع النشاط التجاري"},
        {"e.g., Restaurant, Retail, Service", "مثال: مطعم، متجر، خدمات"},
        {"Professional", "مهني"},
        {"Email", "البريد الإلكتروني"},
        {"Company", "الشركة"},
        {"Company Name", "اسم الشركة"},
        {"Position/Title", "المنصب/المسمى الوظيفي"},
        {"e.g., Manager, CEO, Employee", "مثال: مدير، رئيس تنفيذي، موظف"},
        {"Contact Photo", "صورة جهة الاتصال"},
        {"Please enter a name", "الرجاء إدخال اسم"},
        {"Please fill in all required fields to save the contact.", "الرجاء ملء جميع الحقول المطلوبة لحفظ جهة الاتصال."},
        {"Show Fields", "عرض الحقول"},
    };
    // Shown by an edited contact with a linked student, and its unlink.
    const std::vector<Text> editForm = {
        {"Edit Contact", "تعديل جهة الاتصال"},
        {"Update", "تحديث"},
        {"e.g., orvo_doe", "مثال: orvo_doe"},
        {"Unlink", "إلغاء الربط"},
        {"Class: ", "الصف: "},
        {"Are you sure you want to unlink this student from the contact?",
         "هل أنت متأكد أنك تريد إلغاء ربط هذا الطالب بجهة الاتصال؟"},
        {"Student unlinked successfully", "تم إلغاء ربط الطالب بنجاح"},
    };
    const auto shown = [&](QWidget& root) {
        QCoreApplication::processEvents();  // rows added after the first show appear on the next turn
        QStringList texts;
        for (auto* w : root.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&root)) continue;
            if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
            if (auto* e = qobject_cast<QLineEdit*>(w)) texts << e->placeholderText();
            if (auto* e = qobject_cast<QPlainTextEdit*>(w)) texts << e->placeholderText();
            if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text() << b->toolTip();
            if (auto* c = qobject_cast<QComboBox*>(w)) {
                texts << c->placeholderText();
                for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
            }
            if (auto* t = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
        }
        texts << message() << prompts->confirmTexts;
        // Markup and line breaks stand between texts, never inside one.
        return texts.join(QLatin1Char('\n')).replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral("\n"))
            .split(QLatin1Char('\n'));
    };
    const auto check = [](const QStringList& texts, const std::vector<Text>& table, bool arabic) {
        const QString all = texts.join(QLatin1Char('\n'));
        for (const Text& t : table) {
            const QString want = QString::fromUtf8(arabic ? t.arabic : t.english);
            const QString other = QString::fromUtf8(arabic ? t.english : t.arabic);
            EXPECT_TRUE(all.contains(want)) << want.toStdString();
            // Whole texts: an English word may sit inside a longer English one.
            EXPECT_FALSE(texts.contains(other) || (other.size() > 8 && all.contains(other))) << other.toStdString();
        }
    };

    db->connection().execute("INSERT INTO student_groups (name, updated_at) VALUES ('KG1', 0)");
    const qint64 group = db->connection().lastInsertRowId();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        LocaleService::instance().setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"), false);
        prompts->confirmTexts.clear();
        db->connection().execute("DELETE FROM students");  // the note shows only with no unlinked student
        auto& fresh = open(std::nullopt);
        fresh.findChild<QComboBox*>(QStringLiteral("typeCombo"))->setCurrentIndex(1);
        fresh.saveContact();
        check(shown(fresh), newForm, arabic);
        page.reset();

        Contact parent = stored(arabic ? QStringLiteral("Parent Ar") : QStringLiteral("Parent En"), std::nullopt);
        parent.username = QStringLiteral("parent_") + (arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        db->connection().execute("UPDATE contacts SET username = ? WHERE id = ?", {*parent.username, *parent.id});
        db->connection().execute(
            "INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone, emergency_contact_name, "
            "emergency_contact_phone, class_group_id, contact_id, updated_at) VALUES ('Lina', 'Haddad', 0, 'p', '1', 'e', '2', ?, ?, 0)",
            {group, *parent.id});
        auto& edit = open(parent);
        QCoreApplication::processEvents();
        const QStringList before = shown(edit);
        prompts->confirmAnswers = {true};
        auto* unlink = edit.findChild<QPushButton*>(QStringLiteral("unlinkStudent"));
        ASSERT_NE(unlink, nullptr);
        unlink->click();
        check(before + shown(edit), editForm, arabic);
        page.reset();
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

TEST_F(AddContactPageTest, ThePhotoPanelReadsUnderTheProgramStyle)
{
    TempPreferences preferences;
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(int(direction));
        LocaleService::instance().setLocale(direction == Qt::RightToLeft ? QStringLiteral("ar") : QStringLiteral("en"), false);
        auto& p = open(std::nullopt);
        auto* panel = p.findChild<QWidget*>(QStringLiteral("photoPanel"));
        auto* badge = p.findChild<QWidget*>(QStringLiteral("photoBadge"));
        auto* caption = p.findChild<QLabel*>(QStringLiteral("photoCaption"));
        ASSERT_TRUE(panel && badge && caption);
        EXPECT_EQ(caption->text(), direction == Qt::LeftToRight ? QStringLiteral("Contact Photo")
                                                                : QString::fromUtf8("صورة جهة الاتصال"));
        const QImage image = p.grab().toImage();
        // Behind the caption is the page, not the primary colour.
        const QRect captionArea(caption->mapTo(&p, QPoint()), caption->size());
        EXPECT_NE(image.pixelColor(captionArea.topLeft() + QPoint(1, 1)).rgb(), AppTheme::current().scheme.primary.rgb());
        EXPECT_GE(textContrast(image, captionArea), 3.0);
        const QWidget* picture = badge->parentWidget();
        const bool trailing = direction == Qt::LeftToRight ? badge->x() > picture->width() / 2 : badge->x() < picture->width() / 2;
        EXPECT_TRUE(trailing) << badge->x();
        EXPECT_GT(badge->y(), picture->height() / 2);
        grabToPng(&p, direction == Qt::LeftToRight ? QStringLiteral("contact_photo_en") : QStringLiteral("contact_photo_ar"));
        page.reset();
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    qApp->setStyleSheet(QString());
}

// The back guard's dialog: each button gives its own answer, and "Save & Exit"
// carries the save glyph as the form's Save does.
TEST(ContactUnsavedDialogTest, EachButtonAnswersAndSaveAndExitShowsTheSaveGlyph)
{
    struct Case {
        const char* button;
        ContactPrompts::Unsaved answer;
    } cases[] = {{"Save && Exit", ContactPrompts::Unsaved::save},
                 {"discardButton", ContactPrompts::Unsaved::discard}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QWidget host;
        host.show();
        std::optional<ContactPrompts::Unsaved> answered;
        ContactPrompts::dialogs()->askUnsavedChanges(&host, QStringLiteral("Save & Exit"),
                                                     [&](ContactPrompts::Unsaved a) { answered = a; });
        auto* box = host.findChild<QMessageBox*>();
        ASSERT_TRUE(box);
        QPushButton* save = nullptr;
        for (auto* b : box->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Save && Exit")) save = b;
        ASSERT_TRUE(save);
        const QImage glyph = save->icon().pixmap(18).toImage();
        int inked = 0;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x) inked += qAlpha(glyph.pixel(x, y)) > 128 ? 1 : 0;
        EXPECT_GT(inked, 40) << "no save glyph";
        QPushButton* button = c.answer == ContactPrompts::Unsaved::save
                                  ? save
                                  : box->findChild<QPushButton*>(QStringLiteral("discardButton"));
        ASSERT_TRUE(button);
        button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered.has_value(); }, 5000));
        EXPECT_EQ(*answered, c.answer);
    }
}

// Delete Contact, Delete Note and the school's deletions ask through this one
// question: Enter on it as it opens is Cancel, the answer takes a click.
TEST(ContactPromptsDialogs, EnterOnADeleteQuestionIsCancel)
{
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "Delete clicked");
        QWidget host;
        host.show();
        std::optional<bool> answered;
        ContactPrompts::dialogs()->confirm(&host, QStringLiteral("Delete Contact"), QStringLiteral("Delete Nadia?"),
                                           QStringLiteral("Delete"), [&](bool yes) { answered = yes; });
        auto* box = host.findChild<QMessageBox*>();
        ASSERT_TRUE(box);
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }, 5000));
        if (enter) {
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            for (auto* b : box->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Delete")) b->click();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered.has_value(); }, 5000));
        EXPECT_EQ(*answered, !enter);
    }
}

}  // namespace
}  // namespace orvo::test
