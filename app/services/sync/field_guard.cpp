#include "app/services/sync/field_guard.h"

#include "app/services/sync/return_limits.h"

#include "app/services/sync/sync_merge_rules.h"
#include "app/services/sync/sync_sql.h"
#include "app/services/sync/sync_values.h"
#include "base/sqlite/transaction.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace orvo {

using namespace sync_merge;

namespace {

// The server's text of a field against a value as this device sends it: one
// amount when the server keeps it to fewer places (10.4499999 sent is the
// 10.45 a two-place column stored).
bool sameOnServer(const pqxx::field& server, const std::optional<std::string>& sent)
{
    if (server.is_null() || !sent) return server.is_null() && !sent;
    const std::string text = server.c_str();
    if (text == *sent) return true;
    bool okServer = false, okSent = false;
    const double x = QString::fromStdString(text).toDouble(&okServer);
    const double y = QString::fromStdString(*sent).toDouble(&okSent);
    if (!okServer || !okSent) return false;
    const auto point = text.find('.');
    const int places = point == std::string::npos ? 0 : int(text.size() - point - 1);
    return std::fabs(x - y) <= 0.5 * std::pow(10.0, -places) + 1e-9 * std::max(1.0, std::fabs(x));
}

// A field several devices add to, with the column it may not pass, the
// status column that follows it (none: no status) and the reason a sum over
// the limit is held with.
struct SummedField {
    const char* table;
    const char* column;
    const char* limit;
    const char* status;
    QString (*over)(double theirs, double limit, double added, double sum);
};

QString amount(double value)
{
    return QString::number(value, 'f', 2);
}

QString count(double value)
{
    return QString::number(qint64(std::llround(value)));
}

const SummedField kSummedFields[] = {
    {"public.invoices", "amount_paid", "total", "payment_status",
     [](double theirs, double limit, double added, double sum) {
         return QStringLiteral("Payments of other devices already paid %1 of %2: this device's %3 would pay %4")
             .arg(amount(theirs), amount(limit), amount(added), amount(sum));
     }},
    // Goods of one ordered line received on several devices.
    {"public.invoice_lines", "received_quantity", "quantity", nullptr,
     [](double theirs, double limit, double added, double sum) {
         return QStringLiteral("Receipts of other devices already received %1 of %2: this device's %3 would receive %4")
             .arg(count(theirs), count(limit), count(added), count(sum));
     }},
};

const SummedField* summedField(const QString& table, const QString& column)
{
    for (const SummedField& f : kSummedFields)
        if (table == QLatin1String(f.table) && column == QLatin1String(f.column)) return &f;
    return nullptr;
}

bool isStatusOf(const SummedField* field, const QString& column)
{
    return field && field->status && column == QLatin1String(field->status);
}

double summedNumber(const QVariant& value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

// A paid amount's status by the same rule the documents use ("unpaid", "partiallyPaid", "paid").
QString paidStatus(double paid, double total)
{
    if (paid <= 0.01) return QStringLiteral("'unpaid'");
    return paid >= total - 0.01 ? QStringLiteral("'paid'") : QStringLiteral("'partiallyPaid'");
}

void addTo(FieldGuard::Plan& plan, const SummedField& field, double theirs, double added, double limit)
{
    const double sum = theirs + added;
    if (sum > limit + 0.005) throw HeldDocument(field.over(theirs, limit, added, sum).toStdString());
    plan.write << QString::fromLatin1(field.column);
    plan.merged.emplace_back(QString::fromLatin1(field.column), QString::number(sum, 'f', 6));
    if (!field.status) return;
    plan.write << QString::fromLatin1(field.status);
    plan.merged.emplace_back(QString::fromLatin1(field.status), paidStatus(sum, limit));
}

}  // namespace

FieldGuard::FieldGuard(sql::Connection& local, QString localTable, QString remoteTable, std::vector<GuardedField> fields,
                       bool readsMark)
    : local_(local),
      localTable_(std::move(localTable)),
      remoteTable_(std::move(remoteTable)),
      fields_(std::move(fields)),
      readsMark_(readsMark)
{
}

void FieldGuard::ensureTracking(const QString& entity)
{
    QStringList columns;
    for (const GuardedField& f : fields_) columns << f.local;
    ChangeTracking(local_, localTable_).ensure(entity, columns);
}

FieldGuard::Plan FieldGuard::plan(pqxx::work& tx, const std::string& remoteId, const QString& localRowId,
                                  const QVariantMap& localRow)
{
    Plan plan;
    const PendingRow pending = ChangeTracking(local_, localTable_).pendingFor(localRowId);
    if (pending.empty()) return plan;
    std::vector<const GuardedField*> changed;
    for (const GuardedField& f : fields_)
        if (pending.fields.contains(f.local)) changed.push_back(&f);
    // Per field changed here: is the server's value the base, is it mine, and what it is.
    QStringList select{QStringLiteral("sync_edits::text"),
                       QStringLiteral("(extract(epoch FROM updated_at) * 1000)::bigint")};
    sync_sql::RemoteParams params{remoteId};
    // The limit of a summed field, read with the row.
    const SummedField* summed = nullptr;
    for (const GuardedField* f : changed)
        if (!summed) summed = summedField(remoteTable_, f->remote);
    for (const GuardedField* f : changed) {
        const FieldChange& change = pending.fields[f->local];
        params.push_back(f->toRemote(sync_values::fromLocal(change.base)));
        select << QStringLiteral("(%1 IS NOT DISTINCT FROM $%2)").arg(f->remote).arg(params.size());
        params.push_back(f->toRemote(localRow.value(f->local)));
        select << QStringLiteral("(%1 IS NOT DISTINCT FROM $%2)").arg(f->remote).arg(params.size());
        select << f->remote + QStringLiteral("::text");
    }
    if (summed) select << QString::fromLatin1(summed->limit) + QStringLiteral("::text");
    if (readsMark_) select << QStringLiteral("sync_xid");
    const pqxx::result r = sync_sql::exec(
        tx, QStringLiteral("SELECT %1 FROM %2 WHERE id = $1 FOR UPDATE").arg(select.join(QStringLiteral(", ")), remoteTable_),
        params);
    plan.read = readsMark_;
    if (r.empty()) return plan;
    const int limitAt = 2 + int(changed.size()) * 3;
    if (readsMark_) plan.serverMark = r[0][limitAt + (summed ? 1 : 0)].as<long long>();
    plan.whole = false;
    if (!device_) device_ = SyncDevice::of(local_);
    const QJsonObject edits =
        r[0][0].is_null() ? QJsonObject() : QJsonDocument::fromJson(QByteArray(r[0][0].c_str())).object();
    const qint64 updatedMs = r[0][1].is_null() ? 0 : r[0][1].as<long long>();
    QJsonObject newEdits;
    const auto sameAs = [&](std::size_t i, bool base) {
        const GuardedField& f = *changed[i];
        const int at = 2 + int(i) * 3;
        const QVariant value = base ? sync_values::fromLocal(pending.fields[f.local].base) : localRow.value(f.local);
        return r[0][at + (base ? 0 : 1)].as<bool>() || sameOnServer(r[0][at + 2], f.toRemote(value));
    };
    // Another device added to a summed field too: it is added up, and its
    // status follows the sum. What this device sent itself is never added again.
    bool summing = false;
    for (std::size_t i = 0; i < changed.size(); ++i)
        if (summed && changed[i]->remote == QLatin1String(summed->column))
            summing = !sameAs(i, true) && editOf(edits, changed[i]->remote).by != device_->id;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const GuardedField& f = *changed[i];
        const int at = 2 + int(i) * 3;
        const bool sameAsBase = sameAs(i, true);
        const bool sameAsMine = sameAs(i, false);
        if (summing && isStatusOf(summed, f.remote)) continue;
        const QString theirs = r[0][at + 2].is_null() ? QString() : QString::fromUtf8(r[0][at + 2].c_str());
        const FieldChange& change = pending.fields[f.local];
        const FieldEdit edit = editOf(edits, f.remote);
        const qint64 mineAt = onServerMs(change.changedAt);
        // Summed even when the two sums are equal: two payments of 60 are 120.
        if (summing && f.remote == QLatin1String(summed->column)) {
            const double added = summedNumber(localRow.value(f.local)) - summedNumber(sync_values::fromLocal(change.base));
            addTo(plan, *summed, theirs.toDouble(), added,
                  r[0][limitAt].is_null() ? 0.0 : QString::fromUtf8(r[0][limitAt].c_str()).toDouble());
            newEdits.insert(f.remote, editBy(mineAt, device_->id, device_->name));
            continue;
        }
        if (sameAsMine) continue;
        bool write = true;
        if (!sameAsBase && !(edit.by == device_->id && !edit.by.isEmpty())) {
            const qint64 theirsAt = edit.at.value_or(updatedMs);
            // The later edit wins; at the same instant the one already on the server stays.
            write = mineAt > theirsAt;
            const QString mine = shown(sync_values::toLocal(localRow.value(f.local)));
            const QString other = edit.name.isEmpty() ? QStringLiteral("another device") : edit.name;
            SyncConflict c;
            c.table = ChangeTracking::plainName(localTable_);
            c.rowId = localRowId;
            c.column = f.local;
            c.keptValue = write ? mine : theirs;
            c.lostValue = write ? theirs : mine;
            c.keptDevice = write ? device_->name : other;
            c.lostDevice = write ? other : device_->name;
            c.keptAt = fromMs(write ? mineAt : theirsAt);
            c.lostAt = fromMs(write ? theirsAt : mineAt);
            // The server's record names the row by its server id, which every device maps to its own.
            c.rowId = QString::fromStdString(remoteId);
            recordOnServer(tx, c);
            c.rowId = localRowId;
            plan.conflicts.push_back(c);
        }
        if (!write) continue;
        plan.write << f.remote;
        newEdits.insert(f.remote, editBy(mineAt, device_->id, device_->name));
    }
    // A field this device lost (or one summed) still changes the row (a row
    // the server does not see change keeps its mark): the new mark brings the
    // server's value back to this device at its next pull.
    if (!plan.conflicts.empty() || !plan.merged.empty())
        newEdits.insert(QStringLiteral("_merged"), editBy(serverNowMs(), device_->id, device_->name));
    if (!newEdits.isEmpty()) plan.edits = QJsonDocument(newEdits).toJson(QJsonDocument::Compact).toStdString();
    return plan;
}

