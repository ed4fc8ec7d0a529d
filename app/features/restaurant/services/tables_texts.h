// The English and Arabic texts of the tables screen, picked by the active
// localisation. UI thread.
#pragma once

#include <QString>

namespace orvo::tables_text {

[[nodiscard]] bool arabic();
// `en` or `ar` after the active localisation.
[[nodiscard]] QString pick(const char* en, const char* ar);

[[nodiscard]] QString statusLabel(const QString& effectiveStatus);
[[nodiscard]] QString error();
[[nodiscard]] QString orderNotFound();
[[nodiscard]] QString mergeSoon();
[[nodiscard]] QString noTransferTarget();
[[nodiscard]] QString transferredTo(const QString& name);
// An order may not go onto a table that holds another open order.
[[nodiscard]] QString tableHoldsOrder(const QString& name, qint64 invoiceId);
// The order's lines a later edit replaced when two devices' edits met.
[[nodiscard]] QString replacedLines(const QString& lines);
[[nodiscard]] QString paymentAdded(const QString& amount, qint64 invoiceId);
[[nodiscard]] QString floorAdded(const QString& name);
[[nodiscard]] QString sectionAdded(const QString& name);
[[nodiscard]] QString tableAdded(const QString& name);
[[nodiscard]] QString tableUpdated(const QString& name);
[[nodiscard]] QString positionOutOfPlan();

}  // namespace orvo::tables_text
