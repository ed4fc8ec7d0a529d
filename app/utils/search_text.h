// How the lists' search boxes compare a shown text with what was typed.
// Pure functions; any thread.
#pragma once

#include <QString>

namespace orvo {

// Whether `text` holds `query` as a person searching means it: letter case is
// ignored and, in Arabic, so are the written variants of one letter (the
// hamza forms of alef, alef maqsura for yeh, teh marbuta for heh), the vowel
// marks and the tatweel, which people type or leave out at will.
[[nodiscard]] bool searchTextContains(const QString& text, const QString& query);

}  // namespace orvo
