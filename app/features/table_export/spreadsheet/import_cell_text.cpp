/*
 * Cell texts become barcodes, amounts and counts here, and an empty optional tells the caller that
 * a text is no such value. parseAmount tries the strict forms first and falls back to a tolerant
 * scan that drops foreign characters. parseWholeNumber accepts only a full match of its pattern.
 * No method keeps state between calls.
 */
#include "app/features/table_export/spreadsheet/import_cell_text.h"

#include <QRegularExpression>

#include <cmath>

namespace orvo {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// "1,250" and "250" group thousands; "12,5", ",5" and "1,2345" do not.
bool groupsThousands(const QString& whole)
{
    if (!whole.contains(u',')) return true;
    const QStringList groups = whole.split(u',');
    // The first group has one to three digits and each later one exactly three, so ",500" and
    // "1250,000" are refused.
    if (groups.front().isEmpty() || groups.front().size() > 3) return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3) return false;
    return true;
}

// "1250.5", "-5": digits with at most one point and a leading minus, which
// most amounts are; read as they stand, without the copy below.
bool isPlainAmount(QStringView text)
{
    if (text.startsWith(u'-')) text = text.mid(1);
    bool digits = false;
    bool point = false;
    for (QChar c : text) {
        if (isAsciiDigit(c)) digits = true;
        else if (c == u'.' && !point) point = true;
        else return false;
    }
    return digits;
}

// "1.5e-7", "5.0000000000000002E-5": how the export writes a tiny or huge
// real and how a workbook stores one. Read below, the letter and the sign
// would be dropped and the digits run together (1.5e-7 as 1.57).
bool isExponentAmount(const QString& text)
{
    static const QRegularExpression exponent(QStringLiteral(R"(^\s*-?(\d+\.?\d*|\.\d+)[eE][+-]?\d+\s*$)"));
    return exponent.match(text).hasMatch();
}

}  // namespace

QString ImportCellText::fixBarcodeValue(const QString& text)
{
    // "12345" becomes "000000012345"; the padding applies only when every character is an ASCII
    // digit.
    if (text.isEmpty() || text.size() >= 12) return text;
    for (QChar c : text)
        if (!isAsciiDigit(c)) return text;
    return text.rightJustified(12, u'0');
}

std::optional<double> ImportCellText::parseAmount(const QString& text)
{
    if (isExponentAmount(text)) {
        bool ok = false;
        const double value = QStringView(text).toDouble(&ok);
        // A number too large for a double gives nothing here and must not reach the scan below,
        // which would misread its exponent.
        if (ok && std::isfinite(value)) return value;
        return std::nullopt;
    }
    if (isPlainAmount(text)) {
        bool ok = false;
        const double value = QStringView(text).toDouble(&ok);
        if (ok) return value;
    }
    QString kept;
    bool negative = false;
    bool digits = false;
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            kept += c;
            digits = true;
        } else if (c == u'.' || c == u',') {
            kept += c;
        } else if (c == u'-' && !digits) {
            // Counts only before the first digit, so "-$5" and "$-5" both read -5.
            negative = true;
        }
    }
    // Comes before the checks on points and commas, so a text such as "n/a" or "..." reads 0 and
    // is not refused.
    if (!digits) return 0.0;
    const qsizetype point = kept.indexOf(u'.');
    if (point >= 0 && kept.indexOf(u'.', point + 1) >= 0) return std::nullopt;
    QString whole = point < 0 ? kept : kept.left(point);
    const QString fraction = point < 0 ? QString() : kept.mid(point + 1);
    // A comma after the point is refused: "1.250,50" has the fraction "250,50" and gives nothing.
    if (fraction.contains(u',') || !groupsThousands(whole)) return std::nullopt;
    whole.remove(u',');
    bool ok = false;
    // Rebuilt with a digit before the point and no bare point at the end: ".5" is read as "0.5"
    // and "5." as "5".
    const double value = (whole.isEmpty() ? QStringLiteral("0") : whole)
                             .append(fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction)
                             .toDouble(&ok);
    if (!ok) return std::nullopt;
    return negative ? -value : value;
}

std::optional<qint64> ImportCellText::parseWholeNumber(const QString& text)
{
    // Group 1 is the sign and group 2 the digits; a fraction may hold zeros only, so "1,250.00"
    // reads 1250 and "7.5" does not match.
    static const QRegularExpression whole(QStringLiteral("^([+-]?)(\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.0*)?$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return 0;
    const QRegularExpressionMatch match = whole.match(trimmed);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 value = match.captured(2).remove(u',').toLongLong(&ok);
    // Digits that match the pattern can still be too many for 64 bits; they give nothing.
    if (!ok) return std::nullopt;
    return match.captured(1) == QLatin1String("-") ? -value : value;
}

QString ImportCellText::withoutFormulaGuard(const QString& text)
{
    if (text.size() < 2 || text.front() != u'\'') return text;
    qsizetype first = 1;
    while (first < text.size() && text.at(first) == u'\'') ++first;
    // A text of apostrophes alone was never guarded, so it stays whole. "''=1" becomes "'=1", and
    // "'abc" is kept.
    if (first == text.size()) return text;
    switch (text.at(first).unicode()) {
    case '=': case '+': case '-': case '@': case '\t': case '\r':
        return text.mid(1);
    default:
        return text;
    }
}

}  // namespace orvo
