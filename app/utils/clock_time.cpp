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

std::optional<QTime> ClockTime::readTyping(const QString& typed)
{
    if (typed.isEmpty() || typed.count(u':') > 1) return std::nullopt;
    // A whole time reads as everywhere else; what follows reads a time still being typed.
    if (const auto whole = read(typed)) return whole;
    const auto time = [](const QString& h, const QString& m) -> std::optional<QTime> {
        bool hOk = true, mOk = true;
        const int hour = h.toInt(&hOk);
        // Minutes typed in part read as their first digits: "8:3" shows 08:30.
        const int minute = m.isEmpty() ? 0 : QString(m).leftJustified(2, u'0').toInt(&mOk);
        if (!hOk || !mOk || h.isEmpty() || h.size() > 2 || m.size() > 2) return std::nullopt;
        const QTime t(hour, minute);
        return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
    };
    const qsizetype colon = typed.indexOf(u':');
    if (colon >= 0) return time(typed.left(colon), typed.mid(colon + 1));
    switch (typed.size()) {
    case 1:
    case 2:
        return time(typed, QString());
    case 3: {
        // "800" is 8:00; "080", on its way to 08:00, is 08:0.
        if (auto t = time(typed.left(1), typed.mid(1))) return t;
        return time(typed.left(2), typed.mid(2));
    }
    case 4:
        return time(typed.left(2), typed.mid(2));
    default:
        return std::nullopt;
    }
}

bool ClockTime::isComplete(const QString& typed)
{
    const qsizetype colon = typed.indexOf(u':');
    return colon >= 0 ? typed.size() - colon - 1 >= 2 : typed.size() >= 4;
}

}  // namespace orvo
