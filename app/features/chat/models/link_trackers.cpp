/*
 * Finds links in free text with one regular expression, drops the query parameters whose names are
 * on a fixed list, and puts each rewritten link back where it stood. The text pass hands each
 * distinct link to the single-link check, which decodes the query into ordered pairs, filters them
 * and encodes the rest again. A link with nothing to remove leaves by an early return and keeps
 * its exact spelling. The only shared state is the expression and the name set, both built on
 * first use and only read afterwards.
 */
#include "app/features/chat/models/link_trackers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <utility>
#include <vector>

namespace orvo {

namespace {

constexpr const char* kTopLevelNames[] = {
    "com",    "org",     "net",     "edu",    "gov",     "io",     "co",      "uk",       "us",
    "app",    "dev",     "info",    "biz",    "me",      "tv",     "cc",      "ai",       "tech",
    "site",   "online",  "store",   "shop",   "blog",    "news",   "media",   "digital",  "cloud",
    "space",  "world",   "design",  "art",    "video",   "music",  "games",   "play",     "health",
    "finance", "education", "science", "software", "code", "web", "social", "chat", "link"};

// Whole names, matched without regard to case; a name that merely starts like one of these is
// kept.
constexpr const char* kTrackingNames[] = {
    // campaign tags
    "utm_source", "utm_medium", "utm_campaign", "utm_term", "utm_content", "utm_id", "utm_cid",
    // social networks
    "fbclid", "fb_action_ids", "fb_action_types", "fb_ref", "fb_source", "li_fat_id", "twclid", "tw_source",
    "tw_campaign", "rdt_cid", "tt_medium", "tt_content", "tt_campaign", "igshid", "igsh", "epik", "sc_campaign",
    "sc_channel", "sc_content", "sc_medium", "sc_outcome", "sc_geo", "sc_country",
    // advertising click identifiers
    "gclid", "gclsrc", "dclid", "gbraid", "wbraid", "s_kwcid", "msclkid", "ysm_rid", "yclid", "zanpid", "zanpx",
    "irclickid", "irpid",
    // share and search markers
    "sr_share", "srsltid", "trk", "trkInfo", "trkCampaign", "si", "spm", "ref", "ref_src", "ref_url", "source",
    // mailing and marketing tools
    "mc_cid", "mc_eid", "mc_track", "_hsqt", "hsctatracking", "hsa_acc", "hsa_cam", "hsa_ad", "hsa_src", "hsa_ver",
    "_hsenc", "_hsmi", "ss_email_id", "ss_campaign_id", "_openstat", "pk_campaign", "pk_kwd", "pk_content", "_ga",
    "_gl", "oly_anon_id", "oly_enc_id", "mkt_tok", "vero_id"};

const QRegularExpression& urlInText()
{
    static const QRegularExpression finder = [] {
        QStringList names;
        for (const char* name : kTopLevelNames) names << QLatin1String(name);
        // The first two forms run to the next whitespace. The bare form takes a path or query only
        // after a slash, and matches one label before the ending: in "sub.example.com/x" the match
        // starts at "example", and the text before it is copied as it is.
        const QString pattern = QStringLiteral("https?://\\S+|www\\.\\S+|[a-z0-9][a-z0-9-]*[a-z0-9]\\.(?:%1)(?:/\\S*)?")
                                    .arg(names.join(QLatin1Char('|')));
        return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
    }();
    return finder;
}

const QSet<QString>& trackingNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> lower;
        // Stored in lower case because the lookup lowers its argument too; "trkInfo" would
        // otherwise never match.
        for (const char* name : kTrackingNames) lower.insert(QString::fromLatin1(name).toLower());
        return lower;
    }();
    return names;
}

