// The contact clash dialog offscreen: how stored phones open (country and
// digits), every way "Resolve" refuses or answers, the user-name pick with a
// directory, the prefilled user names that must not block "Resolve", the
// answer reaching a waiting sync worker, and grabs of both clash kinds.
#include "app/features/shared_contacts/widgets/username_autocomplete.h"
#include "app/features/sync_screens/sync_screens_registration.h"
#include "app/features/sync_screens/widgets/contact_sync_conflict_dialog.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/widgets/country_picker.h"
#include "tests/features/sync_screens/sync_screen_services_fixture.h"
#include "tests/features/sync_screens/sync_screens_test_support.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace orvo::test {
namespace {

using R = ContactConflictResolution;

// The builders here make the clash data; the fixture opens a dialog on it, types, picks and clicks
// as a user would, and the test then reads the answer, the field errors or the snack message. An
// accepted choice sets the answer and hides the dialog, while a refusal leaves it open with no
// answer. One test goes through the shared AutoSyncService instead and resets it at the end.
// Language and theme also outlive a dialog, so the tests that change them put them back.
ContactConflictInfo phoneClash(const std::optional<QString>& localPhone, const QString& remotePhone)
{
    ContactConflictInfo info;
    info.localContact.id = QStringLiteral("c-1");
    info.localContact.name = QStringLiteral("Rana Haddad");
    info.localContact.phoneNumber = localPhone;
    info.remoteName = QStringLiteral("Rana H.");
    info.remoteEmail = QStringLiteral("rana@example.com");
    info.conflictType = QStringLiteral("phone");
    info.phoneNumber = remotePhone;
    info.message = QStringLiteral("Another contact on the server has the same phone.");
    return info;
}

// The two phones already differ and the clash type names both fields, so refusals speak of a phone
// number or username and one change on either side is enough. The local name is stored with spaces
// around it, and neither name is known to the test's directory, so the prefilled fields have to
// pass without a pick.
ContactConflictInfo usernameClash()
{
    ContactConflictInfo info = phoneClash(QStringLiteral("+961 3 123 456"), QStringLiteral("+961 70 111 222"));
    info.conflictType = QStringLiteral("phone and username");
    info.localContact.username = QStringLiteral(" rana ");
    info.remoteUsername = QStringLiteral("rana.h");
    info.message = QStringLiteral("Another contact on the server has the same username.");
    return info;
}

class ContactSyncConflictDialogTest : public ::testing::Test {
protected:
    void TearDown() override { dialog.reset(); }
    ContactSyncConflictDialog& open(const ContactConflictInfo& info)
    {
        // The new dialog is built before the assignment destroys the old one. A reference returned
        // by an earlier open is dead from here on, so tests must not use it again.
        dialog = std::make_unique<ContactSyncConflictDialog>(info, users);
        dialog->show();
        QCoreApplication::processEvents();
        return *dialog;
    }
    // Sends real key events instead of setting the text, so the field filters and marks the input
    // as it does for a user. An empty text just clears the field.
    static void retype(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    static void chooseCountry(CountryPicker* picker, const QString& iso)
    {
        // The list is searched right after this call, so openDialog has to return while its dialog
        // is still open.
        picker->openDialog();
        auto* list = picker->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        // Rows are matched by the country code they carry, not by the shown name, and the click is
        // emitted as a signal, so the row need not be scrolled into view. A code that is not in
        // the list changes nothing, and the test's own check then fails.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == iso) emit list->itemClicked(list->item(i));
    }
    // Types into a user-name field and picks `name` from the suggestions panel.
    static void pickUsername(SupabaseUsernameAutocomplete* field, const QString& typed, const QString& name)
    {
        retype(field, typed);
        QListWidget* panel = nullptr;
        // The suggestions may arrive some time after the typing, so the panel is waited for and
        // its list taken only while it is open. A failed ASSERT leaves this helper, not the test
        // that called it.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            panel = field->isPanelOpen() ? field->suggestionList() : nullptr;
            return panel != nullptr;
        }, 5000));
        // The whole name is compared, so typing a part such as ram still picks exactly rami and
        // not another row that matched.
        for (int i = 0; i < panel->count(); ++i)
            if (panel->item(i)->data(Qt::UserRole).toString() == name) emit panel->itemClicked(panel->item(i));
    }
    void resolve() { QTest::mouseClick(dialog->resolveButton(), Qt::LeftButton); }

    // The directory holds just these two names, the only ones a test can pick. It is declared
    // before the dialog and so is destroyed after it.
    const SupabaseUserService users{
        std::make_shared<NamedDirectory>(QStringList{QStringLiteral("rami"), QStringLiteral("rana.new")})};
    std::unique_ptr<ContactSyncConflictDialog> dialog;
};

