// The contact form on a real business file, offscreen: a user directory that
// answers at once, the form opened with its close counted, a stored contact,
// and the text of the message shown last.
#pragma once

#include "app/features/contacts/widgets/add_contact_page.h"
#include "app/features/shared_contacts/services/supabase_user_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/features/contacts/widgets/scripted_contact_prompts.h"
#include "tests/support/temp_preferences.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvo::test {

// A directory that knows a fixed set of names and answers at once.
class FixedDirectory : public UserDirectory {
public:
    QStringList names;
    int searches = 0;
    void usernameExists(const QString& name, std::function<void(bool)> answer) override { answer(names.contains(name)); }
    void searchUsersByName(const QString& text, int, std::function<void(QList<UserProfile>)> answer) override
    {
        ++searches;
        QList<UserProfile> found;
        for (const QString& n : names)
            if (n.contains(text, Qt::CaseInsensitive)) found.append(UserProfile{n, n, n, {}, {}, {}});
        answer(found);
    }
    void findUser(const QString& name, std::function<void(std::optional<UserProfile>)> answer) override
    {
        answer(names.contains(name) ? std::optional<UserProfile>(UserProfile{name, name, name, {}, {}, {}}) : std::nullopt);
    }
};

class AddContactPageTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        prompts = std::make_shared<ScriptedContactPrompts>();
    }
    void TearDown() override
    {
        page.reset();
        DataServiceFixture::TearDown();
    }
    AddContactPage& open(std::optional<Contact> contact)
    {
        page = std::make_unique<AddContactPage>(*db, SupabaseUserService(users), std::move(contact),
                                                [this](std::optional<Contact> c) {
                                                    ++closes;
                                                    result = std::move(c);
                                                },
                                                prompts);
        page->resize(1200, 720);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }
    Contact stored(const QString& name, const std::optional<QString>& phone)
    {
        Contact c;
        c.name = name;
        c.phoneNumber = phone;
        c.id = ds().contacts().addContact(c);
        return c;
    }
    static void type(QLineEdit* field, const QString& text) { QTest::keyClicks(field, text); }
    static QString message()
    {
        NotificationCard* card = EnhancedSnackBar::current();
        QStringList texts;
        if (card)
            for (auto* l : card->findChildren<QLabel*>()) texts << l->text();
        return texts.join(QLatin1Char('|'));
    }

    std::shared_ptr<ScriptedContactPrompts> prompts;
    // The directory the forms opened next ask; none answers as if nothing were found.
    std::shared_ptr<UserDirectory> users;
    std::unique_ptr<AddContactPage> page;
    int closes = 0;
    std::optional<Contact> result;
    TempPreferences preferences;
};

}  // namespace orvo::test
