// fontconfig's match of a pattern that names its font file, worked over only
// the fonts that can win it. Qt sets up each font engine with a pattern that
// names the engine's file and asks fontconfig to match it against every font
// the configuration holds (hundreds, about 2.5 M instructions), only to read
// the rendering settings (hinting, antialiasing, subpixel order, LCD filter)
// of the winner, which is always a font of that file. Any thread.
#pragma once

#include <fontconfig/fontconfig.h>

namespace orvo::host {

class FontFileMatch final {
public:
    // What FcFontMatch(config, pattern, result) answers, when the pattern
    // names one file and the configuration holds a font that can win it;
    // nullptr when this cannot tell (ask FcFontMatch itself then).
    //
    // A font's file is fontconfig's first criterion: a font whose file is the
    // pattern's scores below every font with another file, and the criteria
    // after it are the font's own scores against the pattern. So the fonts
    // that can win are those of that file, and those with no file at all
    // (which fontconfig does not score on it); matched in the configuration's
    // order, with the same set-up of the answer (the configuration's font
    // rules), the answer is the one the whole set gives.
    [[nodiscard]] static FcPattern* match(FcConfig* config, FcPattern* pattern, FcResult* result);
};

}  // namespace orvo::host