TEST_F(ContactSyncConflictDialogTest, StoredPhonesOpenAsCountryAndDigits)
{
    struct Case {
        std::optional<QString> stored;
        const char* iso;
        const char* field;
    };
    // A known dial code moves into the picker and the spaces go: +33 6 12 34 56 78 opens as FR
    // with 612345678. A number without a dial code keeps its leading 0 and falls to Lebanon, so 03
    // 123 456 opens as LB with 03123456.
    const Case cases[] = {
        {QStringLiteral("+961 3 123 456"), "LB", "3123456"},
        {QStringLiteral("03 123 456"), "LB", "03123456"},
        {QStringLiteral("+33 6 12 34 56 78"), "FR", "612345678"},
        // Unknown dial code: shown as typed, spaces out, Lebanon kept.
        {QStringLiteral("+999 123"), "LB", "+999123"},
        // Kept as stored until the field is touched.
        {QStringLiteral("03-123-456"), "LB", "03-123-456"},
        {std::nullopt, "LB", ""},
    };
    for (const Case& c : cases) {
        auto& d = open(phoneClash(c.stored, QStringLiteral("+961 70 111 222")));
        EXPECT_EQ(d.countryPicker(true)->isoCode(), QLatin1String(c.iso)) << c.stored.value_or("null").toStdString();
        EXPECT_EQ(d.phoneField(true)->text(), QLatin1String(c.field)) << c.stored.value_or("null").toStdString();
        // The field may show another form, but the phone itself must still be the stored text,
        // spaces and null included. Otherwise merely opening the dialog would count as a change
        // and could settle the clash.
        EXPECT_EQ(d.currentPhone(true), c.stored) << "the current phone starts as stored";
    }
    // Touching the dashed number leaves digits only.
    auto& d = open(phoneClash(QStringLiteral("03-123-456"), QString()));
    QTest::keyClick(d.phoneField(true), Qt::Key_Home);  // moving the caret counts as touching
    // Moves the caret to the end, so the 7 typed below is added after the last digit.
    QTest::keyClick(d.phoneField(true), Qt::Key_End);
    EXPECT_EQ(d.phoneField(true)->text(), QStringLiteral("03123456"));
    // The digit goes in and the letter is refused, so 03123456 grows by the 7 only.
    QTest::keyClicks(d.phoneField(true), QStringLiteral("7a"));
    EXPECT_EQ(d.phoneField(true)->text(), QStringLiteral("031234567"));
    // Once touched, the phone is put together from the picker's dial code, a space and the digits
    // of the field; the leading 0 is kept, not dropped.
    EXPECT_EQ(d.currentPhone(true), QStringLiteral("+961 031234567"));
}

TEST_F(ContactSyncConflictDialogTest, TheCountryListOpensOnTheSidesOwnCountry)
{
    // Lebanon stays pinned first; the side's country is the one marked and scrolled to.
    auto& d = open(phoneClash(QStringLiteral("+961 3 123 456"), QStringLiteral("+44 7911 123456")));
    const struct {
        bool local;
        const char* iso;
    } sides[] = {{true, "LB"}, {false, "GB"}};
    for (const auto& side : sides) {
        CountryPicker* picker = d.countryPicker(side.local);
        ASSERT_EQ(picker->isoCode(), QLatin1String(side.iso));
        picker->openDialog();
        // The newest dialog under the picker is the one just opened. This local name hides the
        // fixture's member, which is the clash dialog itself.
        auto* dialog = picker->findChildren<QDialog*>().constLast();
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->item(0)->data(Qt::UserRole).toString(), QStringLiteral("LB"));
        ASSERT_NE(list->currentItem(), nullptr) << side.iso;
        EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toString(), QLatin1String(side.iso));
        // Layout and scrolling have to be done before the row's place is measured.
        QCoreApplication::processEvents();
        // The row's rectangle is in viewport coordinates, so an overlap with the viewport means
        // the user can see it. Being marked as current would not prove that for a country far down
        // the list.
        EXPECT_TRUE(list->viewport()->rect().intersects(list->visualItemRect(list->currentItem()))) << side.iso;
        // Closes the list, so the next side is checked with only its own list open.
        dialog->reject();
    }
}

