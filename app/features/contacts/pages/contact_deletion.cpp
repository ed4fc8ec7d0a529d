/*
 * Runs a contact's soft deletion from question to undo. remove() screens the contact and asks,
 * deleteConfirmed() writes and offers "Undo", and undo() restores. Both writes go through
 * changed(), whose false result ends the step before any port is called or success is shown.
 */
#include "app/features/contacts/pages/contact_deletion.h"

#include "app/data/app_database.h"
#include "app/core/app_logger.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/shared_contacts/widgets/contact_prompts.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/widgets/enhanced_snack_bar.h"

namespace orvo {

ContactDeletion::ContactDeletion(AppDatabase& db, ContactDeletionPorts ports, QWidget* page)
    : QObject(page), db_(db), ports_(std::move(ports)), page_(page)
{
}

void ContactDeletion::remove(const Contact& contact)
{
    // Later steps dereference the id unchecked, so a contact without one must stop here.
    if (!contact.id || contact.id->isEmpty() || !page_) return;
    if (Contact::isWalkInName(contact.name)) {
        EnhancedSnackBar::showWarning(page_, contactText("Cannot delete system contact (Walk-in Customer).",
                                                         "لا يمكن حذف جهة اتصال النظام (عميل عابر)."));
        return;
    }
    // The question is rich text, so the name is escaped: "A<b" shows as typed.
    const QString question = contactText("Are you sure you want to delete <b>%1</b>?", "هل أنت متأكد أنك تريد حذف <b>%1</b>؟")
                                 .arg(contact.name.toHtmlEscaped());
    // The answer may come after this object is gone; the guarded pointer turns it into a no-op.
    QPointer<ContactDeletion> self(this);
    ports_.prompts->confirm(page_, contactText("Delete Contact", "حذف جهة الاتصال"), question,
                            contactText("Delete", "حذف"), [self, contact](bool yes) {
                                if (self && yes) self->deleteConfirmed(contact);
                            });
}

// Exceptions from `change` end here and don't reach the callers or the event loop.
bool ContactDeletion::changed(const std::function<void()>& change, const QString& what, const QString& failed)
{
    try {
        change();
    } catch (const std::exception& error) {
        AppLogger::e(what, error);
        if (page_) EnhancedSnackBar::showError(page_, failed + QString::fromUtf8(error.what()));
        return false;
    }
    // A change that succeeded still gives false once the page is gone, since what follows needs
    // the page.
    return bool(page_);
}

void ContactDeletion::deleteConfirmed(const Contact& contact)
{
    const QString id = *contact.id;
    // On failure nothing was deleted; the user is told rather than left guessing.
    if (!changed([&] { ContactDataService(db_).softDeleteContact(id); }, QStringLiteral("Contact deletion failed"),
                 contactText("Error deleting contact: ", "خطأ في حذف جهة الاتصال: ")))
        return;
    // The cart lets go of the contact before the list is read again; either port may be left
    // unset.
    if (ports_.forgetCustomer) ports_.forgetCustomer(id);
    if (ports_.reload) ports_.reload();
    QPointer<ContactDeletion> self(this);
    // The whole contact is captured, so "Undo" has its id and name after the list has dropped it.
    EnhancedSnackBar::showSuccessOnceDurable(page_, db_.connection().whenDurable(), contactText("%1 deleted", "تم حذف %1").arg(contact.name),
                                             contactText("Undo", "تراجع"), [self, contact] {
                                                 if (self) self->undo(contact);
                                             });
}

void ContactDeletion::undo(const Contact& contact)
{
    if (!changed([&] { ContactDataService(db_).restoreContact(*contact.id); }, QStringLiteral("Contact restore failed"),
                 contactText("Error restoring contact: ", "خطأ في استعادة جهة الاتصال: ")))
        return;
    if (ports_.reload) ports_.reload();
    EnhancedSnackBar::showSuccessOnceDurable(page_, db_.connection().whenDurable(), contactText("%1 restored", "تمت استعادة %1").arg(contact.name));
}

}  // namespace orvo
