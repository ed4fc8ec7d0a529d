// The stored form of a note's attachments: three parallel JSON arrays (names,
// Base64 contents, MIME types) in three text columns. Packing for writes and
// tolerant decoding for reads: stored rows are outside input, so anything
// that cannot be decoded is logged and the attachments are kept as far as
// names and contents pair. Shared by the contact and student notes. Pure
// functions, any thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

inline constexpr const char* kOctetStream = "application/octet-stream";

struct NoteAttachments {
    QStringList names;
    QList<QByteArray> data;
    QStringList types;

    [[nodiscard]] int size() const { return int(names.size()); }
    [[nodiscard]] bool isEmpty() const { return names.isEmpty(); }
};

// The attachment lists a caller hands in; a list left out is "not given".
struct NoteAttachmentLists {
    std::optional<QStringList> names;
    std::optional<QList<QByteArray>> data;
    std::optional<QStringList> types;
};

struct PackedAttachments {
    QString names;
    QString data;
    QString types;
};

class NoteAttachmentCodec {
public:
    // Types missing or empty become one "application/octet-stream" per name.
    [[nodiscard]] static PackedAttachments pack(const QStringList& names, const QList<QByteArray>& data,
                                                const std::optional<QStringList>& types);

    // The MIME type a file name suggests by its extension (any case); the
    // stored types are only read with the contents.
    [[nodiscard]] static QString typeForName(const QString& name);
    // A JSON array of texts; none when the text is not one.
    [[nodiscard]] static std::optional<QStringList> decodeTextArray(const QString& json);
    // The type of each of `count` attachments: the stored list where it
    // reaches, "application/octet-stream" beyond it or when it cannot be read
    // (then `logLine` is logged).
    [[nodiscard]] static QStringList typesFor(int count, const std::optional<QString>& storedTypes,
                                              const QString& logLine);
    // Names, contents and types of a note's three columns. Names and contents
    // pair position by position: an entry whose Base64 is bad ends the list
    // there, and extra entries on either side are dropped; each such fault
    // logs `logLine` with what was wrong.
    [[nodiscard]] static NoteAttachments decode(const std::optional<QString>& names,
                                                const std::optional<QString>& data,
                                                const std::optional<QString>& types, const QString& logLine);
};

}  // namespace orvo
