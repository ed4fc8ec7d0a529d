// The storage service under /storage/v1: buckets, raw and multipart uploads
// (a duplicate refused unless upsert), public, authenticated and signed
// downloads with Range, listing and removal. Object rows obey the storage policies of the
// caller's role; errors keep the hosted service's habit of answering 400 with
// the real status inside the body.
#pragma once

#include "tools/backend-standin/standin_context.h"

namespace orvo::standin {

class StorageHandler {
public:
    explicit StorageHandler(StandinContext& context) : context_(context) {}
    [[nodiscard]] HttpResponse handle(const HttpRequest& request, const QString& path);

private:
    HttpResponse upload(const HttpRequest& request, const Identity& identity, const QString& bucket,
                        const QString& name, bool upsert);
    // Whose rights a read goes by: none (public bucket), a signed address's token, or the caller's policies.
    enum class Read { publicBucket, signedAddress, asCaller };
    HttpResponse download(const HttpRequest& request, const Identity& identity, const QString& bucket,
                          const QString& name, Read read);
    // POST object/sign/<bucket>/<name> {"expiresIn": s}: a short-lived address for a caller who may read it.
    HttpResponse sign(const HttpRequest& request, const Identity& identity, const QString& bucket, const QString& name);
    HttpResponse readSigned(const HttpRequest& request, const QString& bucket, const QString& name);
    HttpResponse remove(const HttpRequest& request, const Identity& identity, const QString& bucket);
    HttpResponse list(const HttpRequest& request, const Identity& identity, const QString& bucket);
    HttpResponse buckets(const HttpRequest& request, const Identity& identity, const QString& rest);

    StandinContext& context_;
};

// The file part of a multipart/form-data body: its bytes and content type; nullopt when malformed.
struct MultipartFile {
    QByteArray bytes;
    QByteArray contentType;
    QByteArray cacheControl;
};
[[nodiscard]] std::optional<MultipartFile> parseMultipart(const QByteArray& contentType, const QByteArray& body);

}  // namespace orvo::standin
