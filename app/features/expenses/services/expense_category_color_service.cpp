/*
 * Looks a category name up in a JSON map kept in the preferences and, when the name is new, draws
 * a palette colour at random and writes the whole map back. The map is parsed again on each lookup
 * and nothing is cached here, so the stored text is the sole state. storedColors decides what
 * counts as a usable map, and getColorForCategory builds on whatever it returns.
 */
#include "app/features/expenses/services/expense_category_color_service.h"

#include "app/core/preferences.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvo {

QHash<QString, QRgb> ExpenseCategoryColorService::storedColors()
{
    QHash<QString, QRgb> map;
    const std::optional<QString> text = Preferences::getString(QString::fromLatin1(kPreferenceKey));
    if (!text) return map;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isObject()) return map;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const double value = it.value().toDouble(std::nan(""));
        // One value that is not a whole number from 0 to 4294967295 empties the entire result, not
        // just its own entry. The range is tested before the cast below, because converting an
        // out-of-range double to quint32 is undefined.
        if (!it.value().isDouble() || value != std::floor(value) || value < 0 || value > 4294967295.0) return {};
        map.insert(it.key(), QRgb(quint32(value)));
    }
    return map;
}

QRgb ExpenseCategoryColorService::getColorForCategory(const QString& category)
{
    QHash<QString, QRgb> map = storedColors();
    if (const auto found = map.constFind(category); found != map.constEnd()) return *found;
    std::vector<QRgb> candidates;
    for (QRgb color : kColorPalette)
        if (std::find(map.cbegin(), map.cend(), color) == map.cend()) candidates.push_back(color);
    if (candidates.empty()) candidates.assign(kColorPalette.begin(), kColorPalette.end());
    const QRgb chosen = candidates[QRandomGenerator::global()->bounded(quint32(candidates.size()))];
    map.insert(category, chosen);
    QJsonObject object;
    // Widened as an unsigned value, 0xFFE57373 is written as 4293227379, which passes the range
    // test when it is read again.
    for (auto it = map.cbegin(); it != map.cend(); ++it) object.insert(it.key(), qint64(it.value()));
    Preferences::setString(QString::fromLatin1(kPreferenceKey),
                           QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    return chosen;
}

}  // namespace orvo
