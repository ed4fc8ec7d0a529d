#include "app/utils/clock_time.h"

#include "app/utils/search_text.h"

namespace orvo {

const char* const ClockTime::kUnreadable = "Type the time as 8:00, 08:00, 0800 or 13:00";
const char* const ClockTime::kUnreadableArabic = "اكتب الوقت هكذا: 8:00 أو 08:00 أو 0800 أو 13:00";

namespace {

// The text with ASCII digits and one kind of separator; none when it holds
// anything else.
std::optional<QString> latinDigits(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u':' || c == u'.' || c == QChar(0x066B)) {  // Arabic decimal separator reads as a point
            out += u':';
            continue;
        }
        const QChar digit = latinDigit(c);
        if (digit.isNull()) return std::nullopt;
        out += digit;
    }
    return out;
}

}  // namespace

std::optional<QTime> ClockTime::read(const QString& typed)
{
    const auto text = latinDigits(typed.trimmed());
    if (!text || text->isEmpty()) return std::nullopt;
    QString hours, minutes;
    const qsizetype colon = text->indexOf(u':');
    if (colon >= 0) {
        hours = text->left(colon);
        minutes = text->mid(colon + 1);
        if (minutes.size() != 2) return std::nullopt;  // "8:5" is no time a person means
    } else if (text->size() <= 2) {
        hours = *text;
        minutes = QStringLiteral("00");
    } else if (text->size() <= 4) {
        hours = text->left(text->size() - 2);
        minutes = text->right(2);
    } else {
        return std::nullopt;
    }
    if (hours.isEmpty() || hours.size() > 2 || minutes.contains(u':')) return std::nullopt;
    bool hOk = false, mOk = false;
    const int h = hours.toInt(&hOk), m = minutes.toInt(&mOk);
    if (!hOk || !mOk) return std::nullopt;
    const QTime time(h, m);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

}  // namespace orvo
