/*
 * Splits stored phone texts with a constant table of dialling codes and matches searches against
 * them. parsePhoneNumber tidies the text, then takes the code from what stands before the first
 * space or, without a space, from the longest table code the text starts with. The country found
 * that way gives the flag, and formatPhoneWithFlag joins the parts for display.
 * phoneNumberContains works without the table, on digits and "+" alone.
 */
#include "app/utils/phone_number_utils.h"

#include "app/utils/search_text.h"

#include <array>

namespace orvo {

namespace {

// The size must match the number of entries. A size too large would leave an entry with an empty
// code, which longestCodePrefix would accept as the start of any text that no real code fits.
constexpr std::array<DialCode, 204> kDialCodes{{
    {"+1", "US"}, {"+7", "RU"}, {"+20", "EG"}, {"+27", "ZA"}, {"+30", "GR"}, {"+31", "NL"}, {"+32", "BE"},
    {"+33", "FR"}, {"+34", "ES"}, {"+36", "HU"}, {"+39", "IT"}, {"+40", "RO"}, {"+41", "CH"}, {"+43", "AT"},
    {"+44", "GB"}, {"+45", "DK"}, {"+46", "SE"}, {"+47", "NO"}, {"+48", "PL"}, {"+49", "DE"}, {"+51", "PE"},
    {"+52", "MX"}, {"+53", "CU"}, {"+54", "AR"}, {"+55", "BR"}, {"+56", "CL"}, {"+57", "CO"}, {"+58", "VE"},
    {"+60", "MY"}, {"+61", "AU"}, {"+62", "ID"}, {"+63", "PH"}, {"+64", "NZ"}, {"+65", "SG"}, {"+66", "TH"},
    {"+81", "JP"}, {"+82", "KR"}, {"+84", "VN"}, {"+86", "CN"}, {"+90", "TR"}, {"+91", "IN"}, {"+92", "PK"},
    {"+93", "AF"}, {"+94", "LK"}, {"+95", "MM"}, {"+98", "IR"}, {"+212", "MA"}, {"+213", "DZ"},
    {"+216", "TN"}, {"+218", "LY"}, {"+220", "GM"}, {"+221", "SN"}, {"+223", "ML"}, {"+224", "GN"},
    {"+225", "CI"}, {"+226", "BF"}, {"+227", "NE"}, {"+228", "TG"}, {"+229", "BJ"}, {"+230", "MU"},
    {"+231", "LR"}, {"+232", "SL"}, {"+233", "GH"}, {"+234", "NG"}, {"+235", "TD"}, {"+236", "CF"},
    {"+237", "CM"}, {"+238", "CV"}, {"+239", "ST"}, {"+240", "GQ"}, {"+241", "GA"}, {"+242", "CG"},
    {"+243", "CD"}, {"+244", "AO"}, {"+245", "GW"}, {"+246", "IO"}, {"+247", "AC"}, {"+248", "SC"},
    {"+249", "SD"}, {"+250", "RW"}, {"+251", "ET"}, {"+252", "SO"}, {"+253", "DJ"}, {"+254", "KE"},
    {"+255", "TZ"}, {"+256", "UG"}, {"+257", "BI"}, {"+258", "MZ"}, {"+260", "ZM"}, {"+261", "MG"},
    {"+262", "RE"}, {"+263", "ZW"}, {"+264", "NA"}, {"+265", "MW"}, {"+266", "LS"}, {"+267", "BW"},
    {"+268", "SZ"}, {"+269", "KM"}, {"+290", "SH"}, {"+291", "ER"}, {"+297", "AW"}, {"+298", "FO"},
    {"+299", "GL"}, {"+350", "GI"}, {"+351", "PT"}, {"+352", "LU"}, {"+353", "IE"}, {"+354", "IS"},
    {"+355", "AL"}, {"+356", "MT"}, {"+357", "CY"}, {"+358", "FI"}, {"+359", "BG"}, {"+370", "LT"},
    {"+371", "LV"}, {"+372", "EE"}, {"+373", "MD"}, {"+374", "AM"}, {"+375", "BY"}, {"+376", "AD"},
    {"+377", "MC"}, {"+378", "SM"}, {"+380", "UA"}, {"+381", "RS"}, {"+382", "ME"}, {"+383", "XK"},
    {"+385", "HR"}, {"+386", "SI"}, {"+387", "BA"}, {"+389", "MK"}, {"+420", "CZ"}, {"+421", "SK"},
    {"+423", "LI"}, {"+500", "FK"}, {"+501", "BZ"}, {"+502", "GT"}, {"+503", "SV"}, {"+504", "HN"},
    {"+505", "NI"}, {"+506", "CR"}, {"+507", "PA"}, {"+508", "PM"}, {"+509", "HT"}, {"+590", "GP"},
    {"+591", "BO"}, {"+592", "GY"}, {"+593", "EC"}, {"+594", "GF"}, {"+595", "PY"}, {"+596", "MQ"},
    {"+597", "SR"}, {"+598", "UY"}, {"+599", "CW"}, {"+670", "TL"}, {"+672", "NF"}, {"+673", "BN"},
    {"+674", "NR"}, {"+675", "PG"}, {"+676", "TO"}, {"+677", "SB"}, {"+678", "VU"}, {"+679", "FJ"},
    {"+680", "PW"}, {"+681", "WF"}, {"+682", "CK"}, {"+683", "NU"}, {"+685", "WS"}, {"+686", "KI"},
    {"+687", "NC"}, {"+688", "TV"}, {"+689", "PF"}, {"+690", "TK"}, {"+691", "FM"}, {"+692", "MH"},
    {"+850", "KP"}, {"+852", "HK"}, {"+853", "MO"}, {"+855", "KH"}, {"+856", "LA"}, {"+880", "BD"},
    {"+886", "TW"}, {"+960", "MV"}, {"+961", "LB"}, {"+962", "JO"}, {"+963", "SY"}, {"+964", "IQ"},
    {"+965", "KW"}, {"+966", "SA"}, {"+967", "YE"}, {"+968", "OM"}, {"+970", "PS"}, {"+971", "AE"},
    {"+972", "IL"}, {"+973", "BH"}, {"+974", "QA"}, {"+975", "BT"}, {"+976", "MN"}, {"+977", "NP"},
    {"+992", "TJ"}, {"+993", "TM"}, {"+994", "AZ"}, {"+995", "GE"}, {"+996", "KG"}, {"+998", "UZ"},
}};

// Regional indicator symbol A (U+1F1E6) minus 'A'.
constexpr char32_t kRegionalIndicatorOffset = 0x1F1A5;

QString toQString(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The longest table code the text starts with (codes are prefix-free, but the
// rule does not rely on it).
const DialCode* longestCodePrefix(const QString& text)
{
    const DialCode* best = nullptr;
    for (const DialCode& entry : kDialCodes) {
        // Only a strictly longer code can replace the best one, so the result does not depend on
        // the table's order.
        if (best && entry.code.size() <= best->code.size()) continue;
        if (text.startsWith(toQString(entry.code))) best = &entry;
    }
    return best;
}

// The digits and "+" of a number, Arabic-Indic digits as ASCII; nullopt when
// the text holds anything a written number does not.
std::optional<QString> dialableForm(const QString& text)
{
    // "+961 (70) 12-3" becomes "+96170123", while one letter anywhere makes the whole text no
    // number. A "+" is kept wherever it stands, and blank text gives an empty result rather than
    // none.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (const QChar digit = latinDigit(c); !digit.isNull()) out.append(digit);
        else if (u == u'+') out.append(c);
        else if (!(c.isSpace() || u == u'-' || u == u'.' || u == u'(' || u == u')')) return std::nullopt;
    }
    return out;
}

}  // namespace

bool phoneNumberContains(const QString& stored, const QString& search)
{
    // Plain text is tried first, so a search with letters can still match and an empty search
    // finds every number.
    if (stored.contains(search)) return true;
    const auto wanted = dialableForm(search);
    // A search such as "-" has no digits left, and an empty text would be found in every stored
    // number.
    if (!wanted || wanted->isEmpty()) return false;
    // The stored side is not put through dialableForm, which would reject it for a single letter:
    // "70 123 ext 4" is searched as "701234".
    QString have;
    for (const QChar c : stored) {
        if (const QChar digit = latinDigit(c); !digit.isNull()) have.append(digit);
        else if (c == u'+') have.append(c);
    }
    return have.contains(*wanted);
}

std::span<const DialCode> dialCodeTable()
{
    // The span points into the static table, so it stays valid for the whole run.
    return kDialCodes;
}

std::optional<QString> dialCodeToIsoCode(const QString& dialCode)
{
    // The whole code has to match: "+9611" gives none here, although longestCodePrefix finds
    // "+961" in it.
    for (const DialCode& entry : kDialCodes)
        if (dialCode == toQString(entry.code)) return toQString(entry.isoCode);
    return std::nullopt;
}

QString isoCodeToFlag(const QString& isoCode)
{
    if (isoCode.size() != 2) return {};
    char32_t symbols[2];
    for (int i = 0; i < 2; ++i) {
        char16_t c = isoCode.at(i).unicode();
        // Lower case is raised before the range check, so "lb" and "LB" give the same flag.
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (c < u'A' || c > u'Z') return {};
        // 'L' (0x4C) becomes U+1F1F1. These symbols lie beyond 16 bits, so they are collected as
        // UCS-4 and the returned text holds four UTF-16 units.
        symbols[i] = c + kRegionalIndicatorOffset;
    }
    return QString::fromUcs4(symbols, 2);
}

ParsedPhoneNumber parsePhoneNumber(const std::optional<QString>& text)
{
    if (!text) return {};
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return {};
    // Only the first doubled plus is reduced, and this must precede the check for a leading "+":
    // "++96170123456" goes on as "+96170123456".
    if (const qsizetype doublePlus = trimmed.indexOf(QLatin1String("++")); doublePlus >= 0)
        trimmed.replace(doublePlus, 2, QStringLiteral("+"));

    // The number keeps its inner spaces here: "70 123 456" comes back as typed, apart from the
    // trimmed ends.
    if (!trimmed.startsWith(QLatin1Char('+'))) return {std::nullopt, std::nullopt, trimmed, std::nullopt};

    if (const qsizetype space = trimmed.indexOf(QLatin1Char(' ')); space >= 0) {
        // Whatever stands before the first space is the dialling code, known or not.
        const QString dialCode = trimmed.left(space);
        // "+961 70 123 456" gives "+961" and "70123456"; other separators, such as hyphens, stay
        // in the number.
        const QString number = trimmed.mid(space + 1).remove(QLatin1Char(' '));
        const std::optional<QString> iso = dialCodeToIsoCode(dialCode);
        // A code the table lacks is still kept as the dialling code, only without country and
        // flag.
        return {dialCode, iso, number, iso ? std::optional<QString>(isoCodeToFlag(*iso)) : std::nullopt};
    }
    // With no space to mark the end of the code, the table decides: "+96170123456" splits into
    // "+961" and "70123456".
    if (const DialCode* match = longestCodePrefix(trimmed)) {
        const QString iso = toQString(match->isoCode);
        return {toQString(match->code), iso, trimmed.mid(static_cast<qsizetype>(match->code.size())),
                isoCodeToFlag(iso)};
    }
    // No table code fits, so the text stays whole as the number, its "+" included, and is
    // displayed that way.
    return {std::nullopt, std::nullopt, trimmed, std::nullopt};
}

QString formatPhoneWithFlag(const std::optional<QString>& text)
{
    return parsePhoneNumber(text).formattedWithFlag();
}

}  // namespace orvo
