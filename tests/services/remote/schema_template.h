// Account databases at the current schema without running the whole schema
// creation for each test: a template database, made once per cluster and per
// build of the remote layer by the real migrator, is copied with
// CREATE DATABASE ... TEMPLATE. The template's name carries a digest of the
// remote layer as this process loaded it, so a lasting cluster never hands a
// later build the schema of an earlier one.
#pragma once

#include "tests/support/pg_env.h"

#include <QString>

#include <optional>

namespace orvo::test {

class SchemaTemplate {
public:
    static inline const QString kPrefix = QStringLiteral("orvo_schema_tmpl_");

    // The template's name for the remote layer this process runs; nullopt
    // when the file it was loaded from was replaced since (a build meanwhile).
    [[nodiscard]] static std::optional<QString> name();

    // Creates `database` at the current schema, as a superuser's first sign-in
    // leaves it: a copy of the template (made first when missing; one process
    // at a time makes it), else, without a template name, by the migrator
    // itself. `envText` are settings that reach the cluster as a superuser.
    static void createDatabase(const PgTestServer& server, const QString& envText, const QString& database);
};

}  // namespace orvo::test
