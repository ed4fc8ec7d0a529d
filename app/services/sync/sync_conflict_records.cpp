/*
 * Turns the clash records and the user's answers into QVariantMaps and back, so that a question
 * can travel to the dialog and its answer return. Each toVariantMap has a fromVariantMap that
 * reads the same keys, so a key renamed on one side only is lost without an error. Optional fields
 * go through putOptional and optionalText, where an absent key stands for none. Resolutions travel
 * by name, looked up in two tables that follow the order of the enums.
 */
#include "app/services/sync/sync_conflict_records.h"

#include <array>

namespace orvo {

namespace {

// Indexed by the numeric value of ContactConflictResolution, so the order must be that of the
// enum: keepBoth is 1 and finds "keepBoth". A value inserted in the enum alone would shift every
// name after it.
constexpr std::array<const char*, 5> kContactResolutionNames{"cancelled", "keepBoth", "changedLocalPhone",
                                                              "changedRemotePhone", "changedBoth"};
// Follows the order of ProductConflictResolution in the same way. The array size is written out,
// so a new resolution needs the count raised as well as its name added.
constexpr std::array<const char*, 7> kProductResolutionNames{
    "cancelled", "keepBoth", "changedLocalBarcode", "changedRemoteBarcode", "changedLocalName", "changedRemoteName",
    "changedBoth"};

// A missing key or a null value is none.
std::optional<QString> optionalText(const QVariantMap& map, const char* key)
{
    // QVariantMap::value gives an invalid QVariant for a key that is not there, which the next
    // test turns into none. An empty text that is not null stays a value, so "cleared" and "not
    // given" remain different.
    const QVariant value = map.value(QLatin1String(key));
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}

// Leaves the key out when there is no value, which optionalText reads back as none.
void putOptional(QVariantMap& map, const char* key, const std::optional<QString>& value)
{
    if (value) map.insert(QLatin1String(key), *value);
}

// Finds the enum value behind a name, the reverse of indexing the table: "changedRemotePhone"
// gives 3. The match is exact and case-sensitive, and an unknown or empty name gives none.
template <std::size_t N>
std::optional<int> indexOfName(const std::array<const char*, N>& names, const QString& name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i])) return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace

QString toString(ContactConflictResolution resolution)
{
    // at() throws std::out_of_range for a number cast to the enum that has no name in the table,
    // where plain indexing would read past its end.
    return QStringLiteral("ContactConflictResolution.") +
           QLatin1String(kContactResolutionNames.at(static_cast<std::size_t>(resolution)));
}

QString toString(ProductConflictResolution resolution)
{
    return QStringLiteral("ProductConflictResolution.") +
           QLatin1String(kProductResolutionNames.at(static_cast<std::size_t>(resolution)));
}

QVariantMap ContactConflictInfo::toVariantMap() const
{
    // The contact is a map of its own inside the outer one, so its "phoneNumber" and the clash's
    // "phoneNumber" do not overwrite each other.
    QVariantMap contact{{QStringLiteral("name"), localContact.name}};
    putOptional(contact, "id", localContact.id);
    putOptional(contact, "phoneNumber", localContact.phoneNumber);
    putOptional(contact, "username", localContact.username);
    QVariantMap map{{QStringLiteral("localContact"), contact},
                    {QStringLiteral("remoteName"), remoteName},
                    {QStringLiteral("conflictType"), conflictType},
                    {QStringLiteral("phoneNumber"), phoneNumber},
                    {QStringLiteral("message"), message}};
    putOptional(map, "remoteEmail", remoteEmail);
    putOptional(map, "remoteUsername", remoteUsername);
    return map;
}

ContactConflictInfo ContactConflictInfo::fromVariantMap(const QVariantMap& map)
{
    // Reading never fails: a missing required text becomes an empty QString, and without
    // "localContact" the nested map is empty, which leaves the contact without id, name or phone.
    ContactConflictInfo info;
    const QVariantMap contact = map.value(QStringLiteral("localContact")).toMap();
    info.localContact.id = optionalText(contact, "id");
    info.localContact.name = contact.value(QStringLiteral("name")).toString();
    info.localContact.phoneNumber = optionalText(contact, "phoneNumber");
    info.localContact.username = optionalText(contact, "username");
    info.remoteName = map.value(QStringLiteral("remoteName")).toString();
    info.remoteEmail = optionalText(map, "remoteEmail");
    info.conflictType = map.value(QStringLiteral("conflictType")).toString();
    info.phoneNumber = map.value(QStringLiteral("phoneNumber")).toString();
    info.remoteUsername = optionalText(map, "remoteUsername");
    info.message = map.value(QStringLiteral("message")).toString();
    return info;
}

