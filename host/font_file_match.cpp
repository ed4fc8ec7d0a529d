/*
 * Collects the candidate fonts from the system and application sets into temporary sets and lets
 * FcFontSetMatch pick the winner. Each null return leaves the decision to the caller's full match.
 */
#include "host/font_file_match.h"

#include <cstring>
#include <vector>

namespace orvo::host {

namespace {

// Whether `font` scores as well as any font can on the file `file`.
bool canWinOn(FcPattern* font, const FcChar8* file)
{
    FcChar8* own = nullptr;
    FcResult got = FcPatternGetString(font, FC_FILE, 0, &own);
    // Only a font without any file passes here; one with several files passes if one of them
    // equals `file`.
    if (got == FcResultNoMatch) return true;
    for (int i = 1; got == FcResultMatch; ++i) {
        if (std::strcmp(reinterpret_cast<const char*>(own), reinterpret_cast<const char*>(file)) == 0) return true;
        got = FcPatternGetString(font, FC_FILE, i, &own);
    }
    return false;
}

void gather(const FcFontSet* set, const FcChar8* file, std::vector<FcPattern*>& into)
{
    if (!set) return;
    for (int i = 0; i < set->nfont; ++i)
        if (canWinOn(set->fonts[i], file)) into.push_back(set->fonts[i]);
}

}  // namespace

FcPattern* FontFileMatch::match(FcConfig* config, FcPattern* pattern, FcResult* result)
{
    FcChar8* file = nullptr;
    FcValue more;
    // The second lookup takes a value of any type, so a pattern with two files is left to the full
    // match.
    if (!pattern || FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGet(pattern, FC_FILE, 1, &more) == FcResultMatch)
        return nullptr;

    // The reference keeps the configuration, and the fonts borrowed from it, alive until the match
    // is done.
    FcConfig* held = FcConfigReference(config);
    if (!held) return nullptr;
    // The same sets FcFontMatch reads, in its order, each narrowed.
    FcFontSet* const whole[] = {FcConfigGetFonts(held, FcSetSystem), FcConfigGetFonts(held, FcSetApplication)};
    std::vector<FcPattern*> fonts[2];
    FcFontSet narrowed[2] = {};
    FcFontSet* sets[2] = {};
    int count = 0;
    bool any = false;
    for (int s = 0; s < 2; ++s) {
        if (!whole[s]) continue;
        gather(whole[s], file, fonts[s]);
        // Borrows the vector's storage, so `fonts` must stay unchanged until the match returns,
        // and these sets are never passed to FcFontSetDestroy.
        narrowed[s] = {static_cast<int>(fonts[s].size()), static_cast<int>(fonts[s].size()), fonts[s].data()};
        sets[count++] = &narrowed[s];
        any = any || !fonts[s].empty();
    }
    FcPattern* answer = any ? FcFontSetMatch(held, sets, count, pattern, result) : nullptr;
    FcConfigDestroy(held);
    return answer;
}

}  // namespace orvo::host
