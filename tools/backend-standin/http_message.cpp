/*
 * Turns raw bytes into HTTP requests and responses back into bytes. The parser is incremental:
 * feed appends to a buffer and next resumes from it, first the head, then a body measured by
 * Content-Length or by chunks. Whatever follows a complete request stays in the buffer, so a
 * caller asks next again after answering and must be done with the previous request by then. Size
 * limits are tested as soon as a size is known, before the bytes it announces are waited for.
 */
#include "tools/backend-standin/http_message.h"

namespace orvo::standin {

namespace {
// A status not listed still gets a phrase, so 429 is sent as "429 Status".
const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Entity";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Gives 0 to 15, or -1 for a character that is no hex digit: 'f' yields 'f' - 'a' + 10 = 15.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Escapes are gathered as bytes and read as UTF-8 only at the end, because one character may span
// several: "%C3%A9" becomes two bytes and then one letter. A broken escape such as "%zz" is kept
// as written.
QString percentDecode(const QByteArray& text, bool plusIsSpace)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text: in "%4" the size is 2 and 0 + 2 < 2 fails, so the
        // percent sign is copied literally.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                // Skips the plus rule below, so an escaped "%2B" stays a plus sign even where a
                // bare one means a space.
                continue;
            }
        }
        out.append(plusIsSpace && c == '+' ? ' ' : c);
    }
    return QString::fromUtf8(out);
}

// The first match wins when a key is repeated. An absent key and one without a value both give an
// empty string; hasQuery tells them apart.
QString HttpRequest::queryValue(const QString& key) const
{
    for (const auto& [k, v] : query)
        if (k == key) return v;
    return {};
}

bool HttpRequest::hasQuery(const QString& key) const
{
    for (const auto& pair : query)
        if (pair.first == key) return true;
    return false;
}

HttpResponse HttpResponse::json(int status, const QByteArray& body)
{
    HttpResponse response;
    response.status = status;
    response.addHeader({"Content-Type", "application/json; charset=utf-8"});
    response.body = body;
    return response;
}

QByteArray HttpResponse::serialize(bool keepAlive) const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
    // A 204 answer has no body by definition, so both its length and any body set on the response
    // are left out.
    if (status != 204) out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    // Sent with every answer, errors included, so that browser pages of other origins can read
    // them. The second line break ends the head.
    out += "Access-Control-Allow-Origin: *\r\n\r\n";
    if (status != 204) out += body;
    return out;
}

// Expects the head without its closing blank line. Lines are split at the line feed and trimmed,
// which removes the carriage return. False means the request is malformed, and next turns it into
// a 400.
bool HttpParser::parseHead(const QByteArray& head, HttpRequest& into)
{
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) return false;
    const QList<QByteArray> start = lines[0].trimmed().split(' ');
    if (start.size() != 3 || !start[2].startsWith("HTTP/1.")) return false;
    into.method = start[0];
    const QByteArray target = start[1];
    if (!target.startsWith('/')) return false;
    // Split before decoding, so an escaped "%3F" in the path does not start the query. The same
    // order below keeps "a=b%26c" one pair with the value "b&c".
    const qsizetype q = target.indexOf('?');
    into.path = percentDecode(q < 0 ? target : target.left(q), false);
    into.query.clear();
    if (q >= 0) {
        for (const QByteArray& pair : target.mid(q + 1).split('&')) {
            if (pair.isEmpty()) continue;
            // Only the first equals sign separates: "id=eq.a=b" has the key "id" and the value
            // "eq.a=b".
            const qsizetype eq = pair.indexOf('=');
            into.query.append({percentDecode(eq < 0 ? pair : pair.left(eq), true),
                               eq < 0 ? QString() : percentDecode(pair.mid(eq + 1), true)});
        }
    }
    into.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        const qsizetype colon = line.indexOf(':');
        // Refuses a line with no colon as well as one with an empty name.
        if (colon <= 0) return false;
        // Names are stored in lower case, so lookups here must use lower case too.
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Lengths that disagree make the body's end unknowable: joined, they
        // read as a malformed length and the request is refused at once.
        const auto seen = into.headers.constFind(name);
        // Lengths "5" and "7" become "5, 7", which fails the number conversion in next. Equal
        // repeats are accepted, and for other names the last value replaces the earlier one.
        if (name == "content-length" && seen != into.headers.constEnd() && *seen != value)
            into.headers.insert(name, *seen + ", " + value);
        else
            into.headers.insert(name, value);
    }
    return true;
}

