// The REST layer under /rest/v1: tables (read, insert, upsert, update, delete)
// and remote procedures, each request one transaction under the caller's role.
#pragma once

#include "tools/backend-standin/standin_context.h"

namespace orvo::standin {

class RestHandler {
public:
    explicit RestHandler(StandinContext& context) : context_(context) {}
    // `path` is what follows "/rest/v1/"; the request's transaction runs over `link`.
    [[nodiscard]] HttpResponse handle(const HttpRequest& request, const QString& path, PgLink& link);
    [[nodiscard]] HttpResponse handle(const HttpRequest& request, const QString& path)
    {
        return handle(request, path, *context_.db);
    }

private:
    StandinContext& context_;
};

}  // namespace orvo::standin
