#include "app/features/contacts/contacts_registration.h"

#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/data_service.h"
#include "app/features/contacts/pages/contact_deletion.h"
#include "app/features/contacts/pages/contacts_page.h"
#include "app/features/contacts/services/contact_role_linking_service.h"
#include "app/features/contacts/widgets/add_contact_page.h"
#include "app/features/contacts/widgets/contact_details_page.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "app/features/shared_contacts/widgets/contact_prompts.h"
#include "app/pages/page_registry.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "base/sqlite/connection.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvo {

namespace {

std::optional<Contact> contactOf(AppDatabase& db, const QString& id)
{
    if (id.isEmpty()) return std::nullopt;
    return ContactDataService(db).loadContact(id);
}

// The selected contact's figures: short indexed reads of the user's file.
ContactFigures readFigures(AppDatabase& db, const QString& id)
{
    ContactFigures f;
    const ContactDataService contacts(db);
    f.orderCount = contacts.getContactOrderCount(id);
    f.openTaskCount = contacts.getContactUnclosedTaskCount(id);
    f.balanceUsd = contacts.getContactBalance(id);
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    f.attendance = GenericAttendanceService(db).getAttendanceStatsForContact(
        id, first.startOfDay(), first.addMonths(1).addDays(-1).endOfDay());
    return f;
}

std::vector<Contact> liveContacts(AppDatabase& db)
{
    auto all = ContactDataService(db).loadContacts();
    std::erase_if(all, [](const Contact& c) { return Contact::isWalkInName(c.name); });
    return all;
}

// The list reads the contacts again after any committed write to them (a
// sync's pull announced on this thread's connection, another page's edit),
// once per turn of the event loop, for as long as the page lives.
void followContactsTable(AppDatabase& db, ContactsPage* page, const std::function<void()>& reload)
{
    auto* batch = new QTimer(page);
    batch->setSingleShot(true);
    batch->setInterval(0);
    QObject::connect(batch, &QTimer::timeout, page, reload);
    QPointer<QTimer> guard(batch);
    auto subscription = std::make_shared<sql::ChangeSubscription>(db.connection().subscribe(
        [guard](const QSet<QString>& tables) {
            if (guard && tables.contains(QStringLiteral("contacts"))) guard->start();
        }));
    QObject::connect(page, &QObject::destroyed, [subscription] {});
}

QWidget* makeContactsPage(const ContactPorts& ports)
{
    AppDatabase& db = ports.database();
    const auto database = ports.database;
    ContactsPageOptions o{.chatRoad = ports.chatRoad, .users = ports.users};
    o.db = &db;
    o.contacts = liveContacts(db);
    auto page = std::make_shared<QPointer<ContactsPage>>();
    auto reload = [page, database] {
        if (*page) (*page)->setContacts(liveContacts(database()));
    };
    o.onRefresh = reload;
    o.onAddContact = [reload](const Contact&) { reload(); };
    o.onContactUpdated = [reload, database](const Contact& c) {
        ContactDataService(database()).updateContact(c);
        reload();
    };
    // Made with the page, below; asks, deletes, offers Undo.
    auto deletion = std::make_shared<QPointer<ContactDeletion>>();
    o.onContactDeleted = [deletion](const Contact& c) {
        if (*deletion) (*deletion)->remove(c);
    };
    o.loadDeletedContacts = [database] { return ContactDataService(database()).loadDeletedContacts(); };
    o.loadStudentIds = [database] { return ContactRoleLinkingService(database()).contactIdsWithLinkedStudent(); };
    o.figures = [database](const QString& id, std::function<void(ContactFigures)> done) {
        done(readFigures(database(), id));
    };
    *page = new ContactsPage(std::move(o));
    *deletion = new ContactDeletion(db, {ContactPrompts::dialogs(), ports.forgetCustomer.function(), reload}, *page);
    followContactsTable(db, *page, reload);
    return *page;
}

}  // namespace

QWidget* makeContactDetailsScreen(AppDatabase& db, ContactDetailsRequest request, QWidget* parent)
{
    ContactDetailsOptions options;
    options.contact = std::move(request.contact);
    options.onClose = std::move(request.onClose);
    options.isEmbedded = request.isEmbedded;
    return new ContactDetailsPage(db, std::move(options), std::move(request.prompts), parent);
}

QWidget* makeNewContactScreen(AppDatabase& db, const SupabaseUserService& users,
                              std::function<void(std::optional<Contact>)> onClose, QWidget* parent)
{
    return new AddContactPage(db, users, std::nullopt, std::move(onClose), {}, parent);
}

void registerContactPages(const ContactPorts& ports)
{
    PageRegistry::registerLogicalPage(pageKeys::contacts,
                                      LogicalPage{[ports](HomeController&) { return makeContactsPage(ports); }});
    const auto database = ports.database;
    PageRegistry::registerPage(routes::contactDetails, [database](const routes::ContactDetailsArgs& arguments) -> QWidget* {
        AppDatabase& db = database();
        const auto contact = contactOf(db, arguments.contactId);
        if (!contact) return nullptr;
        ContactDetailsOptions options;
        options.contact = *contact;
        options.initialTabIndex = arguments.initialTabIndex;
        return new ContactDetailsPage(db, std::move(options));
    });
    const auto users = ports.users;
    PageRegistry::registerPage(routes::addContact, [database, users](const routes::AddContactArgs& arguments) -> QWidget* {
        AppDatabase& db = database();
        return new AddContactPage(db, users, contactOf(db, arguments.contactId), {});
    });
}

}  // namespace orvo
