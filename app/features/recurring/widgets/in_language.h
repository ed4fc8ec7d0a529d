// The Services page's way of picking its words, shared by its dialogs.
#pragma once

#include <QString>

namespace orvo::recurring_page {

// The English or the Arabic text, by the page's language.
inline QString inLanguage(bool english, const char* inEnglish, const char* inArabic)
{
    return QString::fromUtf8(english ? inEnglish : inArabic);
}

}  // namespace orvo::recurring_page
