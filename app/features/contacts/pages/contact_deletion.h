// The main window's deletion of a contact from its card: the walk-in customer
// is refused, anything else is deleted (softly) only after "Delete Contact"
// is confirmed, leaves the active cart, and can be brought back with "Undo".
// UI thread; one per contacts page, owned by it.
#pragma once

#include "app/models/contact.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace orvo {

class AppDatabase;
class ContactPrompts;

struct ContactDeletionPorts {
    std::shared_ptr<ContactPrompts> prompts;
    // The contact with this id is no customer of the active cart tab any more.
    std::function<void(const QString& contactId)> forgetCustomer;
    // The contacts list reads the contacts again.
    std::function<void()> reload;
};

class ContactDeletion : public QObject {
public:
    ContactDeletion(AppDatabase& db, ContactDeletionPorts ports, QWidget* page);

    void remove(const Contact& contact);

private:
    // Runs `change`. False when it failed (logged as `what`, the page shown
    // `failed` and the reason) or when the page has gone meanwhile.
    bool changed(const std::function<void()>& change, const QString& what, const QString& failed);
    void deleteConfirmed(const Contact& contact);
    void undo(const Contact& contact);

    AppDatabase& db_;
    ContactDeletionPorts ports_;
    QPointer<QWidget> page_;
};

}  // namespace orvo
