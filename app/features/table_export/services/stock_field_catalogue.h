// The 25 columns the stock export with column choice offers, in their fixed
// order, with the groups the picker shows them in. "id" and "name" are
// required.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvo {

struct FieldInfo {
    QString key;
    QString label;
    QString description;  // empty, or a note shown under the label
};

struct FieldGroup {
    QString title;
    std::vector<FieldInfo> fields;
};

class StockFieldCatalogue {
public:
    // Every key in column order.
    [[nodiscard]] static const QStringList& keys();
    [[nodiscard]] static QString label(const QString& key);
    // The picker's groups, in its order.
    [[nodiscard]] static const std::vector<FieldGroup>& groups();
    [[nodiscard]] static QSet<QString> requiredKeys();
};

}  // namespace orvo
