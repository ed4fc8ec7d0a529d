// The contacts the list shows, before paging: a pure function of the source
// list, the search text and the type filter, so the cards, the count badge,
// the arrow keys and the selection after a search all agree. Any thread.
#pragma once

#include "app/models/contact.h"

#include <QString>

#include <vector>

namespace orvo {

class ContactListFilter {
public:
    static constexpr char kAll[] = "all";
    static constexpr char kDeleted[] = "deleted";

    // Name and user name match the text in any letter case (the name also
    // with Arabic letter variants and marks ignored); the phone number
    // matches a number typed with or without spaces and "+" (as the cards
    // show it) or as dialled at home ("0" before the national number) or
    // from abroad ("00" for "+"), other text as typed; nothing else is
    // searched. "all" and "deleted" let every type pass, any other filter
    // the contacts of exactly that stored type. The source order stays.
    [[nodiscard]] static bool matches(const Contact& contact, const QString& search, const QString& typeFilter);
    [[nodiscard]] static std::vector<const Contact*> apply(const std::vector<Contact>& source, const QString& search,
                                                           const QString& typeFilter);
};

}  // namespace orvo
