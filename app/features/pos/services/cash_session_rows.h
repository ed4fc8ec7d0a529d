// The rows of a cash session's summary, in the order and with the texts the
// closing dialog, the closed session's details and the printed summary all
// show: the opening float, the sales (for information), each flow of cash in
// and out of the drawer, the expected balance and, once counted, the count,
// the discrepancy and the notes. One list, so the three never disagree.
// Plain values; any thread.
#pragma once

#include "app/features/pos/services/cash_session_service.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct CashSessionRow {
    // How a row reads: an amount for information, one that adds to the drawer
    // ("+"), one that takes from it ("-"), the balance lines, or the gap
    // between the count and the expected balance (its own sign).
    enum class Tone { plain, added, taken, balance, gap };

    QString label;
    QString value;
    Tone tone = Tone::plain;

    bool operator==(const CashSessionRow&) const = default;
};

// What the cashier counted at closing, with their notes.
struct CashSessionCount {
    double counted = 0.0;
    QString notes;  // trimmed; empty for none
};

class CashSessionRows {
public:
    // Opening balance, Total sales, Orders, Returns (when any), Cash sales,
    // Cash paid on earlier orders (when any), Cash In, Cash Out, Cash
    // refunds, Expected closing balance; with a count also Actual closing
    // balance and Discrepancy. Notes are not a row (see `notesOf`).
    [[nodiscard]] static std::vector<CashSessionRow> of(const CashSessionSummary& summary, bool arabic,
                                                        const std::optional<CashSessionCount>& count = std::nullopt);
    // The word of a row in the language asked for ("Cash refunds").
    [[nodiscard]] static QString text(bool arabic, const char* english, const char* arabicText);
};

}  // namespace orvo
