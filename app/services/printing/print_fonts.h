// The fonts of printed documents and the Arabic rule. User texts that may hold
// Arabic are set in Noto Sans Arabic; every other text in Noto Sans, the
// embedded font that takes the place of the PDF base font Helvetica. Both come
// from data/fonts beside the program, else from the system's fonts. The loaded
// families are kept for the process once a load succeeded; a failed load is
// tried again next time. Any thread (the font database is locked by Qt).
#pragma once

#include <QFont>
#include <QString>

namespace orvo {

class PrintFonts {
public:
    static constexpr char kArabicFamily[] = "Noto Sans Arabic";
    static constexpr char kLatinFamily[] = "Noto Sans";
    static constexpr char kArabicAsset[] = "NotoSansArabic-Regular.ttf";

    // True when the text holds a letter of U+0600-06FF, U+0750-077F,
    // U+08A0-08FF, U+FB50-FDFF or U+FE70-FEFF.
    [[nodiscard]] static bool containsArabic(const QString& text);

    // The family of Arabic-capable texts: the kept one, else loaded now; the
    // Latin family when loading fails ("Failed to load Arabic font: <error>"
    // is logged and nothing is kept).
    [[nodiscard]] static QString arabicFamily();
    // The family of every other text (loaded with the Arabic one).
    [[nodiscard]] static QString latinFamily();

    // The folder holding the font files; data/fonts beside the program by default.
    static void setFontDir(const QString& dir);
    [[nodiscard]] static QString fontDir();
    // Tests: forget the kept font so the next call loads again.
    static void resetForTesting();
    // How many times the Arabic asset was read (tests: once per process).
    [[nodiscard]] static int loadCount();
};

}  // namespace orvo
