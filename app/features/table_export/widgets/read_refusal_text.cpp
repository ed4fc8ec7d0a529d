/*
 * Turns a reader's English refusal into Arabic by recognising its wording, since the reason
 * arrives as finished text with its numbers already filled in. Each catalogue entry is compiled
 * once into an anchored expression that captures what the reader inserted, and the lookup puts
 * those captures into the Arabic sentence. Entries are tried in catalogue order and the first
 * match wins, so that order is part of the behaviour. Text that matches nothing comes back
 * unchanged, as does everything when Arabic is not asked for.
 */
#include "app/features/table_export/widgets/read_refusal_text.h"

#include <QRegularExpression>

#include <vector>

namespace orvo {

namespace {

// The readers' wordings, %N standing for what they fill in, and their Arabic.
struct Wording {
    // Has to equal the reader's text character for character outside the placeholders, because the
    // whole sentence is matched; a reworded refusal stays in English until its entry follows.
    const char* english;
    // Uses the same placeholder numbers as the English, though it may place them in another order.
    const char* arabic;
};

// Specific wordings have to stand before general ones that also fit them. "The workbook has no
// sheet" would match "The workbook has no %1" as well, and "The workbook's first sheet cannot be
// read" would match "The workbook's %1 cannot be read"; placed later, they would get the general
// Arabic with an English word left inside.
const Wording kWordings[] = {
    {"The file cannot be opened", "تعذّر فتح الملف"},
    {"The file could not be read", "تعذّرت قراءة الملف"},
    {"The file is larger than %1 MB", "الملف أكبر من %1 ميغابايت"},
    {"The file cannot be read again from its start", "تعذّرت قراءة الملف مرة أخرى من بدايته"},
    {"The file has more than %1 rows", "في الملف أكثر من %1 صف"},
    {"The file holds a NUL character in row %1", "في الملف محرف NUL في الصف %1"},
    {"Row %1 has more than %2 columns", "في الصف %1 أكثر من %2 عمود"},
    {"A quote opened in row %1 is never closed", "علامة اقتباس فُتحت في الصف %1 ولم تُغلق"},
    {"A cell in row %1 is longer than %2 characters", "خلية في الصف %1 أطول من %2 حرف"},
    {"Row %1 holds more than %2 characters of text; the file was not imported",
     "في الصف %1 أكثر من %2 حرف من النص؛ لم يُستورد الملف"},
    {"The file holds more than %1 characters of text (a text used by many cells counts at each); "
     "the file was not imported",
     "في الملف أكثر من %1 حرف من النص (النص المستخدم في عدة خلايا يُحسب في كل منها)؛ لم يُستورد الملف"},
    {"The .xls workbook's formula cells cannot be read; save it as .xlsx and import that file",
     "تعذّرت قراءة خلايا الصيغ في مصنف ‎.xls؛ احفظه بصيغة ‎.xlsx واستورد ذلك الملف"},
    {"The file is not an .xls workbook (another format, or cut short)",
     "الملف ليس مصنف ‎.xls (صيغة أخرى، أو ملف ناقص)"},
    {"The file holds no .xls workbook (a password-protected .xlsx file is stored this way)",
     "لا يحتوي الملف على مصنف ‎.xls (هكذا يُخزَّن ملف ‎.xlsx محمي بكلمة مرور)"},
    {"The .xls workbook is too large to read", "مصنف ‎.xls أكبر من أن يُقرأ"},
    {"The .xls workbook is damaged and cannot be read (error %1)", "مصنف ‎.xls تالف ولا يمكن قراءته (الخطأ %1)"},
    {"The .xls workbook is in a format older than Excel 97 (BIFF%1) and cannot be read; save it as .xlsx and "
     "import that file",
     "مصنف ‎.xls بصيغة أقدم من Excel 97 ‏(BIFF%1) ولا يمكن قراءته؛ احفظه بصيغة ‎.xlsx واستورد ذلك الملف"},
    {"The workbook is password-protected", "المصنف محمي بكلمة مرور"},
    {"The workbook is password-protected or an older .xls file; save it as .xlsx",
     "المصنف محمي بكلمة مرور أو ملف ‎.xls أقدم؛ احفظه بصيغة ‎.xlsx"},
    {"The file is not an .xlsx workbook (not a zip archive, or cut short)",
     "الملف ليس مصنف ‎.xlsx (ليس أرشيف zip، أو ملف ناقص)"},
    {"The workbook has no sheet", "لا يحتوي المصنف على أي ورقة"},
    {"The workbook's first sheet cannot be read", "تعذّرت قراءة الورقة الأولى من المصنف"},
    {"The workbook's first sheet cannot be found", "تعذّر العثور على الورقة الأولى من المصنف"},
    {"The sheet has more than %1 rows", "في الورقة أكثر من %1 صف"},
    {"The sheet has cells past column %1", "في الورقة خلايا بعد العمود %1"},
    {"Row %1 has a cell that cannot be read (error %2)", "في الصف %1 خلية لا يمكن قراءتها (الخطأ %2)"},
    {"Row %1 has a cell past column %2", "في الصف %1 خلية بعد العمود %2"},
    {"A text of the workbook is longer than %1 characters", "نص في المصنف أطول من %1 حرف"},
    {"The workbook holds a document type declaration", "يحتوي المصنف على تعريف نوع مستند (DTD)"},
    {"The workbook has more than %1 shared strings", "في المصنف أكثر من %1 نص مشترك"},
    {"The workbook's shared strings hold more than %1 million characters",
     "النصوص المشتركة في المصنف أكثر من %1 مليون حرف"},
    {"Row %1 names shared string %2, which the workbook does not have",
     "الصف %1 يشير إلى النص المشترك %2 وليس في المصنف"},
    {"Row %1 takes the workbook past %2 million empty cells before its cells; the sheet is too sparse to import",
     "الصف %1 يتجاوز بالمصنف %2 مليون خلية فارغة قبل خلاياه؛ الورقة متفرقة أكثر من أن تُستورد"},
    {"The workbook's sheet ends inside row %1", "تنتهي ورقة المصنف داخل الصف %1"},
    {"The workbook has no %1", "لا يحتوي المصنف على %1"},
    {"The workbook's %1 cannot be read", "تعذّرت قراءة %1 من المصنف"},
    {"The workbook's %1 is not readable: %2", "لا يمكن قراءة %1 من المصنف: %2"},
    {"The workbook's %1 is cut short or damaged", "%1 في المصنف ناقص أو تالف"},
    {"The workbook's %1 inflates past %2 MB", "%1 في المصنف يتجاوز %2 ميغابايت بعد فك ضغطه"},
    {"The workbook's %1 holds one piece of XML (a text, a tag or blanks) longer than %2 MB",
     "في %1 من المصنف قطعة XML واحدة (نص أو وسم أو فراغات) أطول من %2 ميغابايت"},
    {"The workbook's %1 ends inside an element", "%1 في المصنف ينتهي داخل عنصر"},
};

// One catalogue entry ready for matching; numbers has one element per capture group of match.
struct Pattern {
    QRegularExpression match;
    // Kept because a capture is known by its position in the English, while the Arabic is filled
    // by number.
    std::vector<int> numbers;  // the %N of each capture, in order
    QString arabic;
};

// Builds the expressions by walking the placeholders of each English wording. "Row %1 has more
// than %2 columns" becomes, escaping aside, "^Row (.*?) has more than (.*?) columns$" with numbers
// 1 and 2. The result keeps the catalogue's order, which the lookup relies on.
std::vector<Pattern> compiled()
{
    std::vector<Pattern> patterns;
    // Takes a single digit, so placeholders run up to %9; "%10" would be read as %1 followed by a
    // zero.
    static const QRegularExpression place(QStringLiteral("%(\\d)"));
    for (const Wording& w : kWordings) {
        const QString english = QString::fromUtf8(w.english);
        Pattern p;
        QString expression = QStringLiteral("^");
        // End of the last placeholder handled, and so the start of the literal text still to be
        // copied.
        qsizetype from = 0;
        for (auto it = place.globalMatch(english); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Literal parts are escaped because wordings contain dots and parentheses that would
            // otherwise act as regex syntax.
            expression += QRegularExpression::escape(english.mid(from, m.capturedStart() - from));
            // Lazy, so a capture ends at the first place where the rest of the sentence can
            // follow; it may also be empty.
            expression += QStringLiteral("(.*?)");
            p.numbers.push_back(m.captured(1).toInt());
            from = m.capturedEnd();
        }
        // Adds the text after the last placeholder, or the whole wording when it has none. The
        // closing anchor makes a final capture run to the end of the reason instead of stopping at
        // nothing.
        expression += QRegularExpression::escape(english.mid(from)) + QStringLiteral("$");
        // Lets a capture span line breaks, which an inserted error text may contain.
        p.match = QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption);
        p.arabic = QString::fromUtf8(w.arabic);
        patterns.push_back(std::move(p));
    }
    return patterns;
}

}  // namespace

QString ReadRefusalText::shown(const QString& reason, bool arabic)
{
    // English needs no lookup, so the catalogue is not even compiled for it.
    if (!arabic) return reason;
    // Compiled on the first Arabic call and only read afterwards. The language guarantees that a
    // local static is initialised once even when threads arrive together.
    static const std::vector<Pattern> patterns = compiled();
    for (const Pattern& p : patterns) {
        const QRegularExpressionMatch m = p.match.match(reason);
        if (!m.hasMatch()) continue;
        QString text = p.arabic;
        // For "Row 12 has more than 64 columns" the captures are "12" and "64", and they replace
        // %1 and %2 in the Arabic. Capture 0 is the whole sentence, hence the index shifted by
        // one.
        for (size_t i = 0; i < p.numbers.size(); ++i) {
            // A bound the readers write as "64 million" reads in Arabic too.
            QString filled = m.captured(int(i) + 1);
            filled.replace(QStringLiteral(" million"), QStringLiteral(" مليون"));
            text.replace(QStringLiteral("%") + QString::number(p.numbers[i]), filled);
        }
        return text;
    }
    // An unknown wording is still worth showing, so the reader's own text is kept rather than
    // dropped.
    return reason;
}

}  // namespace orvo
