// The executable's own FcFontMatch, which the libraries' calls reach before
// fontconfig's (an executable's definitions come first in the symbol search).
// Qt asks it once for every font engine it sets up; FontFileMatch answers
// those patterns over the fonts that can win them, with fontconfig's own
// answer, and everything else goes on to fontconfig.
#include "host/font_file_match.h"

#include <dlfcn.h>

extern "C" FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result)
{
    if (FcPattern* answer = orvo::host::FontFileMatch::match(config, pattern, result)) return answer;
    using Match = FcPattern* (*)(FcConfig*, FcPattern*, FcResult*);
    static const auto fontconfigMatch = reinterpret_cast<Match>(dlsym(RTLD_NEXT, "FcFontMatch"));
    return fontconfigMatch(config, pattern, result);
}
