// The push's two ways up, on the test cluster: a small batch bound in one
// statement and a large one COPYed through the temporary table store the same
// values, and refuse the same ones (a bound value is cast to its column's type
// without the modifier, so a length is checked, not cut); a value holding what
// COPY's text form escapes arrives as it was sent.
#include "app/services/sync/push_copy.h"
#include "tests/services/sync/sync_test_env.h"

#include <gtest/gtest.h>

#include <pqxx/pqxx>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvo {
namespace {

const QStringList kColumns = {QStringLiteral("id"),   QStringLiteral("code"),  QStringLiteral("price"),
                              QStringLiteral("extra"), QStringLiteral("names"),
                              QStringLiteral("blob"), QStringLiteral("at")};

// One row of the batch: id then the values, as the server's text input reads them.
push_copy::TextRow rowOf(int i, const std::string& code)
{
    return {std::to_string(i), code, "12.345", R"({"k": [1, "x"]})", R"({"a b","c\"d"})", "\\x00ff",
            "2027-01-02 10:00:00.123456+00"};
}

struct Sent {
    std::vector<std::string> stored;  // each row as text, in id order
    std::string refusal;              // the server's error, if it refused the batch
};

// Sends the rows plain (an upsert setting `assignments`) or guarded (based on nothing: all new).
void sendRows(pqxx::work& tx, const QString& table, const QStringList& columns, const QString& assignments,
              const std::vector<std::optional<std::string>>& ids, std::size_t rows, const push_copy::RowSource& source,
              bool guarded)
{
    if (!guarded) {
        push_copy::upsert(tx, table, columns, assignments, ids, rows, source);
        return;
    }
    const auto accepted = push_copy::guardedUpsert(tx, table, columns, ids, rows, source,
                                                   std::vector<push_copy::RowGuard>(rows), push_copy::Ids::maybeThere);
    EXPECT_EQ(accepted.size(), rows);
}

Sent sendBatch(pqxx::connection& c, std::size_t rows, const std::string& code, bool guarded)
{
    pqxx::nontransaction(c).exec0(
        "DROP TABLE IF EXISTS public.push_kinds; CREATE TABLE public.push_kinds (id BIGINT PRIMARY KEY, code VARCHAR(3), "
        "price NUMERIC(6,2), extra JSONB, names TEXT[], blob BYTEA, at TIMESTAMPTZ(3), "
        "sync_xid BIGINT DEFAULT pg_current_xact_id()::text::bigint, "
        "sync_edits JSONB)");
    std::vector<push_copy::TextRow> batch;
    std::vector<std::optional<std::string>> ids;
    for (std::size_t i = 0; i < rows; ++i) {
        batch.push_back(rowOf(int(i), code));
        ids.push_back(std::to_string(i));
    }
    const push_copy::RowSource source = [&](std::size_t i, push_copy::TextRow& row) {
        for (std::size_t k = 0; k < batch[i].size(); ++k) row[k] = batch[i][k];
    };
    Sent sent;
    try {
        pqxx::work tx(c);
        sendRows(tx, QStringLiteral("public.push_kinds"), kColumns, QStringLiteral("code = excluded.code, price = excluded.price"),
                 ids, rows, source, guarded);
        tx.commit();
    } catch (const pqxx::sql_error& error) {
        sent.refusal = error.sqlstate();
        return sent;
    }
    for (const auto& row : pqxx::nontransaction(c).exec(
             "SELECT concat_ws('|', code, price, extra, names, blob, at) FROM public.push_kinds ORDER BY id"))
        sent.stored.emplace_back(row[0].c_str());
    return sent;
}

