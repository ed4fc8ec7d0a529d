// The delivery label of a delivery order: one page at one of five sizes,
// the same layout at every size, its text sizes and gaps grown when there is
// little content and shrunk when there is much. Content still taller than the
// page is scaled down as a whole, so nothing is drawn past the page. Amounts
// are in the document's own currency. Pure painting: any thread.
#pragma once

#include "app/models/invoice.h"
#include "app/services/printing/print_delivery_details.h"

#include <QByteArray>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvo {

class DocumentPainter;

// One row of the size table: millimetres for the page, points for the rest.
struct LabelSizeConfig {
    double width = 70;
    double height = 80;
    double margin = 2;
    double headerFontSize = 10;
    double titleFontSize = 9;
    double bodyFontSize = 8;
    double smallFontSize = 7;
    double barcodeWidth = 130;
    double barcodeHeight = 26;
    double logoHeight = 14;
    double sectionSpacing = 2;
    double itemSpacing = 1;

    bool operator==(const LabelSizeConfig&) const = default;
};

struct DeliveryLabelRequest : PrintDeliveryDetails {
    QString labelSize = QStringLiteral("70x80");
    std::optional<QString> phoneNumber;
};

class DeliveryLabelLayout {
public:
    static constexpr char kDefaultSize[] = "70x80";

    // The size table in the order the size dialog lists it.
    [[nodiscard]] static const std::vector<std::pair<QString, LabelSizeConfig>>& labelSizeConfigs();
    // The row of `key`; the "70x80" row for a key the table lacks.
    [[nodiscard]] static LabelSizeConfig sizeRow(const QString& key);
    [[nodiscard]] static int contentScore(const DeliveryLabelRequest& request);
    [[nodiscard]] static double densityMultiplier(int score);
    // The row with its text sizes and gaps (and, when growing, barcode and logo) scaled by density.
    [[nodiscard]] static LabelSizeConfig calculateDynamicSizeConfig(const DeliveryLabelRequest& request,
                                                                    const LabelSizeConfig& row);
    // Page size in points and its margins ("A4" is the A4 format).
    [[nodiscard]] static QSizeF pageSize(const QString& key);
    [[nodiscard]] static QMarginsF margins(const QString& key);
    // The notes as printed: one line, white space collapsed, cut to 77 characters and "..." past 80.
    [[nodiscard]] static QString compactNotes(const QString& notes);
    // "1 bag", "2 bags".
    [[nodiscard]] static QString bagText(qint64 bags);
    // The attention chips' texts: pieces split at ", ", in capitals.
    [[nodiscard]] static QStringList attentionChips(const QString& attentions);

    // The factor the content is drawn at: 1 when it fits the page, less when it would not.
    [[nodiscard]] static double contentScale(const DeliveryLabelRequest& request);
    static void paint(DocumentPainter& doc, const DeliveryLabelRequest& request);
    [[nodiscard]] static QByteArray render(const DeliveryLabelRequest& request);
};

}  // namespace orvo
