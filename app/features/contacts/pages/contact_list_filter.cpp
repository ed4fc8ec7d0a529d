#include "app/features/contacts/pages/contact_list_filter.h"

#include "app/utils/phone_number_utils.h"
#include "app/utils/search_text.h"

namespace orvo {

bool ContactListFilter::matches(const Contact& contact, const QString& search, const QString& typeFilter)
{
    if (typeFilter != QLatin1String(kAll) && typeFilter != QLatin1String(kDeleted) && contact.type != typeFilter)
        return false;
    if (search.isEmpty()) return true;
    if (searchTextContains(contact.name, search)) return true;
    if (contact.phoneNumber && phoneNumberContains(*contact.phoneNumber, search)) return true;
    return contact.username && contact.username->contains(search, Qt::CaseInsensitive);
}

std::vector<const Contact*> ContactListFilter::apply(const std::vector<Contact>& source, const QString& search,
                                                      const QString& typeFilter)
{
    std::vector<const Contact*> out;
    out.reserve(source.size());
    for (const Contact& c : source)
        if (matches(c, search, typeFilter)) out.push_back(&c);
    return out;
}

}  // namespace orvo
