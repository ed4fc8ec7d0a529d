// One HTTP request to the hosted backend's REST service as a value: method,
// path, query pairs (decoded), extra headers and body. The client adds the
// key and bearer headers when it sends it. Plain data, any thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace orvo::backend {

// How many rows an answer must hold; decided on the client from the array.
enum class ResultShape { many, single, maybeSingle };

struct RestRequest {
    QByteArray method;
    QString path;
    QList<QPair<QString, QString>> query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    ResultShape shape = ResultShape::many;

    // The query string as a browser's form encoding writes it: a `+` in a
    // value leaves as %2B, a space as `+`, `*-._` and letters and digits as
    // they stand, every other byte of the UTF-8 text as %XX.
    [[nodiscard]] QByteArray encodedQuery() const;
    [[nodiscard]] QByteArray header(const QByteArray& name) const;
    [[nodiscard]] QString queryValue(const QString& key) const;

    [[nodiscard]] static QByteArray formEncode(const QString& text);
};

}  // namespace orvo::backend
