/*
 * Feeds short SQL scripts to SqlScript::expand and checks the text it returns or the error it
 * throws. Lines marked `--@` must turn into full statements, while other lines must come through
 * as written. The checks work on strings alone, so no database is needed.
 */
#include "app/services/remote/sql_script.h"

#include <gtest/gtest.h>

using orvo::SqlScript;
using orvo::SqlScriptError;

namespace {

TEST(SqlScript, ShorthandLinesExpandAndOtherLinesStay)
{
    // The first trigger line gives no trigger name and gets one built from the table,
    // trg_t_set_updated_at; the second brings its own name, which must be used instead.
    const QString script = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS public.t (id INT);\n"
        "--@ updated_at_trigger t\n"
        "--@ updated_at_trigger student_attendance trg_attendance_set_updated_at\n"
        "--@ row_security t\n"
        "--@ constraint t t_x_unique UNIQUE (x)\n"
        "-- a plain comment\n");
    const QString out = SqlScript::expand(script);
    EXPECT_TRUE(out.startsWith(QStringLiteral("CREATE TABLE IF NOT EXISTS public.t (id INT);\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("DROP TRIGGER IF EXISTS trg_t_set_updated_at ON public.t;")));
    EXPECT_TRUE(out.contains(QStringLiteral("CREATE TRIGGER trg_attendance_set_updated_at BEFORE UPDATE ON "
                                            "public.student_attendance")));
    for (const char* policy : {"t_select_own ON public.t FOR SELECT USING (true)",
                               "t_insert_own ON public.t FOR INSERT WITH CHECK (true)",
                               "t_update_own ON public.t FOR UPDATE USING (true) WITH CHECK (true)",
                               "t_delete_own ON public.t FOR DELETE USING (true)"})
        EXPECT_TRUE(out.contains(QStringLiteral("CREATE POLICY ") + QLatin1String(policy))) << policy;
    EXPECT_TRUE(out.contains(QStringLiteral("ALTER TABLE public.t ADD CONSTRAINT t_x_unique UNIQUE (x);")));
    // PostgreSQL has no IF NOT EXISTS for ADD CONSTRAINT, so the expansion has to mention the name
    // in conname as well.
    EXPECT_TRUE(out.contains(QStringLiteral("conname = 't_x_unique'")));
    EXPECT_TRUE(out.endsWith(QStringLiteral("-- a plain comment\n")));
}

TEST(SqlScript, RefusesUnknownShorthandAndNamesThatAreNotPlainIdentifiers)
{
    // Each line is expanded alone, so one refusal can't hide another. They cover a schema prefix,
    // a capital, text after a semicolon, a quote, an unknown word and a missing table.
    for (const char* line : {"--@ row_security public.t", "--@ row_security T", "--@ row_security t; DROP",
                             "--@ updated_at_trigger t x\"y", "--@ constraint t c UNIQUE (x); DROP TABLE t",
                             "--@ grant_all t", "--@ row_security"})
        EXPECT_THROW((void)SqlScript::expand(QString::fromUtf8(line)), SqlScriptError) << line;
}

}  // namespace
