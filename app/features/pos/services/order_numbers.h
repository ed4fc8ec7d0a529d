// The short numbers of the till's sales: "001", "002", ... each local day,
// or "S<sessions opened today>-<nnn>" inside a cash session. The next number
// follows the day's (or the session's) point-of-sale sales and the numbers
// pending scheduled orders hold; a number already stored on a document of
// that day or session, or held by a pending scheduled order, is skipped, so
// no two documents ever carry the same one. allocate() runs inside the write
// transaction that stores the document, which takes the write lock first, so
// two completions (two tabs, two processes) can never take the same number.
// Used on the database's thread.
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace orvo {

class AppDatabase;

class OrderNumbers {
public:
    explicit OrderNumbers(AppDatabase& db) : db_(db) {}

    // What the next sale would be numbered: shown before the sale is stored;
    // reserves nothing.
    [[nodiscard]] QString peek(const std::optional<QString>& posSessionId,
                               const QDate& day = QDate::currentDate()) const;
    // The number for a document being stored now; call inside its write
    // transaction and store it on the document before the commit.
    [[nodiscard]] QString allocate(const std::optional<QString>& posSessionId,
                                   const QDate& day = QDate::currentDate()) const;

    // "007", "1000"; with a session count "S03-009".
    [[nodiscard]] static QString format(std::optional<qint64> sessionsToday, qint64 sequence);

private:
    [[nodiscard]] bool isTaken(const QString& number, const std::optional<QString>& posSessionId,
                               const QDate& day) const;

    AppDatabase& db_;
};

}  // namespace orvo