TEST_F(ContactSyncConflictDialogTest, KeepBothAndCancelAnswerAtOnceWithoutValues)
{
    // Pointers to the two button getters let one loop press either button, each on a fresh dialog.
    for (const auto& [button, resolution] : {std::pair{&SyncConflictDialogBase::keepBothButton, R::keepBoth},
                                             std::pair{&SyncConflictDialogBase::cancelButton, R::cancelled}}) {
        // The phones are equal, which Resolve would refuse; these two buttons must answer without
        // going through those rules.
        auto& d = open(phoneClash(QStringLiteral("+961 3 123 456"), QStringLiteral("+961 3 123 456")));
        QTest::mouseClick((d.*button)(), Qt::LeftButton);
        ASSERT_TRUE(d.answer());
        // The expected result has the resolution alone, so any phone or user name passed along
        // would make the comparison fail.
        EXPECT_EQ(*d.answer(), ContactConflictResolutionResult{resolution}) << toString(resolution).toStdString();
        EXPECT_FALSE(d.isVisible());
    }
}

TEST_F(ContactSyncConflictDialogTest, ResolveRefusesWhatDoesNotResolveTheClash)
{
    struct Case {
        const char* what;
        ContactConflictInfo info;
        // Left empty when the case presses Resolve without touching anything.
        std::function<void(ContactSyncConflictDialog&)> edit;
        const char* message;
    };
    // Values are compared in a reduced form. RANA.H against rana.h is no change, as letter case
    // does not count. A local phone retyped as 70123456 becomes +961 70123456, which equals the
    // remote +961 70 123 456 once spaces are left out.
    const std::vector<Case> cases{
        {"phone clash, no edits", phoneClash(QStringLiteral("03 123 456"), QStringLiteral("03 123 456")), {},
         "Please change at least one phone number to resolve the conflict"},
        {"username clash, no edits", usernameClash(), {},
         "Please change at least one phone number or username to resolve the conflict"},
        {"a user name changed in letter case only", usernameClash(),
         [](auto& d) { retype(d.usernameField(false), QStringLiteral("RANA.H")); },
         "Please change at least one phone number or username to resolve the conflict"},
        {"phones made equal, spaces aside", phoneClash(QStringLiteral("+961 3 123 456"), QStringLiteral("+961 70 123 456")),
         [](auto& d) { retype(d.phoneField(true), QStringLiteral("70123456")); }, "Phone numbers cannot be the same"},
        {"phones left equal while only a user name changed", [] {
             // +9613123456 is the local +961 3 123 456 without its spaces, so the phones clash
             // from the start. Picking a new user name is a real change, but it does not excuse
             // phones that are still equal.
             auto info = usernameClash();
             info.phoneNumber = QStringLiteral("+9613123456");
             return info;
         }(), [](auto& d) { pickUsername(d.usernameField(true), QStringLiteral("ra"), QStringLiteral("rami")); },
         "Phone numbers cannot be the same"},
        {"user names made equal", usernameClash(),
         [](auto& d) {
             // Each pick is valid by itself and differs from the prefilled name, and the phones
             // differ too, so only the comparison of the two names can refuse this.
             pickUsername(d.usernameField(true), QStringLiteral("ram"), QStringLiteral("rami"));
             pickUsername(d.usernameField(false), QStringLiteral("ram"), QStringLiteral("rami"));
         },
         "Usernames cannot be the same"},
    };
    for (const Case& c : cases) {
        auto& d = open(c.info);
        // Calling an empty std::function throws, so the cases without edits are skipped here.
        if (c.edit) c.edit(d);
        resolve();
        EXPECT_EQ(snackMessage(), QString::fromUtf8(c.message)) << c.what;
        EXPECT_FALSE(d.answer()) << c.what;
        EXPECT_TRUE(d.isVisible()) << c.what << ": the edits stay";
    }
}

