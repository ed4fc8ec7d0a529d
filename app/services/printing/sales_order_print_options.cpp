/*
 * Turns the print options into one JSON text and back, and moves that text in and out of the
 * preferences. Two tables pair the boolean fields with their JSON keys, and both the writer and
 * the reader walk them, so one entry serves both directions. Writing appends the pairs in a fixed
 * order; reading starts from a default value and overwrites just the fields the object holds.
 * Parsing throws on bad input, and the load and save functions catch that and log it.
 */
#include "app/services/printing/sales_order_print_options.h"

#include "app/core/app_logger.h"
#include "app/core/preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <stdexcept>

namespace orvo {

namespace {

using BoolField = bool SalesOrderPrintOptions::*;

// The member pointer lets one loop reach the booleans of whichever options object it is given:
// `this->*b.field` reads one, `out.*named.field` writes one.
struct NamedBool {
    const char* key;
    BoolField field;
};

// The boolean fields with their JSON keys; the text and number fields sit between them in order.
constexpr NamedBool kLeadingBools[] = {
    {"showProductImages", &SalesOrderPrintOptions::showProductImages},
    {"showProductBarcodes", &SalesOrderPrintOptions::showProductBarcodes},
    {"showProductQRCodes", &SalesOrderPrintOptions::showProductQRCodes},
    {"showCustomerDetails", &SalesOrderPrintOptions::showCustomerDetails},
    {"showPaymentDetails", &SalesOrderPrintOptions::showPaymentDetails},
    {"showTaxBreakdown", &SalesOrderPrintOptions::showTaxBreakdown},
    {"showDiscountDetails", &SalesOrderPrintOptions::showDiscountDetails},
    {"showCompanyLogo", &SalesOrderPrintOptions::showCompanyLogo},
    {"showFooter", &SalesOrderPrintOptions::showFooter},
};

// A boolean left out of both tables is neither written nor read, so it would come back as its
// default after a reload.
constexpr NamedBool kDeliveryBools[] = {
    {"showAddress1", &SalesOrderPrintOptions::showAddress1},
    {"showAddress2", &SalesOrderPrintOptions::showAddress2},
    {"showPhoneNumber1", &SalesOrderPrintOptions::showPhoneNumber1},
    {"showPhoneNumber2", &SalesOrderPrintOptions::showPhoneNumber2},
    {"showOrderBarcode", &SalesOrderPrintOptions::showOrderBarcode},
    {"showTimeOrderTaken", &SalesOrderPrintOptions::showTimeOrderTaken},
    {"showTimeToReceive", &SalesOrderPrintOptions::showTimeToReceive},
    {"showCustomizationDetails", &SalesOrderPrintOptions::showCustomizationDetails},
    {"showDeliveryNotes", &SalesOrderPrintOptions::showDeliveryNotes},
    {"showAttentions", &SalesOrderPrintOptions::showAttentions},
    {"showNumberOfBags", &SalesOrderPrintOptions::showNumberOfBags},
};

[[noreturn]] void wrongType(const char* key, const char* expected)
{
    throw std::runtime_error(std::string("\"") + key + "\" is not " + expected);
}

// A missing key or a null returns early and leaves the value `out` already has, which is the
// default since fromJson passes a fresh object. A number such as 1 is refused, not taken as true.
void readBool(const QJsonObject& o, const NamedBool& named, SalesOrderPrintOptions& out)
{
    const QJsonValue v = o.value(QLatin1String(named.key));
    if (v.isUndefined() || v.isNull()) return;
    if (!v.isBool()) wrongType(named.key, "a boolean");
    out.*named.field = v.toBool();
}

// Writes "key": value pairs in the given order (QJsonObject would sort them).
class OrderedJson {
public:
    // `value` must already be JSON text, because it is appended as it stands; strings go through
    // jsonString first. The comma is written before each pair except the first, so finish has only
    // the braces to add.
    void add(const char* key, const QByteArray& value)
    {
        if (!text_.isEmpty()) text_ += ',';
        text_ += '"' + QByteArray(key) + "\":" + value;
    }
    [[nodiscard]] QString finish() const { return QString::fromUtf8('{' + text_ + '}'); }

private:
    QByteArray text_;
};

// Leaves the quoting and escaping to Qt: the string is written as an array of one element and the
// two brackets are cut off, so ["Tea"] becomes "Tea" with its quotes.
QByteArray jsonString(const QString& s)
{
    const QByteArray array = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// 17 significant digits bring a double back unchanged. A whole number gets ".0" added, so an image
// size of 60 is stored as 60.0, while 62.5 already has its point and stays as it is.
QByteArray jsonReal(double value)
{
    QByteArray text = QByteArray::number(value, 'g', 17);
    if (!text.contains('.') && !text.contains('e') && !text.contains('n') && !text.contains('i')) text += ".0";
    return text;
}

}  // namespace

bool SalesOrderPrintOptions::anyDeliverySwitch() const
{
    return showAddress1 || showAddress2 || showPhoneNumber1 || showPhoneNumber2 || showTimeOrderTaken ||
           showTimeToReceive || showCustomizationDetails || showDeliveryNotes || showAttentions || showNumberOfBags;
}

QString SalesOrderPrintOptions::toJson() const
{
    OrderedJson json;
    for (const NamedBool& b : kLeadingBools) json.add(b.key, this->*b.field ? "true" : "false");
    // An unset footer text is stored as null and comes back unset; an empty one is stored as ""
    // and comes back as an empty string, so the two stay distinct.
    json.add("customFooterText", customFooterText ? jsonString(*customFooterText) : QByteArray("null"));
    json.add("imageSize", jsonReal(imageSize));
    json.add("pageOrientation", jsonString(pageOrientation));
    for (const NamedBool& b : kDeliveryBools) json.add(b.key, this->*b.field ? "true" : "false");
    return json.finish();
}

SalesOrderPrintOptions SalesOrderPrintOptions::fromJson(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) throw std::runtime_error(error.errorString().toStdString());
    // An array such as [1] parses without an error, so the object check is needed besides the
    // parse check.
    if (!doc.isObject()) throw std::runtime_error("the stored options are not a JSON object");
    const QJsonObject o = doc.object();
    SalesOrderPrintOptions out;
    for (const NamedBool& b : kLeadingBools) readBool(o, b, out);
    for (const NamedBool& b : kDeliveryBools) readBool(o, b, out);
    const QJsonValue footer = o.value(QLatin1String("customFooterText"));
    if (footer.isString()) out.customFooterText = footer.toString();
    else if (!footer.isUndefined() && !footer.isNull()) wrongType("customFooterText", "a string");
    const QJsonValue size = o.value(QLatin1String("imageSize"));
    if (size.isDouble()) out.imageSize = size.toDouble();
    else if (!size.isUndefined() && !size.isNull()) wrongType("imageSize", "a number");
    const QJsonValue orientation = o.value(QLatin1String("pageOrientation"));
    if (orientation.isString()) out.pageOrientation = orientation.toString();
    else if (!orientation.isUndefined() && !orientation.isNull()) wrongType("pageOrientation", "a string");
    return out;
}

// Having nothing stored is no error and gives the defaults without a log line. One field of a
// wrong type makes fromJson throw, so the whole stored text is then passed over, not just that
// field.
SalesOrderPrintOptions SalesOrderPrintOptions::load()
{
    try {
        const std::optional<QString> stored = Preferences::getString(QLatin1String(kPreferenceKey));
        if (!stored) return {};
        return fromJson(*stored);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading print options: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

void SalesOrderPrintOptions::save(const SalesOrderPrintOptions& options)
{
    try {
        Preferences::setString(QLatin1String(kPreferenceKey), options.toJson());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error saving print options: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace orvo
