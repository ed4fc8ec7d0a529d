// A contact as the screens see it: customer, vendor, other person or company.
// Converted to and from the `contacts` row by the data service.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace orvo {

struct Contact {
    // The system contact standing for sales without a named customer.
    static constexpr const char* kWalkInName = "Walk-in Customer";

    std::optional<QString> id;
    std::optional<qint64> remoteId;
    QString name;
    std::optional<QString> username;
    std::optional<QString> phoneNumber;
    std::optional<QString> address;
    QString type = QStringLiteral("individual");  // "individual" or "business"
    std::optional<QString> businessType;
    std::optional<QString> email;
    std::optional<QString> company;
    std::optional<QString> position;
    std::optional<QByteArray> image;
    std::optional<qint64> groupId;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    bool isPushed = false;
    bool isCustomer = false;
    bool isVendor = false;

    // The walk-in customer is known by its name alone, in any letter case and
    // with blanks around it, written with or without the hyphen.
    [[nodiscard]] static bool isWalkInName(const QString& name)
    {
        const QString n = name.trimmed().toLower();
        return n == QLatin1String("walk-in customer") || n == QLatin1String("walk in customer");
    }
    // A copy with a new id or group; none keeps the source's value, so this
    // can neither clear the id nor take the contact out of its group.
    [[nodiscard]] Contact copyWith(std::optional<QString> newId = std::nullopt,
                                   std::optional<qint64> newGroupId = std::nullopt) const
    {
        Contact copy = *this;
        if (newId) copy.id = std::move(newId);
        if (newGroupId) copy.groupId = newGroupId;
        return copy;
    }
    bool operator==(const Contact&) const = default;
};

}  // namespace orvo