void FieldGuard::touch(Plan& plan)
{
    if (!device_) device_ = SyncDevice::of(local_);
    QJsonObject edits =
        plan.edits.empty() ? QJsonObject() : QJsonDocument::fromJson(QByteArray::fromStdString(plan.edits)).object();
    edits.insert(QStringLiteral("_merged"), editBy(serverNowMs(), device_->id, device_->name));
    plan.edits = QJsonDocument(edits).toJson(QJsonDocument::Compact).toStdString();
}

void FieldGuard::settle(const QString& localRowId, const Plan& plan, bool marked)
{
    sql::Transaction tx(local_);
    if (marked) ChangeTracking(local_, localTable_).sent(localRowId, std::nullopt);
    SyncConflictStore store(local_);
    for (const SyncConflict& c : plan.conflicts) store.record(c);
    tx.commit();
}

QStringList FieldGuard::assignments(const Plan& plan, const QStringList& names, const QString& table,
                                    const QString& editsParam)
{
    QStringList sets;
    for (const QString& n : names) {
        if (!plan.whole && !plan.write.contains(n)) continue;
        const auto merged = std::find_if(plan.merged.begin(), plan.merged.end(), [&](const auto& m) { return m.first == n; });
        sets << n + QStringLiteral(" = ") + (merged != plan.merged.end() ? merged->second : QStringLiteral("EXCLUDED.") + n);
    }
    if (!plan.edits.empty())
        sets << QStringLiteral("sync_edits = coalesce(%1.sync_edits, '{}'::jsonb) || %2::jsonb").arg(table, editsParam);
    return sets;
}

}  // namespace orvo
