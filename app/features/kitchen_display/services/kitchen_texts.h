// The English and Arabic texts of the kitchen display board, picked by the
// active localisation. UI thread.
#pragma once

#include <QColor>
#include <QString>

namespace orvo::kitchen_text {

[[nodiscard]] bool arabic();
[[nodiscard]] QString pick(const char* en, const char* ar);

[[nodiscard]] QString title();
[[nodiscard]] QString selectMultiple();
[[nodiscard]] QString exitSelection();
[[nodiscard]] QString selectAll();
[[nodiscard]] QString deselectAll();
[[nodiscard]] QString filter();
[[nodiscard]] QString noOrders();
[[nodiscard]] QString table();
// The badge: the vocabulary's word, any other stored text unchanged.
[[nodiscard]] QString badge(const QString& status);
[[nodiscard]] QColor statusColor(const QString& status);
[[nodiscard]] QString actionPreparing();
[[nodiscard]] QString actionReady();
[[nodiscard]] QString actionComplete();
[[nodiscard]] QString statusHeading();
[[nodiscard]] QString filterOption(const QString& value);
[[nodiscard]] QString sortBy();
[[nodiscard]] QString refresh();
[[nodiscard]] QString ascending();
[[nodiscard]] QString descending();
[[nodiscard]] QString oldestFirst();
[[nodiscard]] QString newestFirst();
[[nodiscard]] QString noUser();
[[nodiscard]] QString cannotOpen();
[[nodiscard]] QString writeFailed();

}  // namespace orvo::kitchen_text