TEST_F(ContactSyncConflictDialogTest, ResolveAnswersWithWhatChanged)
{
    struct Case {
        const char* what;
        ContactConflictInfo info;
        std::function<void(ContactSyncConflictDialog&)> edit;
        // The values follow the resolution in the order local phone, remote phone, local user
        // name, remote user name; those left out are null. A null is either unchanged or cleared,
        // and the resolution tells which: the case that empties the local phone expects
        // changedLocalPhone with no phone at all.
        ContactConflictResolutionResult expected;
    };
    // Both phones are the same here, so the one edit each case makes is what settles the clash.
    const auto lb = [] { return phoneClash(QStringLiteral("+961 3 123 456"), QStringLiteral("+961 3 123 456")); };
    // Choosing a country is a change by itself. The remote field holds 3123456, so France gives
    // +33 3123456. For the stored 03-123-456 the dashes go even though its field was never
    // touched, giving +33 03123456.
    const std::vector<Case> cases{
        {"another country, nothing typed", lb(), [](auto& d) { chooseCountry(d.countryPicker(false), QStringLiteral("FR")); },
         {R::changedRemotePhone, std::nullopt, QStringLiteral("+33 3123456")}},
        {"another country for an untouched dashed number", phoneClash(QStringLiteral("03-123-456"), QString()),
         [](auto& d) { chooseCountry(d.countryPicker(true), QStringLiteral("FR")); },
         {R::changedLocalPhone, QStringLiteral("+33 03123456")}},
        {"local phone cleared", lb(), [](auto& d) { retype(d.phoneField(true), QString()); },
         {R::changedLocalPhone}},
        {"both phones retyped", lb(),
         [](auto& d) {
             // One change on each side gives changedBoth, and each number takes the dial code its
             // own picker still shows.
             retype(d.phoneField(true), QStringLiteral("71000001"));
             retype(d.phoneField(false), QStringLiteral("71000002"));
         },
         {R::changedBoth, QStringLiteral("+961 71000001"), QStringLiteral("+961 71000002")}},
        {"only user names changed", usernameClash(),
         [](auto& d) {
             // User names count towards changedBoth just as phones do. Both phones stay null in
             // the result, since they were left alone.
             pickUsername(d.usernameField(true), QStringLiteral("ram"), QStringLiteral("rami"));
             pickUsername(d.usernameField(false), QStringLiteral("new"), QStringLiteral("rana.new"));
         },
         {R::changedBoth, std::nullopt, std::nullopt, QStringLiteral("rami"), QStringLiteral("rana.new")}},
        // The prefilled user names were never picked, yet they must not block the answer.
        {"username clash, only the remote phone changed", usernameClash(),
         [](auto& d) { retype(d.phoneField(false), QStringLiteral("70999888")); },
         {R::changedRemotePhone, std::nullopt, QStringLiteral("+961 70999888")}},
    };
    for (const Case& c : cases) {
        auto& d = open(c.info);
        c.edit(d);
        resolve();
        // The answer is dereferenced on the next line, so the test stops here without one; the
        // snack text then tells which rule refused.
        ASSERT_TRUE(d.answer()) << c.what << ": " << snackMessage().toStdString();
        EXPECT_EQ(*d.answer(), c.expected) << c.what;
        EXPECT_FALSE(d.isVisible()) << c.what;
    }
}

TEST_F(ContactSyncConflictDialogTest, AUserNameNotPickedStopsResolveAtItsField)
{
    auto& d = open(usernameClash());
    // Typed but not picked from the suggestions, so the field must not accept it, although the
    // phone changed below would be enough to settle the clash.
    retype(d.usernameField(true), QStringLiteral("somebody"));
    retype(d.phoneField(true), QStringLiteral("71000001"));
    resolve();
    // The user-name fields are checked before the clash rules, which is why the error appears at
    // the field and no snack is shown.
    EXPECT_EQ(d.usernameError(true), QStringLiteral("Please select a username from the suggestions."));
    EXPECT_EQ(d.usernameError(false), QString()) << "the prefilled remote name passes";
    EXPECT_FALSE(d.answer());
    EXPECT_EQ(snackMessage(), QString()) << "the clash rules are not reached";

    // The pick clears the way, and the phone typed before the refusal is still there. The answer
    // therefore carries both values, under changedLocalPhone since only the local side changed.
    pickUsername(d.usernameField(true), QStringLiteral("ram"), QStringLiteral("rami"));
    resolve();
    ASSERT_TRUE(d.answer());
    EXPECT_EQ(*d.answer(), (ContactConflictResolutionResult{R::changedLocalPhone, QStringLiteral("+961 71000001"),
                                                            std::nullopt, QStringLiteral("rami")}));
}

