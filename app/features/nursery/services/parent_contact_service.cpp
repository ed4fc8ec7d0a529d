#include "app/features/nursery/services/parent_contact_service.h"

#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/models/contact.h"

#include <QUuid>

namespace orvo {

namespace {

// The namespace of parent contacts' derived ids (fixed: every device derives the same).
const QUuid kParentContactNamespace(QStringLiteral("3f1c7a52-6d0b-5e8a-9b41-2c7e0d5a8f16"));

}  // namespace

QString ParentContactService::idForPhone(const QString& phone)
{
    return QUuid::createUuidV5(kParentContactNamespace, QStringLiteral("parent-phone:") + phone.trimmed())
        .toString(QUuid::WithoutBraces);
}

std::optional<QString> ParentContactService::contactFor(const QString& name, const QString& phone,
                                                        const std::optional<QString>& email,
                                                        const std::optional<QString>& address)
{
    if (name.trimmed().isEmpty()) return std::nullopt;
    auto& c = db_.connection();
    const QString number = phone.trimmed();
    if (!number.isEmpty()) {
        const auto found = c.queryValue("SELECT id FROM contacts WHERE phone_number = ? AND deleted_at IS NULL LIMIT 1",
                                        {number});
        if (found && found->type() == sql::SqlValue::Type::text) return found->text();
    }
    Contact parent;
    parent.name = name.trimmed();
    parent.email = email;
    parent.address = address;
    parent.isCustomer = true;
    ContactDataService contacts(db_);
    // A number kept by a deleted contact stays with it; the parent is made
    // without it, under an id of its own (the derived one may be that contact's).
    if (!number.isEmpty() && contacts.isPhoneNumberAvailable(number) &&
        !c.queryValue("SELECT 1 FROM contacts WHERE id = ?", {idForPhone(number)})) {
        parent.phoneNumber = number;
        parent.id = idForPhone(number);
    }
    return contacts.addContact(parent);
}

}  // namespace orvo
