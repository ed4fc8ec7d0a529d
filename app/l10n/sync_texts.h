// The texts of the sync's status, result, queue, conflict records and the
// sign-out that syncs first, in English and Arabic. Reached through
// AppLocalizations::sync() of the active language. Immutable; UI thread.
#pragma once

#include <QString>

namespace orvo {

class SyncTexts {
public:
    explicit SyncTexts(bool arabic) : arabic_(arabic) {}

    [[nodiscard]] QString syncNow() const;
    [[nodiscard]] QString syncing() const;
    [[nodiscard]] QString autoSyncRunning() const;
    // The progress panel of a running sync.
    [[nodiscard]] QString pushingToRemote() const;
    [[nodiscard]] QString pullingFromRemote() const;
    [[nodiscard]] QString progressCount(qint64 processed, qint64 total) const;  // "12/40 products"
    [[nodiscard]] QString processing(const QString& item) const;
    [[nodiscard]] QString unknownError() const;
    [[nodiscard]] QString rows(qint64 count) const;  // "1 row", "12 rows"
    // The count at all times: "12 rows not sent yet" / "Everything is on the server".
    [[nodiscard]] QString unsentNow(qint64 count) const;
    [[nodiscard]] QString offline() const;
    [[nodiscard]] QString connected() const;

    // A run's result.
    [[nodiscard]] QString completed() const;
    [[nodiscard]] QString notSent(qint64 count) const;  // "3 rows not sent"
    [[nodiscard]] QString failed(const QString& error) const;
    [[nodiscard]] QString unreachable() const;
    // The server's session limit for the business was reached (sign-in and sync).
    [[nodiscard]] QString tooManyDevices(int limit) const;
    [[nodiscard]] QString stopped() const;
    [[nodiscard]] QString parked(qint64 count) const;
    [[nodiscard]] QString reasonRefused(const QString& detail) const;
    [[nodiscard]] QString reasonFailed(const QString& detail) const;
    [[nodiscard]] QString reasonWaiting() const;
    [[nodiscard]] QString lastRunAt(const QString& when) const;
    [[nodiscard]] QString noRunYet() const;
    // A new device filling up: "products from the server: 1200 of 20000".
    // A synchronised table as users read it ("warehouse stock", "المستندات").
    [[nodiscard]] QString tableName(const QString& table) const;
    [[nodiscard]] QString tableRows(const QString& table, qint64 done, qint64 total) const;

    // The sync page.
    [[nodiscard]] QString syncTitle() const;
    [[nodiscard]] QString syncSubtitle() const;
    [[nodiscard]] QString lastResultLabel() const;
    [[nodiscard]] QString queueTitle() const;
    [[nodiscard]] QString queueSubtitle() const;
    [[nodiscard]] QString queueEmpty() const;
    [[nodiscard]] QString conflictsTitle() const;
    [[nodiscard]] QString conflictsSubtitle() const;
    [[nodiscard]] QString noConflicts() const;
    // A stored column as users read it ("deleted_at" reads "deleted", "السعر");
    // one the program does not know, its words apart.
    [[nodiscard]] QString fieldName(const QString& column) const;
    // A value a conflict record keeps as the server's text, as users read it:
    // a time (seconds or an ISO text) as day and clock, a flag as yes or no,
    // nothing as "(empty)", an empty deletion as "not deleted".
    [[nodiscard]] QString fieldValue(const QString& column, const QString& value) const;
    // A conflict record, its table, field and values in the words above:
    // "price of products 1f2e…: kept "12" (Till 2, 5/3/2024 10:04), replaced "11" (Till 1, 5/3/2024 10:03)"
    [[nodiscard]] QString conflictLine(const QString& table, const QString& row, const QString& field,
                                       const QString& kept, const QString& keptBy, const QString& lost,
                                       const QString& lostBy) const;
    // A line that starts with a table or field name (left to right) read right
    // to left in Arabic: a right-to-left mark first.
    [[nodiscard]] QString paragraph(const QString& text) const;
    // "Till B, 5/3/2024 09:30": who made an edit and when.
    [[nodiscard]] QString deviceAt(const QString& device, const QString& when) const;
    [[nodiscard]] QString markSeen() const;
    [[nodiscard]] QString unknownTime() const;

    // Signing out.
    [[nodiscard]] QString logout() const;
    [[nodiscard]] QString logoutQuestion() const;
    [[nodiscard]] QString cancel() const;
    [[nodiscard]] QString sendingBeforeSignOut(qint64 count) const;
    [[nodiscard]] QString finishingSync() const;
    [[nodiscard]] QString leftUnsent(qint64 count, const QString& user) const;
    [[nodiscard]] QString staySignedIn() const;
    [[nodiscard]] QString signOutAnyway() const;
    // The same sending when the window closes.
    [[nodiscard]] QString closing() const;
    [[nodiscard]] QString sendingBeforeClose(qint64 count) const;
    [[nodiscard]] QString finishingSyncBeforeClose() const;
    [[nodiscard]] QString leftUnsentAtClose(qint64 count) const;
    [[nodiscard]] QString keepOpen() const;
    [[nodiscard]] QString closeAnyway() const;

private:
    [[nodiscard]] QString pick(const char* english, const char* arabic) const;
    bool arabic_;
};

}  // namespace orvo
