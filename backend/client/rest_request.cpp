/*
 * Writes a request's query pairs as an encoded string and looks up single headers and query
 * values. Pairs keep their order and repeated keys are all written, so two filters on one column
 * both reach the server.
 */
#include "backend/client/rest_request.h"

namespace orvo::backend {

QByteArray RestRequest::formEncode(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // The byte must be unsigned: `char` may be signed, and a negative value would give a
        // negative index into `hex`. For example, 0x2B splits into 2 and B and is written `%2B`.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '*' || u == '-' ||
            u == '.' || u == '_') {
            out.append(c);
        } else if (u == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[u >> 4]);
            out.append(hex[u & 0xF]);
        }
    }
    return out;
}

QByteArray RestRequest::encodedQuery() const
{
    QByteArray out;
    for (const auto& [key, value] : query) {
        if (!out.isEmpty()) out.append('&');
        out.append(formEncode(key));
        out.append('=');
        out.append(formEncode(value));
    }
    return out;
}

QByteArray RestRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

QString RestRequest::queryValue(const QString& key) const
{
    // With a repeated key the first value wins; a missing key gives an empty string.
    for (const auto& [k, value] : query)
        if (k == key) return value;
    return {};
}

}  // namespace orvo::backend