TEST(PushCopyTest, ABoundBatchStoresAndRefusesWhatACopiedOneDoes)
{
    test::SyncAccount account;
    ASSERT_TRUE(account.env().ready());
    auto c = account.connect();
    struct Case {
        const char* name;
        std::string code;
    };
    for (const Case& k : {Case{"values that fit", "abc"}, Case{"a code over its length", "abcd"}}) {
        for (const bool guarded : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (guarded ? ", guarded" : ", plain"));
            const Sent small = sendBatch(*c, 2, k.code, guarded);
            const Sent large = sendBatch(*c, 40, k.code, guarded);
            EXPECT_EQ(small.refusal, large.refusal);
            ASSERT_EQ(small.stored.size(), small.refusal.empty() ? 2u : 0u);
            if (!small.refusal.empty()) continue;
            for (const std::string& row : large.stored) EXPECT_EQ(row, small.stored.front());
            EXPECT_EQ(small.stored.front(),
                      R"(abc|12.35|{"k": [1, "x"]}|{"a b","c\"d"}|\x00ff|2027-01-02 10:00:00.123+00)");
        }
    }
}

// Texts COPY's text form must escape or must leave alone, each sent as a
// row's only value besides its id, among rows enough to go the COPY's way.
TEST(PushCopyTest, ACopiedBatchStoresEveryTextAsSent)
{
    test::SyncAccount account;
    ASSERT_TRUE(account.env().ready());
    auto c = account.connect();
    const std::vector<std::optional<std::string>> texts = {
        "a\tb",         "two\nlines",   "carriage\rreturn", "back\\slash", "\\N",   "\\.",  "ends with \\",
        "\b\f\v",     "",              std::nullopt,       "\u0646\u0635 \u00e9", "\\x41", "tab at end\t",
        std::string(8000, 'y') + "\\\n",
    };
    const QStringList columns = {QStringLiteral("id"), QStringLiteral("note")};
    // Well over the bound batch's rows, and (the long texts) over one write of COPY text.
    constexpr std::size_t kRows = 200;
    for (const bool guarded : {false, true}) {
        for (const bool single : {false, true}) {
            SCOPED_TRACE(std::string(guarded ? "guarded" : "plain") + (single ? ", one column" : ", two columns"));
            pqxx::nontransaction(*c).exec0(
                "DROP TABLE IF EXISTS public.push_texts; CREATE TABLE public.push_texts (id TEXT PRIMARY KEY, note TEXT, "
                "sync_xid BIGINT DEFAULT pg_current_xact_id()::text::bigint, sync_edits JSONB)");
            // One column: each row's line is its id alone (an empty id a line of nothing).
            const QStringList sent = single ? QStringList{QStringLiteral("id")} : columns;
            std::vector<std::optional<std::string>> ids;
            for (std::size_t i = 0; i < kRows; ++i) {
                const auto& text = texts[i % texts.size()];
                ids.push_back(single ? std::to_string(i / texts.size()) + "|" + text.value_or("null").substr(0, 64)
                                     : std::optional<std::string>(std::to_string(i)));
            }
            if (single) ids[0] = "";
            const push_copy::RowSource source = [&](std::size_t i, push_copy::TextRow& row) {
                row[0] = ids[i];
                if (!single) row[1] = texts[i % texts.size()];
            };
            pqxx::work tx(*c);
            sendRows(tx, QStringLiteral("public.push_texts"), sent,
                     single ? QStringLiteral("id = excluded.id") : QStringLiteral("note = excluded.note"), ids, kRows, source,
                     guarded);
            tx.commit();
            std::map<std::string, std::optional<std::string>> stored;
            for (const auto& row : pqxx::nontransaction(*c).exec("SELECT id, note FROM public.push_texts"))
                stored[row[0].c_str()] = row[1].is_null() ? std::nullopt : std::optional<std::string>(row[1].c_str());
            ASSERT_EQ(stored.size(), kRows);
            for (std::size_t i = 0; i < kRows; ++i) {
                ASSERT_TRUE(stored.count(*ids[i])) << "row " << i << " missing: " << *ids[i];
                if (!single) EXPECT_EQ(stored[*ids[i]], texts[i % texts.size()]) << "row " << i;
            }
        }
    }
}

}  // namespace
}  // namespace orvo
