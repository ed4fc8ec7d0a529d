/*
 * Wanted names are turned into valid ones that differ from all names taken so far. take() cleans
 * the name for its kind, fits it to the length limit, then tries numbered suffixes until the
 * case-folded result is free. Each result is stored in taken_, so what a name becomes depends on
 * the order of the calls.
 */
#include "app/features/table_export/spreadsheet/export_names.h"

namespace orvo {

namespace {

constexpr qsizetype kSheetNameMax = 31;
constexpr qsizetype kFileNameBytesMax = 255;

// Cut at a whole character: never between the halves of a surrogate pair.
QString cutChars(const QString& text, qsizetype maxChars)
{
    // Counts UTF-16 units while `chars` counts characters: an emoji followed by "ab", cut to 2
    // characters, keeps 3 units.
    qsizetype units = 0;
    for (qsizetype chars = 0; units < text.size() && chars < maxChars; ++chars)
        units += (text[units].isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}

QString cutUtf8Bytes(const QString& text, qsizetype maxBytes)
{
    qsizetype units = 0;
    qsizetype bytes = 0;
    while (units < text.size()) {
        const qsizetype step = (text[units].isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
        // The pair is measured whole, because half of one has no UTF-8 form of its own.
        const qsizetype size = text.mid(units, step).toUtf8().size();
        if (bytes + size > maxBytes) break;
        bytes += size;
        units += step;
    }
    return text.left(units);
}

}  // namespace

ExportNames::ExportNames(Kind kind, const QStringList& reserved) : kind_(kind)
{
    for (const QString& name : reserved) taken_.insert(name.toCaseFolded());
}

QString ExportNames::validSheetName(const QString& name)
{
    QString text = name;
    for (QChar& c : text) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control) c = QLatin1Char('_');
    }
    while (text.startsWith(QLatin1Char('\''))) text.remove(0, 1);
    // Trailing apostrophes are removed after the cut, as the cut itself can leave one at the end.
    text = cutChars(text, kSheetNameMax);
    while (text.endsWith(QLatin1Char('\''))) text.chop(1);
    if (text.trimmed().isEmpty()) return QStringLiteral("Warehouse");
    return text;
}

QString ExportNames::safeCsvBase(const QString& name)
{
    QString text = name;
    for (QChar& c : text) {
        if (QStringLiteral("<>:\"/\\|?* ").contains(c) || c.category() == QChar::Other_Control) c = QLatin1Char('_');
    }
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("..")) return QStringLiteral("Warehouse");
    return text;
}

QString ExportNames::fitted(const QString& base, const QString& suffix) const
{
    if (kind_ == Kind::sheet) return cutChars(base, kSheetNameMax - suffix.size()) + suffix;
    const QString ext = QStringLiteral(".csv");
    // The suffix and extension are paid for first: "_2.csv" leaves 255 - 6 = 249 bytes for the
    // base.
    const qsizetype room = kFileNameBytesMax - (suffix + ext).toUtf8().size();
    return cutUtf8Bytes(base, room) + suffix + ext;
}

QString ExportNames::take(const QString& wanted)
{
    const QString base = kind_ == Kind::sheet ? validSheetName(wanted) : safeCsvBase(wanted);
    QString name = fitted(base, QString());
    // The whole fitted name is compared, with ".csv" for files, so reserved file names must carry
    // it too. After "Main", a sheet "main" becomes "main (2)".
    for (int n = 2; taken_.contains(name.toCaseFolded()); ++n)
        name = fitted(base, kind_ == Kind::sheet ? QStringLiteral(" (%1)").arg(n) : QStringLiteral("_%1").arg(n));
    taken_.insert(name.toCaseFolded());
    return name;
}

}  // namespace orvo
