// The short numbers documents are shown and printed under, one sequence per
// kind of document (sales, purchase orders, returns, ...): "<device>-001",
// "<device>-002", ... each local day for sales, or "<device>-S<sessions opened
// today>-<nnn>" for a sale inside a cash session; every other kind carries its
// letter before the sequence ("<device>-R001" a return, "-C001" a credit note,
// "-Q001" a quotation), so a receipt's number alone tells which document it is. <device> is the first four
// characters of the file's device id (the one the sync engine names this
// device by), so two tills of one business never hand out the same number.
// The next number follows the day's (or the session's) documents of that kind
// this device numbered, and for sales the numbers pending scheduled orders
// hold; a number already stored on a document of that day (of any kind: a
// completed scheduled order keeps its sale number) or held by a pending
// scheduled order is skipped. allocate() runs inside the write
// transaction that stores the document, which takes the write lock first, so
// two completions (two tabs, two processes) can never take the same number.
// Numbers stored before devices were named ("001", "S01-004") stay as they
// are and still count. Used on the database's thread.
#pragma once

#include "app/models/order_type.h"

#include <QDate>
#include <QString>

#include <optional>

namespace orvo {

class AppDatabase;

class OrderNumbers {
public:
    explicit OrderNumbers(AppDatabase& db) : db_(db) {}

    // What the next sale would be numbered: shown before the sale is stored,
    // skipping numbers in use as allocate() does, so the checkout shows what
    // it stores unless another sale comes first; reserves nothing.
    [[nodiscard]] QString peek(const std::optional<QString>& posSessionId,
                               const QDate& day = QDate::currentDate()) const;
    [[nodiscard]] QString peek(OrderType kind, const std::optional<QString>& posSessionId,
                               const QDate& day = QDate::currentDate()) const;
    // The number for a document being stored now; call inside its write
    // transaction and store it on the document before the commit.
    [[nodiscard]] QString allocate(const std::optional<QString>& posSessionId,
                                   const QDate& day = QDate::currentDate()) const;
    [[nodiscard]] QString allocate(OrderType kind, const std::optional<QString>& posSessionId,
                                   const QDate& day = QDate::currentDate()) const;

    // Gives each stored document without a number one, once (documents made
    // before every kind was numbered, or pulled from such a device): one the
    // server has takes its kind's letter and the server's id ("O009"), the
    // same on every device that does this, so two devices never send two
    // numbers for it; one only here takes the next of its kind's sequence on
    // its own day. Marked for the next push; one transaction. Answers how
    // many were numbered.
    int numberStoredDocuments() const;

    // The number a stored document is shown under: its own, else its id.
    [[nodiscard]] QString numberOf(qint64 invoiceId) const;

    // This file's device code ("3FA2"), made with the device on first use.
    [[nodiscard]] QString deviceCode() const;

    // "007", "1000"; with a session count "S03-009"; with a device code "3FA2-007";
    // with a kind's letter "3FA2-R007".
    [[nodiscard]] static QString format(std::optional<qint64> sessionsToday, qint64 sequence,
                                        const QString& deviceCode = {}, const QString& kindLetter = {});
    // The letter a kind's numbers carry; none for sales.
    [[nodiscard]] static QString kindLetter(OrderType kind);

private:
    struct Sequence {
        QString code;
        QString letter;
        std::optional<qint64> sessions;
        qint64 next = 1;
    };
    [[nodiscard]] Sequence sequence(OrderType kind, const std::optional<QString>& posSessionId,
                                    const QDate& day) const;
    // The sequence's next number not already in use.
    [[nodiscard]] QString nextFree(OrderType kind, const std::optional<QString>& posSessionId,
                                   const QDate& day) const;
    [[nodiscard]] bool isTaken(const QString& number, OrderType kind, const std::optional<QString>& posSessionId,
                               const QDate& day) const;

    AppDatabase& db_;
};

}  // namespace orvo
