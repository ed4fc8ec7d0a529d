#include "app/features/contacts/pages/contact_list_filter.h"

#include "app/utils/phone_number_utils.h"
#include "app/utils/search_text.h"

namespace orvo {

namespace {

// The stored number as dialled at home (the trunk 0 before the national
// number) and from abroad (00 for the "+"): a search typed either way starts
// with a zero, which the international form stored here never holds there.
bool dialledFormContains(const QString& stored, const QString& search)
{
    const QString typed = search.trimmed();
    if (typed.isEmpty() || typed.front().digitValue() != 0) return false;
    const ParsedPhoneNumber parsed = parsePhoneNumber(stored);
    if (!parsed.dialCode() || !parsed.number()) return false;
    const bool fromAbroad = typed.size() > 1 && typed.at(1).digitValue() == 0;
    const QString dialled = fromAbroad ? QStringLiteral("00") + parsed.dialCode()->mid(1) + *parsed.number()
                                       : QLatin1Char('0') + *parsed.number();
    return phoneNumberContains(dialled, typed);
}

}  // namespace

bool ContactListFilter::matches(const Contact& contact, const QString& search, const QString& typeFilter)
{
    if (typeFilter != QLatin1String(kAll) && typeFilter != QLatin1String(kDeleted) && contact.type != typeFilter)
        return false;
    if (search.isEmpty()) return true;
    if (searchTextContains(contact.name, search)) return true;
    if (contact.phoneNumber
        && (phoneNumberContains(*contact.phoneNumber, search) || dialledFormContains(*contact.phoneNumber, search)))
        return true;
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
