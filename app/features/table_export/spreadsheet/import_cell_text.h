// How the import reads the texts of a cell into a product's or contact's
// values. Cells stay texts until here, so nothing a CSV reader guessed about
// numbers can change a phone number or a barcode. Pure functions, any thread.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

class ImportCellText {
public:
    // A barcode of digits only and shorter than 12 is padded on the left with
    // "0" to 12; any other text is kept as it is.
    [[nodiscard]] static QString fixBarcodeValue(const QString& text);

    // An amount as people write it: "1,250.50", "$12", "-5", "12 USD". Commas
    // group thousands and "." separates decimals; currency signs, letters and
    // blanks are dropped and a minus before the digits keeps the sign. The
    // empty text and a text without digits read 0. Nothing when the text is
    // no amount: a comma that does not group thousands ("12,5"), two points.
    [[nodiscard]] static std::optional<double> parseAmount(const QString& text);

    // A stock count: a whole number, optionally signed, with thousands commas
    // or a zero fraction ("7.0" is 7). The empty text reads 0; nothing for a
    // text that is no whole number.
    [[nodiscard]] static std::optional<qint64> parseWholeNumber(const QString& text);

    // The CSV export puts an apostrophe before a text starting with =, +, -,
    // @, tab or CR (after any apostrophes of its own); this removes exactly
    // that apostrophe.
    [[nodiscard]] static QString withoutFormulaGuard(const QString& text);
};

}  // namespace orvo
