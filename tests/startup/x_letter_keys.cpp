#include "tests/startup/x_letter_keys.h"

#include <QList>
#include <QSet>

#include <X11/Xlib.h>

#include <memory>

namespace orvo::test {
namespace {

// A letter's keysym as xdotool and the toolkit read it: Latin-1's are its
// code points, others the code point over 0x1000000.
constexpr KeySym kUnicodeKeysyms = 0x1000000;
KeySym keysymOf(uint point)
{
    return point < 0x100 ? KeySym(point) : kUnicodeKeysyms + point;
}

bool isLetterKey(const KeySym* syms, int perKey)
{
    if (syms[0] < kUnicodeKeysyms + 0x100) return false;
    for (int i = 1; i < perKey; ++i)
        if (syms[i] != NoSymbol) return false;
    return true;
}

bool isEmptyKey(const KeySym* syms, int perKey)
{
    for (int i = 0; i < perKey; ++i)
        if (syms[i] != NoSymbol) return false;
    return true;
}

}  // namespace

bool bindLetterKeys(const QString& display, const QString& text)
{
    const std::unique_ptr<Display, int (*)(Display*)> x(XOpenDisplay(display.toLocal8Bit().constData()), XCloseDisplay);
    if (!x) return false;
    int low = 0;
    int high = 0;
    XDisplayKeycodes(x.get(), &low, &high);
    int perKey = 0;
    const std::unique_ptr<KeySym, int (*)(void*)> map(XGetKeyboardMapping(x.get(), KeyCode(low), high - low + 1, &perKey), XFree);
    if (!map || perKey < 1) return false;
    const auto symsOf = [&](int code) { return map.get() + (code - low) * perKey; };

    QSet<KeySym> onKeys;
    for (int code = low; code <= high; ++code)
        for (int i = 0; i < perKey; ++i)
            if (symsOf(code)[i] != NoSymbol) onKeys.insert(symsOf(code)[i]);
    QList<KeySym> wanted;
    for (const uint point : text.toUcs4()) {
        if (point < 0x80) continue;
        const KeySym sym = keysymOf(point);
        if (!onKeys.contains(sym) && !wanted.contains(sym)) wanted << sym;
    }
    if (wanted.isEmpty()) return true;

    // Spare keys first, then keys bound here before to letters this text lacks.
    QList<int> spare;
    QList<int> reusable;
    QSet<KeySym> inText;
    for (const uint point : text.toUcs4()) inText.insert(keysymOf(point));
    for (int code = low; code <= high; ++code) {
        if (isEmptyKey(symsOf(code), perKey)) spare << code;
        else if (isLetterKey(symsOf(code), perKey) && !inText.contains(symsOf(code)[0])) reusable << code;
    }
    spare << reusable;
    if (spare.size() < wanted.size()) return false;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        KeySym sym = wanted[i];
        XChangeKeyboardMapping(x.get(), spare[i], 1, &sym, 1);
    }
    XSync(x.get(), False);
    return true;
}

}  // namespace orvo::test