TEST_F(ContactSyncConflictDialogTest, EscapeAndTheCloseButtonLeaveItOpen)
{
    auto& d = open(phoneClash(QStringLiteral("+961 3 123 456"), QString()));
    // A plain QDialog is rejected and hidden by Escape and by closing. This one must ignore both,
    // so that the user leaves it only through a button and an answer is given.
    QTest::keyClick(&d, Qt::Key_Escape);
    d.close();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.answer());
}

// The sync worker asks through the service's resolver and never waits: the
// contact is set aside and the dialog opens on the UI thread; the answer
// given there is what the next ask of the same clash receives, as a map.
TEST_F(ContactSyncConflictDialogTest, TheWorkerIsNotHeldAndTheNextAskGetsTheAnswer)
{
    QWidget window;
    window.show();
    registerSyncScreens({[] { return std::vector<SyncConflict>{}; }, [](const QString&) {},
                         [] { return std::vector<ParkedRow>{}; }, test::syncScreenServices()});
    // The dialogs are handed to the service before the worker asks, so that the clash it sets
    // aside has something to open.
    AutoSyncService::instance().setClashDialogs(syncClashDialogs(users));
    const SyncClashResolver resolver = AutoSyncService::instance().contactClashResolver();
    // Both asks send this same map, since the answer is kept for the clash it was given to.
    const QVariantMap clash = phoneClash(QStringLiteral("+961 3 123 456"), QStringLiteral("+961 3 123 456")).toVariantMap();
    std::optional<QVariantMap> first;
    // Joining blocks the UI thread, so a resolver that waited for the dialog would hang the test
    // here. Returning with no value is what lets the sync go on.
    std::thread([&] { first = resolver(clash); }).join();
    EXPECT_FALSE(first) << "answered at once, without the user";
    ContactSyncConflictDialog* dialog = nullptr;
    // The dialog can open only once this thread runs its event loop again. The test did not create
    // it and so looks for it among the top-level windows, for up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<ContactSyncConflictDialog*>(w); d && d->isVisible()) dialog = d;
        return dialog != nullptr;
    }, 10000));
    EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("keepBothMeaning"))->text().isEmpty());
    retype(dialog->phoneField(true), QStringLiteral("71234567"));
    // The click goes to the dialog that was found; the fixture's resolve() presses the button of
    // its own dialog, and none is open in this test.
    QTest::mouseClick(dialog->resolveButton(), Qt::LeftButton);
    std::optional<QVariantMap> second;
    // The answer was given on the UI thread and is now asked for from another one, as in a later
    // sync.
    std::thread([&] { second = resolver(clash); }).join();
    ASSERT_TRUE(second);
    EXPECT_EQ(ContactConflictResolutionResult::fromVariantMap(*second),
              (ContactConflictResolutionResult{R::changedLocalPhone, QStringLiteral("+961 71234567")}));
    // The service is shared by the process, so the dialogs installed here must not reach the next
    // test.
    AutoSyncService::instance().resetForTesting();
}

