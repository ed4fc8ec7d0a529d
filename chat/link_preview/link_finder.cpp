/*
 * One case-insensitive pattern finds the first link of a text, and normalize() turns that raw
 * match into a single settled form; normalizedLinkIn() chains the two. An empty string stands for
 * "no link" at each step.
 */
#include "chat/link_preview/link_finder.h"

#include <QRegularExpression>

namespace orvo::chat {

namespace {

const QRegularExpression& linkPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(https?://[^\s<>"]+|(?:www\.)?[a-z0-9-]+\.[a-z]{2,}(?:/[^\s<>"]*)?)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool hasWebScheme(const QString& link)
{
    return link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

}  // namespace

QString LinkFinder::firstUrlIn(const QString& text)
{
    const QRegularExpressionMatch match = linkPattern().match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

QString LinkFinder::normalize(const QString& link)
{
    QString url = link.trimmed();
    while (!url.isEmpty()
           && (url.endsWith(QLatin1Char('.')) || url.endsWith(QLatin1Char(',')) || url.endsWith(QLatin1Char(')'))))
        url.chop(1);
    if (url.isEmpty())
        return {};
    return hasWebScheme(url) ? url : QStringLiteral("https://") + url;
}

QString LinkFinder::normalizedLinkIn(const QString& text)
{
    const QString found = firstUrlIn(text);
    return found.isEmpty() ? QString() : normalize(found);
}

}  // namespace orvo::chat