// Form data: "+" is a space, then percent escapes as UTF-8.
QString decodeFormComponent(QStringView part)
{
    QByteArray bytes = part.toUtf8();
    // Must come before the percent decoding: "a%2Bb+c" gives "a+b c", while the other order would
    // turn the escaped plus into a space as well.
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

QString encodeFormComponent(const QString& value)
{
    // Spaces are left raw here so the next step can write them as "+". A real plus is already
    // "%2B" by then, so the two can't be confused.
    QByteArray encoded = QUrl::toPercentEncoding(value, QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

using Parameters = std::vector<std::pair<QString, QString>>;

// Every parameter in its order, repeated names included: a repeated one
// keeps each of its values so the link still asks for the same thing.
Parameters readQuery(QStringView query)
{
    Parameters parameters;
    for (QStringView element : query.split(QLatin1Char('&'))) {
        const qsizetype eq = element.indexOf(QLatin1Char('='));
        QString name = decodeFormComponent(eq < 0 ? element : element.left(eq));
        // Drops what has no name, such as the gap in "a=1&&b=2" or the element "=5".
        if (name.isEmpty()) continue;
        parameters.emplace_back(std::move(name), eq < 0 ? QString() : decodeFormComponent(element.mid(eq + 1)));
    }
    return parameters;
}

QString writeQuery(const Parameters& parameters)
{
    QStringList pairs;
    // An empty value is written as the bare name, so "a=" and "a" both come out as "a".
    for (const auto& [name, value] : parameters)
        pairs << (value.isEmpty() ? encodeFormComponent(name)
                                  : encodeFormComponent(name) + QLatin1Char('=') + encodeFormComponent(value));
    return pairs.join(QLatin1Char('&'));
}

}  // namespace

bool LinkTrackers::isTrackingParameter(const QString& name)
{
    return trackingNames().contains(name.toLower());
}

QStringList LinkTrackers::extractUrlsFromText(const QString& text)
{
    QStringList links;
    if (text.isEmpty()) return links;
    QRegularExpressionMatchIterator it = urlInText().globalMatch(text);
    while (it.hasNext()) links << it.next().captured(0);
    return links;
}

TrackerCheckResult LinkTrackers::checkAndStripTrackers(const QString& candidate)
{
    // Holds the candidate before trimming and before a scheme is added, so a link without trackers
    // returns untouched.
    const TrackerCheckResult unchanged{candidate, false};
    QString link = candidate.trimmed();
    if (!link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        link.prepend(QLatin1String("https://"));
    if (!QUrl(link, QUrl::StrictMode).isValid()) return unchanged;
    // The written form around the query stays exactly as typed.
    const qsizetype hash = link.indexOf(QLatin1Char('#'));
    const qsizetype mark = link.indexOf(QLatin1Char('?'));
    // A "?" after the "#" belongs to the fragment and starts no query.
    if (mark < 0 || (hash >= 0 && hash < mark)) return unchanged;
    const qsizetype queryEnd = hash < 0 ? link.size() : hash;
    const Parameters parameters = readQuery(QStringView(link).mid(mark + 1, queryEnd - mark - 1));
    if (parameters.empty()) return unchanged;
    Parameters kept;
    for (const auto& parameter : parameters) {
        if (!isTrackingParameter(parameter.first)) kept.push_back(parameter);
    }
    // Equal sizes mean nothing was filtered out; returning here spares the query a needless new
    // encoding.
    if (kept.size() == parameters.size()) return unchanged;
    return {link.left(mark + 1) + writeQuery(kept) + link.mid(queryEnd), true};
}

QString LinkTrackers::processTextLinksForTrackers(const QString& text)
{
    if (text.isEmpty()) return text;
    // Each link is replaced where it was found, never as a substring of a
    // longer one ("a.com/?si=1" inside "www.a.com/?si=1").
    QHash<QString, TrackerCheckResult> checked;
    QString result;
    qsizetype from = 0;
    bool changed = false;
    QRegularExpressionMatchIterator it = urlInText().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString link = match.captured(0);
        auto found = checked.constFind(link);
        // Caches the result by the link's text, so a link repeated in the message is parsed once.
        if (found == checked.constEnd()) found = checked.insert(link, checkAndStripTrackers(link));
        // Leaves "from" where it was, so an unchanged link is copied along with the plain text
        // around it by the next append.
        if (!found->hadTrackers) continue;
        result += QStringView(text).mid(from, match.capturedStart(0) - from);
        result += found->url;
        from = match.capturedEnd(0);
        changed = true;
    }
    if (!changed) return text;
    result += QStringView(text).mid(from);
    return result;
}

}  // namespace orvo
