// The contact a pupil's parent typed on the pupil's form becomes. A phone
// number is the parent's key on the server (one contact per number), so a
// parent with a number gets the contact already holding it, else one whose
// id is derived from the number: two devices saving pupils of one parent
// while apart make the same contact, which meets itself on the server as one
// row instead of two contacts clashing on the number. On the thread of the
// database it is given.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

class AppDatabase;

class ParentContactService {
public:
    explicit ParentContactService(AppDatabase& db) : db_(db) {}

    // The contact's id; none without a name.
    [[nodiscard]] std::optional<QString> contactFor(const QString& name, const QString& phone,
                                                    const std::optional<QString>& email,
                                                    const std::optional<QString>& address);
    // The id a parent contact of `phone` takes on every device.
    [[nodiscard]] static QString idForPhone(const QString& phone);

private:
    AppDatabase& db_;
};

}  // namespace orvo
