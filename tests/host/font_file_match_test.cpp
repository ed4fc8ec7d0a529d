#include "host/font_file_match.h"

#include <QFont>
#include <QFontMetrics>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

using orvo::host::FontFileMatch;

extern "C" FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result);

namespace {

using Match = FcPattern* (*)(FcConfig*, FcPattern*, FcResult*);

// fontconfig's own FcFontMatch: this program defines one of its own, as orvo does.
Match fontconfigMatch()
{
    static const auto match = reinterpret_cast<Match>(dlsym(RTLD_NEXT, "FcFontMatch"));
    return match;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { if (p) FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The pattern Qt asks with when it sets up a font engine: the family, the
// engine's file and index and its pixel size, through the configuration's
// rules and fontconfig's defaults.
Pattern enginePattern(FcConfig* config, const char* family, std::vector<std::string> files, int index, double px)
{
    Pattern p(FcPatternCreate());
    FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    for (const std::string& file : files)
        FcPatternAddString(p.get(), FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
    if (!files.empty()) FcPatternAddInteger(p.get(), FC_INDEX, index);
    FcPatternAddDouble(p.get(), FC_PIXEL_SIZE, px);
    FcConfigSubstitute(config, p.get(), FcMatchPattern);
    FcDefaultSubstitute(p.get());
    return p;
}

std::string described(FcPattern* p)
{
    if (!p) return "(none)";
    FcChar8* text = FcPatternFormat(
        p, reinterpret_cast<const FcChar8*>("%{family} %{style} %{weight} %{pixelsize}px %{file} hinting %{hinting} "
                                            "%{hintstyle} antialias %{antialias} rgba %{rgba} lcd %{lcdfilter}"));
    std::string s = text ? reinterpret_cast<const char*>(text) : "?";
    FcStrFree(text);
    return s;
}

// Both answers for `pattern`: fontconfig's over every font, and FontFileMatch's.
void expectSameAnswer(FcConfig* config, FcPattern* pattern, const std::string& what)
{
    FcResult theirsResult = FcResultNoMatch;
    FcResult oursResult = FcResultNoMatch;
    const Pattern theirs(fontconfigMatch()(config, pattern, &theirsResult));
    const Pattern ours(FontFileMatch::match(config, pattern, &oursResult));
    ASSERT_TRUE(theirs) << what;
    ASSERT_TRUE(ours) << what;
    EXPECT_TRUE(FcPatternEqual(theirs.get(), ours.get()))
        << what << "\nfontconfig: " << described(theirs.get()) << "\nours:       " << described(ours.get());
    EXPECT_EQ(theirsResult, oursResult) << what;
}

std::string fileOf(FcPattern* font)
{
    FcChar8* file = nullptr;
    return FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch ? reinterpret_cast<const char*>(file) : "";
}

// Every font of this machine's configuration (the user's own rules with it),
// asked for as Qt asks for it, at a text size and a heading size.
TEST(FontFileMatch, AnswersAsFontconfigForEveryFontOfTheConfiguration)
{
    ASSERT_TRUE(FcInit());
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
    ASSERT_TRUE(fonts && fonts->nfont > 0);
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* family = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        for (const double px : {13.0, 56.0}) {
            const Pattern p =
                enginePattern(nullptr, reinterpret_cast<const char*>(family), {fileOf(font)}, index, px);
            expectSameAnswer(nullptr, p.get(), fileOf(font) + " at " + std::to_string(px));
        }
    }
}

// A configuration of a few fonts, with the fonts that make the narrowing
// matter: one with no file, which fontconfig does not score on the file, and
// a second face of one file.
class SmallConfiguration : public ::testing::Test {
protected:
    void SetUp() override
    {
        config_ = FcConfigCreate();
        for (const char* file : {kRegular, kBold, kDejaVu})
            ASSERT_TRUE(FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(file))) << file;
    }
    void TearDown() override { FcConfigDestroy(config_); }

    FcPattern* font(const char* file)
    {
        FcFontSet* set = FcConfigGetFonts(config_, FcSetApplication);
        for (int i = 0; i < set->nfont; ++i)
            if (fileOf(set->fonts[i]) == file) return set->fonts[i];
        return nullptr;
    }
    // A copy of `file`'s font added after the others, changed by `change`.
    template <typename Change>
    void addCopy(const char* file, Change change)
    {
        FcPattern* copy = FcPatternDuplicate(font(file));
        change(copy);
        FcFontSetAdd(FcConfigGetFonts(config_, FcSetApplication), copy);
    }

    static constexpr const char* kRegular = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
    static constexpr const char* kBold = "/usr/share/fonts/opentype/inter/Inter-Bold.otf";
    static constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    FcConfig* config_ = nullptr;
};

TEST_F(SmallConfiguration, AnswersAsFontconfigWhereTheFileDecides)
{
    // Inter Regular without its file: it ties with the bold face on the file
    // and beats it on the weight, so fontconfig answers with it for Inter Bold.
    addCopy(kRegular, [](FcPattern* p) { FcPatternDel(p, FC_FILE); });
    // A second, bold, face of the regular file (as in a collection): the index
    // is not a criterion, the weight picks the first face.
    addCopy(kRegular, [](FcPattern* p) {
        FcPatternDel(p, FC_INDEX);
        FcPatternAddInteger(p, FC_INDEX, 1);
        FcPatternDel(p, FC_WEIGHT);
        FcPatternAddInteger(p, FC_WEIGHT, FC_WEIGHT_BOLD);
    });
    struct Case {
        const char* what;
        const char* family;
        const char* file;
        int index;
        double px;
    };
    const Case cases[] = {
        {"regular face", "Inter", kRegular, 0, 16},
        {"the second face of the regular file", "Inter", kRegular, 1, 16},
        {"bold face, beaten by the font with no file", "Inter", kBold, 0, 20},
        {"another family's file", "DejaVu Sans", kDejaVu, 0, 14},
        {"a family that is not the file's", "Material Icons", kDejaVu, 0, 24},
    };
    for (const Case& c : cases) {
        const Pattern p = enginePattern(config_, c.family, {c.file}, c.index, c.px);
        expectSameAnswer(config_, p.get(), c.what);
    }
    // The fixture is what it says: fontconfig answers for the bold file with
    // the regular face that has no file (which takes the pattern's).
    FcResult result;
    const Pattern bold(fontconfigMatch()(config_, enginePattern(config_, "Inter", {kBold}, 0, 20).get(), &result));
    ASSERT_TRUE(bold);
    double weight = 0;
    ASSERT_EQ(FcPatternGetDouble(bold.get(), FC_WEIGHT, 0, &weight), FcResultMatch);
    EXPECT_EQ(weight, FC_WEIGHT_REGULAR);
}

TEST_F(SmallConfiguration, LeavesToFontconfigWhatTheFileDoesNotDecide)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"no file", {}},
        {"a file the configuration does not hold", {"/usr/share/fonts/opentype/inter/Inter-Thin.otf"}},
        {"two files", {kRegular, kBold}},
    };
    for (const Case& c : cases) {
        FcResult result;
        const Pattern p = enginePattern(config_, "Inter", c.files, 0, 16);
        EXPECT_EQ(FontFileMatch::match(config_, p.get(), &result), nullptr) << c.what;
    }
}

// What Qt's font engines call is this program's FcFontMatch, as in orvo,
// whose dynamic symbols must hold it for the libraries to reach it.
TEST(FontFileMatch, IsWhatTheLibrariesReach)
{
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "FcFontMatch"), reinterpret_cast<void*>(&FcFontMatch));
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(17);
    EXPECT_GT(QFontMetrics(font).horizontalAdvance(QStringLiteral("Sign In")), 0);

    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(ORVO_BINARY)});
    ASSERT_TRUE(nm.waitForFinished(60000));
    EXPECT_TRUE(nm.readAllStandardOutput().contains(" T FcFontMatch\n"));
}

}  // namespace
