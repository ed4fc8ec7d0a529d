// Figures as an Arabic keyboard types them: Arabic-Indic (or Eastern
// Arabic-Indic) digits and the Arabic decimal mark, read as Western ones
// before a time or an amount is parsed. Pure function, any thread.
#pragma once

#include <QString>

namespace orvo::typed_figures {

[[nodiscard]] inline QString western(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669) c = QChar(char16_t(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9) c = QChar(char16_t(u'0' + (u - 0x06F0)));
        else if (u == 0x066B) c = QLatin1Char('.');
    }
    return text;
}

}  // namespace orvo::typed_figures
