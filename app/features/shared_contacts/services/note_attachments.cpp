/*
 * Converts note attachments between lists in memory and three JSON array texts for names, Base64
 * contents and types, matched by position. Packing writes the lists as given; decoding checks each
 * text, logs what it cannot read and returns names, contents and types cut or filled to one common
 * length. Names and contents are essential, so a broken list of either gives an empty result,
 * while unreadable types only fall back to the octet-stream type.
 */
#include "app/features/shared_contacts/services/note_attachments.h"

#include "app/core/app_logger.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvo {

namespace {

QString jsonArrayText(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

}  // namespace

PackedAttachments NoteAttachmentCodec::pack(const QStringList& names, const QList<QByteArray>& data,
                                            const std::optional<QStringList>& types)
{
    QJsonArray n, d, t;
    for (const QString& name : names) n.append(name);
    for (const QByteArray& bytes : data) d.append(QString::fromLatin1(bytes.toBase64()));
    // Given types are written without comparing their count to the names; none or an empty list
    // gives one default per name.
    if (types && !types->isEmpty()) {
        for (const QString& type : *types) t.append(type);
    } else {
        for (qsizetype i = 0; i < names.size(); ++i) t.append(QString::fromLatin1(kOctetStream));
    }
    return {jsonArrayText(n), jsonArrayText(d), jsonArrayText(t)};
}

QString NoteAttachmentCodec::typeForName(const QString& name)
{
    static const QList<QPair<QString, QString>> types{
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"}, {"gif", "image/gif"},
        {"bmp", "image/bmp"}, {"webp", "image/webp"}, {"heic", "image/heic"},
        {"pdf", "application/pdf"}, {"txt", "text/plain"}, {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}};
    // Without a dot, section would return the whole name, and a file called pdf would pass for a
    // PDF. Photo.JPG gives jpg, and archive.tar.gz gives gz, which has no entry.
    if (name.contains(QLatin1Char('.'))) {
        const QString ext = name.section(QLatin1Char('.'), -1).toLower();
        for (const auto& [e, type] : types)
            if (e == ext) return type;
    }
    return QString::fromLatin1(kOctetStream);
}

std::optional<QStringList> NoteAttachmentCodec::decodeTextArray(const QString& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& v : doc.array()) {
        // One element that is not a text rejects the whole list, since dropping it would shift the
        // later positions.
        if (!v.isString()) return std::nullopt;
        out << v.toString();
    }
    return out;
}

QStringList NoteAttachmentCodec::typesFor(int count, const std::optional<QString>& storedTypes,
                                          const QString& logLine)
{
    QStringList stored;
    if (present(storedTypes)) {
        if (auto decoded = decodeTextArray(*storedTypes)) {
            stored = *decoded;
        } else {
            AppLogger::e(logLine, QStringLiteral("the attachment types are not a JSON list of texts"));
        }
    }
    QStringList types;
    // Surplus stored types are ignored and gaps filled: count 3 with one stored type gives that
    // type and two defaults.
    for (int i = 0; i < count; ++i) types << (i < stored.size() ? stored[i] : QString::fromLatin1(kOctetStream));
    return types;
}

NoteAttachments NoteAttachmentCodec::decode(const std::optional<QString>& names, const std::optional<QString>& data,
                                            const std::optional<QString>& types, const QString& logLine)
{
    NoteAttachments out;
    // Missing or empty names or contents count as no attachments and are not logged.
    if (!present(names) || !present(data)) return out;
    const auto nameList = decodeTextArray(*names);
    const auto dataList = decodeTextArray(*data);
    if (!nameList || !dataList) {
        AppLogger::e(logLine, QStringLiteral("the attachment names or contents are not a JSON list of texts"));
        return out;
    }
    QList<QByteArray> contents;
    for (const QString& text : *dataList) {
        auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Qt's decoder accepts text whose = padding is left off, so the length is checked as well.
        if (!decoded || text.size() % 4 != 0) {
            AppLogger::e(logLine, QStringLiteral("attachment %1 is not valid Base64").arg(contents.size() + 1));
            // Skipping just the bad one would pair later contents with the wrong names. With three
            // attachments and a bad second, only the first is returned.
            break;
        }
        contents << *decoded;
    }
    if (nameList->size() != dataList->size()) {
        AppLogger::e(logLine, QStringLiteral("%1 attachment names for %2 contents")
                                  .arg(nameList->size())
                                  .arg(dataList->size()));
    }
    const int count = int(std::min(nameList->size(), contents.size()));
    out.names = nameList->mid(0, count);
    out.data = contents.mid(0, count);
    out.types = typesFor(count, types, logLine);
    return out;
}

}  // namespace orvo
