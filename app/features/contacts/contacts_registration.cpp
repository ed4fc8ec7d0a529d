#include "app/features/contacts/contacts_registration.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/data_service.h"
#include "app/features/contacts/pages/contact_deletion.h"
#include "app/features/contacts/pages/contacts_page.h"
#include "app/features/contacts/services/contact_role_linking_service.h"
#include "app/features/contacts/widgets/add_contact_page.h"
#include "app/features/contacts/widgets/contact_details_page.h"
#include "app/features/shared_contacts/widgets/contact_prompts.h"
#include "app/pages/page_registry.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "base/sqlite/connection.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

namespace orvo {

namespace {

std::optional<Contact> contactOf(AppDatabase& db, const QString& id)
{
    if (id.isEmpty()) return std::nullopt;
    return ContactDataService(db).loadContact(id);
}

// The selected contact's figures: short indexed reads of the user's file.
ContactFigures readFigures(const ContactAttendancePort& attendance, AppDatabase& db, const QString& id)
{
    ContactFigures f;
    const ContactDataService contacts(db);
    f.orderCount = contacts.getContactOrderCount(id);
    f.openTaskCount = contacts.getContactUnclosedTaskCount(id);
    f.balanceUsd = contacts.getContactBalance(id);
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    f.attendance = attendance.statsForContact(db, id, first.startOfDay(), first.addMonths(1).addDays(-1).endOfDay());
    return f;
}

std::vector<Contact> withoutWalkIn(std::vector<Contact> contacts)
{
    std::erase_if(contacts, [](const Contact& c) { return Contact::isWalkInName(c.name); });
    return contacts;
}

std::vector<Contact> liveContacts(AppDatabase& db)
{
    return withoutWalkIn(ContactDataService(db).loadContacts());
}

// The list reads the contacts again after any committed write to them (a
// sync's pull announced on this thread's connection, another page's edit),
// once per turn of the event loop, for as long as the page lives, and when
// the page asks for a refresh. The read runs on a worker with its own
// connection, one at a time and once more for what came meanwhile: a sync's
// pull announces each of its commits, and reading tens of thousands of
// contacts on the UI thread after each held it for frames. A child of the
// page, on its thread.
class ContactsFollower : public QObject {
public:
    ContactsFollower(AppDatabase& db, ContactsPage* page) : QObject(page), page_(page), path_(db.connection().path())
    {
        batch_.setSingleShot(true);
        batch_.setInterval(0);
        QObject::connect(&batch_, &QTimer::timeout, this, [this] { read(); });
        changes_ = db.connection().subscribe([this](const QSet<QString>& tables) {
            if (tables.contains(QStringLiteral("contacts"))) batch_.start();
        });
    }

    // Reads the list on a worker and hands it to the page.
    void read()
    {
        if (reading_) {
            again_ = true;
            return;
        }
        reading_ = true;
        auto* watcher = new QFutureWatcher<std::vector<Contact>>(this);
        QObject::connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            watcher->deleteLater();
            reading_ = false;
            try {
                page_->setContacts(withoutWalkIn(watcher->future().takeResult()));
            } catch (const std::exception& error) {
                // The list keeps what it showed.
                AppLogger::e(QStringLiteral("Error reloading contacts"), error);
            }
            if (std::exchange(again_, false)) read();
        });
        watcher->setFuture(DataService::loadContactsOnWorker(path_));
    }

private:
    ContactsPage* page_;
    const QString path_;
    QTimer batch_;
    sql::ChangeSubscription changes_;
    bool reading_ = false;
    bool again_ = false;
};

QWidget* makeContactsPage(const ContactPorts& ports)
{
    AppDatabase& db = ports.database();
    const auto database = ports.database;
    ContactsPageOptions o{.chatRoad = ports.chatRoad, .users = ports.users};
    o.db = &db;
    o.attendance = ports.attendance.shared();
    o.groups.attendance = ports.attendance.shared();
    o.contacts = liveContacts(db);
    auto page = std::make_shared<QPointer<ContactsPage>>();
    auto reload = [page, database] {
        if (*page) (*page)->setContacts(liveContacts(database()));
    };
    // The page's own refreshes (after its first frame, at a theme or locale
    // change) read on a worker too; the user's edits read at once.
    auto follower = std::make_shared<QPointer<ContactsFollower>>();
    o.onRefresh = [follower] {
        if (*follower) (*follower)->read();
    };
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
    o.figures = [database, attendance = ports.attendance](const QString& id, std::function<void(ContactFigures)> done) {
        done(readFigures(*attendance, database(), id));
    };
    *page = new ContactsPage(std::move(o));
    *deletion = new ContactDeletion(db, {ContactPrompts::dialogs(), ports.forgetCustomer.function(), reload}, *page);
    *follower = new ContactsFollower(db, *page);
    return *page;
}

}  // namespace

QWidget* makeContactDetailsScreen(const ContactAttendance& attendance, AppDatabase& db, ContactDetailsRequest request,
                                  QWidget* parent)
{
    ContactDetailsOptions options;
    options.attendance = attendance;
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
    PageRegistry::registerPage(routes::contactDetails, [database, attendance = ports.attendance.shared()](
                                                           const routes::ContactDetailsArgs& arguments) -> QWidget* {
        AppDatabase& db = database();
        const auto contact = contactOf(db, arguments.contactId);
        if (!contact) return nullptr;
        ContactDetailsOptions options;
        options.contact = *contact;
        options.initialTabIndex = arguments.initialTabIndex;
        options.attendance = attendance;
        return new ContactDetailsPage(db, std::move(options));
    });
    const auto users = ports.users;
    PageRegistry::registerPage(routes::addContact, [database, users](const routes::AddContactArgs& arguments) -> QWidget* {
        AppDatabase& db = database();
        return new AddContactPage(db, users, contactOf(db, arguments.contactId), {});
    });
}

}  // namespace orvo
