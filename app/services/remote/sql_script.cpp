/*
 * Rewrites a schema script line by line: an ordinary line passes through unchanged, and a
 * shorthand line becomes the SQL that one of the generators returns. The generators only build
 * text and never touch a database. Each checks the names it is given before they enter the SQL,
 * and each writes statements that can run again where the object already exists.
 */
#include "app/services/remote/sql_script.h"

#include <QRegularExpression>
#include <QStringList>

namespace orvo {

namespace {

const QString kDirective = QStringLiteral("--@ ");

QString identifier(const QString& name)
{
    // PostgreSQL keeps at most 63 bytes of a name, hence one leading character and up to 62 more.
    // Capitals, quotes and dots are refused, so a name can stand in the SQL unquoted.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!plain.match(name).hasMatch()) throw SqlScriptError("not a plain identifier: " + name.toStdString());
    return name;
}

QString expandLine(const QString& line)
{
    const QStringList words = line.mid(kDirective.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // value() gives an empty string for a word that is not there, so a bare marker falls through
    // to the throw at the end.
    const QString kind = words.value(0);
    if (kind == QLatin1String("updated_at_trigger") && (words.size() == 2 || words.size() == 3))
        return SqlScript::updatedAtTrigger(words[1], words.value(2));
    if (kind == QLatin1String("row_security") && words.size() == 2) return SqlScript::rowSecurity(words[1]);
    // The definition is every word from the fourth on, joined by single spaces, so a run of spaces
    // inside it shrinks to one.
    if (kind == QLatin1String("constraint") && words.size() >= 4)
        return SqlScript::constraintWhenMissing(words[1], words[2], words.mid(3).join(QLatin1Char(' ')));
    if (kind == QLatin1String("unique_pair") && words.size() == 5)
        return SqlScript::uniquePairWhenMissing(words[1], words[2], words[3], words[4]);
    throw SqlScriptError("unknown schema shorthand: " + line.toStdString());
}

}  // namespace

QString SqlScript::expand(const QString& script)
{
    QStringList out;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        // Only a marker in the first column counts; an indented one stays an ordinary SQL comment.
        // Trimming also takes off a carriage return that would otherwise cling to the last word.
        out << (line.startsWith(kDirective) ? expandLine(line.trimmed()) : line);
    }
    return out.join(QLatin1Char('\n'));
}

QString SqlScript::updatedAtTrigger(const QString& table, const QString& trigger)
{
    const QString t = identifier(table);
    const QString name = trigger.isEmpty() ? QStringLiteral("trg_%1_set_updated_at").arg(t) : identifier(trigger);
    return QStringLiteral("DROP TRIGGER IF EXISTS %1 ON public.%2;\n"
                          "CREATE TRIGGER %1 BEFORE UPDATE ON public.%2 FOR EACH ROW "
                          "EXECUTE FUNCTION public.set_updated_at_when_changed();")
        .arg(name, t);
}

QString SqlScript::rowSecurity(const QString& table)
{
    const QString t = identifier(table);
    struct Policy {
        const char* command;
        const char* condition;
    };
    static const Policy policies[] = {
        {"select", "FOR SELECT USING (true)"},
        {"insert", "FOR INSERT WITH CHECK (true)"},
        {"update", "FOR UPDATE USING (true) WITH CHECK (true)"},
        {"delete", "FOR DELETE USING (true)"},
    };
    QString sql = QStringLiteral("ALTER TABLE public.%1 ENABLE ROW LEVEL SECURITY;").arg(t);
    for (const Policy& p : policies) {
        // For products the names run from products_select_own to products_delete_own.
        const QString name = QStringLiteral("%1_%2_own").arg(t, QLatin1String(p.command));
        sql += QStringLiteral("\nDROP POLICY IF EXISTS %1 ON public.%2;\nCREATE POLICY %1 ON public.%2 %3;")
                   .arg(name, t, QLatin1String(p.condition));
    }
    return sql;
}

QString SqlScript::constraintWhenMissing(const QString& table, const QString& name, const QString& definition)
{
    QString body = definition.trimmed();
    // One closing semicolon is tolerated. Any other would end the ALTER TABLE early, and $$ would
    // end the DO block around it.
    if (body.endsWith(QLatin1Char(';'))) body.chop(1);
    if (body.contains(QLatin1Char(';')) || body.contains(QLatin1String("$$")))
        throw SqlScriptError("a constraint definition is one clause: " + name.toStdString());
    // The lookup goes by name on this table alone, so a constraint of that name with another
    // definition stays as it is. A single arg() call fills all three places, which leaves a
    // percent sign in the definition untouched.
    return QStringLiteral("DO $$\nBEGIN\n"
                          "  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = '%2' "
                          "AND conrelid = 'public.%1'::regclass) THEN\n"
                          "    ALTER TABLE public.%1 ADD CONSTRAINT %2 %3;\n"
                          "  END IF;\nEND $$;")
        .arg(identifier(table), identifier(name), body);
}

// Upserts name the pair, so it must be unique under whatever name it got.
QString SqlScript::uniquePairWhenMissing(const QString& table, const QString& name, const QString& first,
                                         const QString& second)
{
    // conkey lists column numbers in the constraint's own order, so only a unique key on exactly
    // (first, second) counts; one on (second, first) or with a third column does not.
    return QStringLiteral("DO $$\nDECLARE\n  first_col SMALLINT;\n  second_col SMALLINT;\nBEGIN\n"
                          "  SELECT attnum INTO first_col FROM pg_attribute\n"
                          "   WHERE attrelid = 'public.%1'::regclass AND attname = '%3';\n"
                          "  SELECT attnum INTO second_col FROM pg_attribute\n"
                          "   WHERE attrelid = 'public.%1'::regclass AND attname = '%4';\n"
                          "  IF NOT EXISTS (SELECT 1 FROM pg_constraint\n"
                          "                  WHERE conrelid = 'public.%1'::regclass AND contype = 'u'\n"
                          "                    AND conkey = ARRAY[first_col, second_col]) THEN\n"
                          "    ALTER TABLE public.%1 ADD CONSTRAINT %2 UNIQUE (%3, %4);\n"
                          "  END IF;\nEND $$;")
        .arg(identifier(table), identifier(name), identifier(first), identifier(second));
}

}  // namespace orvo
