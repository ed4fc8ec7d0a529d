// The storage service under /storage/v1: buckets, raw and multipart uploads
// (a duplicate refused unless upsert), public and authenticated downloads with
// Range, listing and removal. Object rows obey the storage policies of the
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
    HttpResponse download(const HttpRequest& request, const Identity& identity, const QString& bucket,
                          const QString& name, bool publicRead);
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