QVariantMap ContactConflictResolutionResult::toVariantMap() const
{
    // Written as the bare name, "keepBoth", without the type prefix toString adds; fromVariantMap
    // would not recognise the prefixed form.
    QVariantMap map{{QStringLiteral("resolution"),
                     QLatin1String(kContactResolutionNames.at(static_cast<std::size_t>(resolution)))}};
    putOptional(map, "newLocalPhone", newLocalPhone);
    putOptional(map, "newRemotePhone", newRemotePhone);
    putOptional(map, "newLocalUsername", newLocalUsername);
    putOptional(map, "newRemoteUsername", newRemoteUsername);
    return map;
}

std::optional<ContactConflictResolutionResult> ContactConflictResolutionResult::fromVariantMap(const QVariantMap& map)
{
    const auto index = indexOfName(kContactResolutionNames, map.value(QStringLiteral("resolution")).toString());
    // Without this return an unreadable answer could pass for a choice. None is kept apart from
    // cancelled, which is an answer the map states by name.
    if (!index) return std::nullopt;
    // The members are filled by position and the four texts share one type, so a change in their
    // order in the struct would still compile and put values in the wrong fields.
    return ContactConflictResolutionResult{static_cast<ContactConflictResolution>(*index),
                                           optionalText(map, "newLocalPhone"), optionalText(map, "newRemotePhone"),
                                           optionalText(map, "newLocalUsername"),
                                           optionalText(map, "newRemoteUsername")};
}

QVariantMap ProductConflictInfo::toVariantMap() const
{
    // A product's id is always written, even when empty, unlike a contact's id, which is optional
    // and may be left out.
    QVariantMap product{{QStringLiteral("id"), localProduct.id}, {QStringLiteral("name"), localProduct.name}};
    putOptional(product, "barcode", localProduct.barcode);
    QVariantMap map{{QStringLiteral("localProduct"), product},
                    {QStringLiteral("remoteName"), remoteName},
                    {QStringLiteral("conflictType"), conflictType},
                    {QStringLiteral("message"), message}};
    putOptional(map, "remoteBarcode", remoteBarcode);
    return map;
}

ProductConflictInfo ProductConflictInfo::fromVariantMap(const QVariantMap& map)
{
    ProductConflictInfo info;
    const QVariantMap product = map.value(QStringLiteral("localProduct")).toMap();
    info.localProduct.id = product.value(QStringLiteral("id")).toString();
    info.localProduct.name = product.value(QStringLiteral("name")).toString();
    // A product without a barcode comes back with none rather than an empty barcode.
    info.localProduct.barcode = optionalText(product, "barcode");
    info.remoteName = map.value(QStringLiteral("remoteName")).toString();
    info.remoteBarcode = optionalText(map, "remoteBarcode");
    info.conflictType = map.value(QStringLiteral("conflictType")).toString();
    info.message = map.value(QStringLiteral("message")).toString();
    return info;
}

QVariantMap ProductConflictResolutionResult::toVariantMap() const
{
    QVariantMap map{{QStringLiteral("resolution"),
                     QLatin1String(kProductResolutionNames.at(static_cast<std::size_t>(resolution)))}};
    putOptional(map, "newLocalBarcode", newLocalBarcode);
    putOptional(map, "newRemoteBarcode", newRemoteBarcode);
    putOptional(map, "newLocalName", newLocalName);
    putOptional(map, "newRemoteName", newRemoteName);
    return map;
}

std::optional<ProductConflictResolutionResult> ProductConflictResolutionResult::fromVariantMap(const QVariantMap& map)
{
    const auto index = indexOfName(kProductResolutionNames, map.value(QStringLiteral("resolution")).toString());
    if (!index) return std::nullopt;
    // Filled by position, as for contacts: local barcode, remote barcode, local name, remote name
    // must stay in the order the struct declares them.
    return ProductConflictResolutionResult{static_cast<ProductConflictResolution>(*index),
                                           optionalText(map, "newLocalBarcode"), optionalText(map, "newRemoteBarcode"),
                                           optionalText(map, "newLocalName"), optionalText(map, "newRemoteName")};
}

}  // namespace orvo
