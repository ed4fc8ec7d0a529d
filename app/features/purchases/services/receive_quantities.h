// The figures of the receive dialog over one purchase order: per line the
// ordered and already received quantities and what is entered now, the
// summary, each line's state and bar, the checks made on saving and the new
// lines to write. Pure values, usable on any thread.
#pragma once

#include "app/models/invoice.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

enum class ReceiveLineState { none, partial, complete };

class ReceiveQuantities {
public:
    explicit ReceiveQuantities(std::vector<InvoiceLine> lines);

    [[nodiscard]] int lineCount() const { return int(lines_.size()); }
    [[nodiscard]] const InvoiceLine& line(int i) const { return lines_[std::size_t(i)]; }
    // Ordered less received so far; negative when more was received than ordered.
    [[nodiscard]] qint64 remaining(int i) const;
    // The line was received in full before: no field.
    [[nodiscard]] bool receivedBefore(int i) const;

    // The field's text: a blank or unreadable one counts 0.
    void setText(int i, const QString& text) { texts_[std::size_t(i)] = text; }
    [[nodiscard]] const QString& text(int i) const { return texts_[std::size_t(i)]; }
    [[nodiscard]] qint64 entered(int i) const;
    [[nodiscard]] qint64 newTotal(int i) const { return line(i).receivedQuantity + entered(i); }
    [[nodiscard]] ReceiveLineState state(int i) const;
    // New total over ordered, within 0..1 (0 when nothing was ordered).
    [[nodiscard]] double progress(int i) const;
    // The text a typed field turns into: digits only, at most the remaining quantity.
    [[nodiscard]] QString clampTyped(int i, const QString& typed) const;
    // One step of +1 or -1, held within 0..remaining.
    [[nodiscard]] QString stepped(int i, int step) const;
    [[nodiscard]] bool canStepDown(int i) const { return entered(i) >= 1; }
    [[nodiscard]] bool canStepUp(int i) const { return entered(i) < remaining(i); }

    [[nodiscard]] qint64 totalOrdered() const;
    [[nodiscard]] qint64 totalReceivedBefore() const;
    [[nodiscard]] qint64 totalToReceive() const;

    // The first error, in the dialog's words; none when the entries may be saved.
    [[nodiscard]] std::optional<QString> validate() const;
    // Every line, its received quantity raised by what was entered.
    [[nodiscard]] std::vector<InvoiceLine> newLines() const;

    static constexpr char kNothingEntered[] = "Enter at least one line with quantity to receive";

private:
    std::vector<InvoiceLine> lines_;
    std::vector<QString> texts_;
};

}  // namespace orvo