HttpParser::State HttpParser::fail(int status, const QString& message)
{
    failureStatus_ = status;
    failureMessage_ = message;
    return State::Failed;
}

HttpParser::State HttpParser::feed(const QByteArray& bytes)
{
    buffer_.append(bytes);
    return next();
}

HttpParser::State HttpParser::next()
{
    // Skipped while a body is still arriving, so the head is parsed once per request.
    if (!headDone_) {
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0) {
            // Without this limit a head that never ends would grow the buffer for as long as the
            // client sends.
            if (buffer_.size() > limits_.maxHeaderBytes) return fail(431, QStringLiteral("Request headers too large"));
            return State::NeedMore;
        }
        if (end > limits_.maxHeaderBytes) return fail(431, QStringLiteral("Request headers too large"));
        // A fresh object, so no header or body of the previous request on this connection carries
        // over.
        request_ = HttpRequest();
        if (!parseHead(buffer_.left(end), request_)) return fail(400, QStringLiteral("Malformed request"));
        request_.peer = peer_;
        // Drops the head and the 4 bytes of its blank line; the buffer now starts at the body.
        buffer_.remove(0, end + 4);
        headDone_ = true;
        // Chunked coding takes precedence: a Content-Length sent beside it is not read.
        chunked_ = request_.header("transfer-encoding").toLower().contains("chunked");
        // With neither header the length stays 0, and parseBody completes at once with an empty
        // body.
        bodyLength_ = 0;
        if (!chunked_ && request_.headers.contains("content-length")) {
            bool ok = false;
            bodyLength_ = request_.header("content-length").toLongLong(&ok);
            if (!ok || bodyLength_ < 0) return fail(400, QStringLiteral("Malformed Content-Length"));
            if (bodyLength_ > limits_.maxBodyBytes) return fail(413, QStringLiteral("Payload too large"));
        }
    }
    return chunked_ ? parseChunked() : parseBody();
}

HttpParser::State HttpParser::parseBody()
{
    if (buffer_.size() < bodyLength_) return State::NeedMore;
    request_.body = buffer_.left(bodyLength_);
    buffer_.remove(0, bodyLength_);
    // Makes the following call of next look for a new head in the bytes that remain.
    headDone_ = false;
    return State::Complete;
}

HttpParser::State HttpParser::parseChunked()
{
    // Each pass consumes one whole chunk or nothing, so after NeedMore the next call starts again
    // at a size line.
    for (;;) {
        const qsizetype lineEnd = buffer_.indexOf("\r\n");
        // A size line is short; more than 64 bytes without a line end cannot be one worth waiting
        // for.
        if (lineEnd < 0) return buffer_.size() > 64 ? fail(400, QStringLiteral("Malformed chunk")) : State::NeedMore;
        bool ok = false;
        // The size is hexadecimal and may carry an extension after a semicolon: "1A;x=y" gives 26.
        const qsizetype size = buffer_.left(lineEnd).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) return fail(400, QStringLiteral("Malformed chunk"));
        // Tested against the sum of all chunks so far, before this chunk's data has arrived.
        if (request_.body.size() + size > limits_.maxBodyBytes) return fail(413, QStringLiteral("Payload too large"));
        if (size == 0) {
            // The search starts at the size line's own line end, so "0\r\n\r\n" matches at index 1
            // and 5 bytes are removed. Trailer lines after the zero are dropped unread.
            const qsizetype trailerEnd = buffer_.indexOf("\r\n\r\n", lineEnd);
            if (buffer_.mid(lineEnd, 4) == "\r\n\r\n" || trailerEnd >= 0) {
                buffer_.remove(0, (trailerEnd >= 0 ? trailerEnd : lineEnd) + 4);
                headDone_ = false;
                return State::Complete;
            }
            return State::NeedMore;
        }
        // For "5\r\nhello\r\n" the line end is at 1, so 1 + 2 + 5 + 2 = 10 bytes are needed and
        // the data starts at index 3.
        if (buffer_.size() < lineEnd + 2 + size + 2) return State::NeedMore;
        if (buffer_.mid(lineEnd + 2 + size, 2) != "\r\n") return fail(400, QStringLiteral("Malformed chunk"));
        request_.body.append(buffer_.mid(lineEnd + 2, size));
        buffer_.remove(0, lineEnd + 2 + size + 2);
    }
}

}  // namespace orvo::standin