// The dialog speaks the program's language, right to left in Arabic; its
// refusals too.
TEST_F(ContactSyncConflictDialogTest, SpeaksTheProgramsLanguage)
{
    struct Case {
        const char* language;
        const char* phoneTitle;
        const char* userTitle;
        const char* cancel;
        const char* keepBoth;
        const char* resolve;
        const char* unchanged;
        const char* samePhones;
    };
    const Case cases[] = {
        {"en", "Phone Number Conflict", "Contact Conflict", "Cancel", "Keep Both", "Resolve",
         "Please change at least one phone number or username to resolve the conflict",
         "Phone numbers cannot be the same"},
        {"ar", "تعارض في رقم الهاتف", "تعارض في جهة الاتصال", "إلغاء", "الإبقاء على الاثنين", "حل التعارض",
         "يرجى تغيير رقم هاتف أو اسم مستخدم واحد على الأقل لحل التعارض", "لا يمكن أن يتطابق رقما الهاتف"},
    };
    const auto title = [](const QDialog& d) { return d.findChild<QLabel*>(QStringLiteral("conflictTitle"))->text(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        useLanguage(c.language);
        const bool arabic = QLatin1String(c.language) == QLatin1String("ar");
        auto& phone = open(phoneClash(QStringLiteral("+961 3 123 456"), QStringLiteral("+961 70 111 222")));
        EXPECT_EQ(title(phone), QString::fromUtf8(c.phoneTitle));
        EXPECT_EQ(phone.layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // The local phone becomes +961 70111222, equal to the remote +961 70 111 222 without its
        // spaces, which brings up the refusal for equal phones.
        retype(phone.findChild<QLineEdit*>(QStringLiteral("localPhone")), QStringLiteral("70111222"));
        resolve();
        EXPECT_EQ(snackMessage(), QString::fromUtf8(c.samePhones));
        EXPECT_TRUE(phone.isVisible()) << "a refusal leaves the dialog open";

        // This replaces the phone dialog, so the reference phone must not be used below.
        auto& user = open(usernameClash());
        EXPECT_EQ(title(user), QString::fromUtf8(c.userTitle));
        EXPECT_EQ(user.cancelButton()->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(user.keepBothButton()->text(), QString::fromUtf8(c.keepBoth));
        EXPECT_EQ(user.resolveButton()->text(), QString::fromUtf8(c.resolve));
        // Nothing was edited, so this brings up the other refusal, the one asking for a change.
        resolve();
        EXPECT_EQ(snackMessage(), QString::fromUtf8(c.unchanged));
        for (const ThemeCase& t : kGrabThemes) {
            // The theme is set before the dialog is built, and each theme gets a new dialog, which
            // also ends the reference user from above.
            applyTheme(t.theme());
            auto& shown = open(usernameClash());
            shown.resize(560, 760);
            grabToPng(&shown, QStringLiteral("contact_username_clash_%1_%2").arg(QLatin1String(c.language),
                                                                                QLatin1String(t.suffix)));
        }
        applyTheme();
    }
    useLanguage("en");
}

// Latin names, the e-mail and the server's English message start on the
// page's reading side, as the Arabic titles beside them do.
TEST_F(ContactSyncConflictDialogTest, LatinTextsStartOnTheReadingSide)
{
    const char* languages[] = {"en", "ar"};
    for (const char* language : languages) {
        SCOPED_TRACE(language);
        useLanguage(language);
        const bool rtl = QLatin1String(language) == QLatin1String("ar");
        auto& d = open(phoneClash(QStringLiteral("+961 3 123 456"), QStringLiteral("+961 70 111 222")));
        // A fixed size and a round of events settle the layout, because the check that follows is
        // about where the texts lie.
        d.resize(560, 640);
        QCoreApplication::processEvents();
        expectTextsOnReadingSide(d, {QStringLiteral("Rana Haddad"), QStringLiteral("Rana H."), QStringLiteral("rana@example.com"),
                                 QStringLiteral("Another contact on the server has the same phone.")}, rtl);
        // The dialog is destroyed while its own language is still set, so the next change of
        // language finds none open.
        dialog.reset();
    }
    useLanguage("en");
}

TEST_F(ContactSyncConflictDialogTest, Grabs)
{
    for (const ThemeCase& t : kGrabThemes) {
        applyTheme(t.theme());
        auto& phone = open(phoneClash(QStringLiteral("+961 3 123 456"), QStringLiteral("+961 3 123 456")));
        phone.resize(560, 640);
        grabToPng(&phone, QStringLiteral("contact_phone_clash_") + QLatin1String(t.suffix));
        auto& user = open(usernameClash());
        user.resize(560, 760);
        // These names carry the theme only; the grabs of the language test also carry the
        // language, so neither set overwrites the other.
        grabToPng(&user, QStringLiteral("contact_username_clash_") + QLatin1String(t.suffix));
    }
    // Returns to the default theme, since the setting would otherwise last into the next test.
    applyTheme();
}

}  // namespace
}  // namespace orvo::test
