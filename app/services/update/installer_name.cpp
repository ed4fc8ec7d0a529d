/*
 * Turns text from the update site into installer names, versions and refusals, with no state kept
 * between calls. Names taken from a page are kept as listed, percent escapes included, so the
 * version and refusal code each decode them. The product word is compared only with lower-cased
 * text. Extraction does not vet a name; that is left to refusalReason.
 */
#include "app/services/update/installer_name.h"

#include <QRegularExpression>
#include <QUrl>

namespace orvo {

namespace {

const QString kProductWord = QStringLiteral("orvo");

// Path parts in either the name as listed or the name the server decodes.
std::optional<QString> pathPartIn(const QString& text)
{
    if (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char(':')))
        return QStringLiteral("it holds a path separator");
    if (text.contains(QStringLiteral(".."))) return QStringLiteral("it holds \"..\"");
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return QStringLiteral("it holds a control character");
    }
    return std::nullopt;
}

}  // namespace

QStringList InstallerName::extractMsiFilesFromHtml(const QString& html)
{
    return extractInstallerFilesFromHtml(html, QLatin1String(kMsi));
}

QStringList InstallerName::extractInstallerFilesFromHtml(const QString& html, const QString& extension)
{
    // The ending must stand right before the closing quote, so href="orvo.msi?x" is not found, and
    // escaping it keeps its dot from matching any character.
    const QRegularExpression href(QStringLiteral(R"re(href="([^"]*%1)")re").arg(QRegularExpression::escape(extension)),
                                  QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (auto it = href.globalMatch(html); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (name.toLower().contains(kProductWord)) names << name;
    }
    return names;
}

QString InstallerName::extractVersionFromFilename(const QString& name)
{
    // Decoding comes first because an escape can run into the version: "Orvo%201.4.2.msi" would
    // otherwise read as 201.4.2 instead of 1.4.2.
    QString text = QUrl::fromPercentEncoding(name.toUtf8()).toLower();
    text.remove(kProductWord);
    // Both endings are four characters long, which the fixed chop relies on.
    if (text.endsWith(QLatin1String(kMsi)) || text.endsWith(QLatin1String(kDeb))) text.chop(4);
    text.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    text = text.trimmed();

    static const QRegularExpression threeNumbers(QStringLiteral(R"((\d+\.\d+\.\d+))"));
    static const QRegularExpression numbers(QStringLiteral(R"((\d+(?:\.\d+)*))"));
    // Three numbers win wherever they stand: "orvo-7-1.4.2.msi" gives 1.4.2, not 7, while
    // "orvo-2.1.msi" falls through to 2.1.
    if (const auto match = threeNumbers.match(text); match.hasMatch()) return match.captured(1);
    if (const auto match = numbers.match(text); match.hasMatch()) return match.captured(1);
    return QStringLiteral("0.0.0");
}

std::optional<QString> InstallerName::refusalReason(const QString& name, const QString& extension)
{
    if (name.isEmpty()) return QStringLiteral("the name is empty");
    if (name.size() > kMaxLength) return QStringLiteral("the name is too long");
    if (auto reason = pathPartIn(name)) return reason;
    // The decoded form is checked again because "orvo%2Fa.msi" shows its slash only once decoded.
    const QString decoded = QUrl::fromPercentEncoding(name.toUtf8());
    if (auto reason = pathPartIn(decoded)) return reason;

    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9 ._%+()-]+$)"));
    if (!plain.match(name).hasMatch()) return QStringLiteral("it holds characters an installer name does not use");
    if (!decoded.toLower().contains(kProductWord)) return QStringLiteral("it does not name an orvo installer");
    if (!decoded.endsWith(extension, Qt::CaseInsensitive) || decoded.size() == extension.size())
        return QStringLiteral("it does not end in \"%1\"").arg(extension);
    if (decoded.startsWith(QLatin1Char('.')) || decoded.trimmed() != decoded)
        return QStringLiteral("it is not a plain file name");
    return std::nullopt;
}

}  // namespace orvo
