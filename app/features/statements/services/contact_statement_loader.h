// Reads what a contact's statement shows, on a worker with its own
// connection to the business file: the contact's documents (their lines
// included, for the cards) and the student names of subscriptions. Called on
// the UI thread; a failure fails the future.
#pragma once

#include "app/models/invoice.h"

#include <QFuture>
#include <QHash>
#include <QString>

#include <vector>

namespace orvo {

class ContactStatementLoader {
public:
    // `databasePath` empty: the signed-in user's file (resolved here, on the caller's thread).
    [[nodiscard]] static QFuture<std::vector<Invoice>> loadDocuments(const QString& contactId,
                                                                     const QString& databasePath = {});
    [[nodiscard]] static QFuture<QHash<qint64, QString>> loadStudentNames(const QString& databasePath = {});
};

}  // namespace orvo
