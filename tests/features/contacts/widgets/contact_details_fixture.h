// The contact details page on a real business file, offscreen: the page with
// a list, its close and update callbacks counted, and the last message shown.
#pragma once

#include "app/data/data_service/contact_data_service.h"
#include "app/features/contacts/widgets/contact_details_page.h"
#include "app/features/contacts/widgets/contact_notes_tab.h"
#include "app/features/nursery/services/contact_attendance_reads.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/features/contacts/widgets/scripted_contact_prompts.h"
#include "tests/support/temp_preferences.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvo::test {

// Stores contacts in the test's database, opens the page on them and waits for its loads, so a
// test can check right after open(). The prompts object is shared with the page, so answers
// scripted later still reach it. closed and updated add up over repeated open() calls. A test may
// also fill page itself and then call settle().
class ContactDetailsPageTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        prompts = std::make_shared<ScriptedContactPrompts>();
    }
    void TearDown() override
    {
        // The page was built on *db, so it goes before the base fixture tears down.
        page.reset();
        DataServiceFixture::TearDown();
    }

    Contact stored(const QString& name, const QString& phone = {})
    {
        Contact c;
        c.name = name;
        c.email = name.toLower() + QStringLiteral("@example.com");
        c.company = QStringLiteral("Cedar Foods");
        c.position = QStringLiteral("Buyer");
        if (!phone.isEmpty()) c.phoneNumber = phone;
        c.id = ds().contacts().addContact(c);
        return c;
    }

    // index must lie within contacts. The reference dies with the next open() or page.reset().
    ContactDetailsPage& open(std::vector<Contact> contacts, int index, int width = 1200, int tab = 0)
    {
        ContactDetailsOptions o;
        o.contact = contacts[size_t(index)];
        o.contacts = contacts;
        o.currentIndex = index;
        o.initialTabIndex = tab;
        o.onClose = [this] { ++closed; };
        o.onContactUpdated = [this](const Contact& c) { updated.push_back(c); };
        o.attendance = attendanceForContacts();
        page = std::make_unique<ContactDetailsPage>(*db, std::move(o), prompts);
        page->resize(width, 760);
        page->show();
        settle();
        return *page;
    }
    void settle()
    {
        // A timeout fails the check but lets the test run on.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !page->loadsPending() && !page->notesTab()->isLoading(); }));
        QCoreApplication::processEvents();
    }
    // Joins the card's label texts with '|', so look for a part; empty without a card.
    static QString lastMessage()
    {
        NotificationCard* card = EnhancedSnackBar::current();
        if (!card) return {};
        QStringList texts;
        for (auto* l : card->findChildren<QLabel*>()) texts << l->text();
        return texts.join(QLatin1Char('|'));
    }

    std::shared_ptr<ScriptedContactPrompts> prompts;
    std::unique_ptr<ContactDetailsPage> page;
    int closed = 0;
    std::vector<Contact> updated;
    // Outlasts the page, which TearDown() destroys first.
    TempPreferences preferences;
};

}  // namespace orvo::test
