/*
 * Scores contacts against the query and turns the best into search results. findContacts reads the
 * contacts on the query's connection and hands bestResults two callbacks, one that scores a
 * contact and one that builds its result. The query text is shared by both steps in effect only
 * through the score, and nothing is kept between queries.
 */
#include "app/features/assistant/services/contact_searchable.h"

#include "app/data/app_database.h"
#include "app/features/assistant/services/assistant_reads.h"
#include "app/features/assistant/services/assistant_texts.h"
#include "app/features/assistant/services/search_adapter_support.h"

#include <QStringList>

namespace orvo {

namespace {

// The name counts in full, e-mail by half and address by 0.3, and a phone match adds a flat 0.8;
// the parts add up, so a contact found in several fields ranks higher. `q` must already be
// lower-case.
double contactScore(const AssistantContact& contact, const QString& q, const QString& strippedQuery)
{
    double score = SearchEngine::matchScoreOfLower(q, contact.name);
    // A query made only of ignored characters, such as "-", strips to nothing, and an empty text
    // is contained in every number; without this test each contact with a phone would gain 0.8.
    if (!strippedQuery.isEmpty() && assistant::hasText(contact.phoneNumber) &&
        assistant::stripped(*contact.phoneNumber).contains(strippedQuery)) {
        score += 0.8;
    }
    if (assistant::hasText(contact.email)) score += 0.5 * SearchEngine::matchScoreOfLower(q, *contact.email);
    if (assistant::hasText(contact.address)) score += 0.3 * SearchEngine::matchScoreOfLower(q, *contact.address);
    return score;
}

SearchResult contactResult(const AssistantContact& contact, double score, bool arabic)
{
    QStringList subtitle;
    if (contact.isCustomer && contact.isVendor) {
        subtitle << assistant::pick(arabic, "Customer & Vendor", "عميل ومورّد");
    } else if (contact.isCustomer) {
        subtitle << assistant::pick(arabic, "Customer", "عميل");
    } else if (contact.isVendor) {
        subtitle << assistant::pick(arabic, "Vendor", "مورّد");
    }
    if (assistant::hasText(contact.phoneNumber)) subtitle << assistant::isolated(*contact.phoneNumber, arabic);
    QStringList preview;
    if (assistant::hasText(contact.email)) preview << *contact.email;
    if (assistant::hasText(contact.address)) {
        // An address of 51 characters or more is cut to its first 50 plus three dots; one of
        // exactly 50 is shown whole.
        preview << (contact.address->size() > 50 ? contact.address->left(50) + QStringLiteral("...") : *contact.address);
    }
    SearchResult result;
    result.id = contact.id;
    result.entityType = QStringLiteral("contact");
    result.title = contact.name;
    if (!subtitle.isEmpty()) result.subtitle = subtitle.join(QStringLiteral(" \u2022 "));
    if (!preview.isEmpty()) result.preview = preview.join(QStringLiteral(" | "));
    result.score = score;
    // A contact that is both customer and vendor gets the vendor's icon.
    result.icon = contact.isVendor ? QStringLiteral("business") : QStringLiteral("person");
    result.actions = {{"open", "Open", "open_in_new", true},
                      {"new_invoice", "New Invoice", "receipt", false},
                      {"call", "Call", "phone", false}};
    return result;
}

std::vector<SearchResult> findContacts(const QString& q, const SearchContext& context)
{
    // Stripped here once for the query instead of once for each contact.
    const QString strippedQuery = assistant::stripped(q);
    return assistant::bestResults(
        AssistantReads(*context.db).contacts(),
        [&](const AssistantContact& contact) { return contactScore(contact, q, strippedQuery); },
        [&](const AssistantContact& contact, double score) { return contactResult(contact, score, context.arabic); });
}

}  // namespace

ContactSearchable::ContactSearchable()
    : KindSearchable({QStringLiteral("contact"), QStringLiteral("Contacts"), QStringLiteral("people"), 20}, &findContacts)
{
}

}  // namespace orvo
