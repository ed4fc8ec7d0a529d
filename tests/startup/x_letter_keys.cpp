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

// A key bound here: one Unicode letter, which the server repeats for its
// second group when read back (the media keys' keysyms lie above Unicode's).
bool isLetterKey(const KeySym* syms, int perKey)
{
    if (syms[0] < kUnicodeKeysyms + 0x100 || syms[0] > kUnicodeKeysyms + 0x10ffff) return false;
    for (int i = 1; i < perKey; ++i)
        if (syms[i] != NoSymbol && syms[i] != syms[0]) return false;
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

QStringList letterKeyNames(const QString& text)
{
    QStringList names;
    for (const uint point : text.toUcs4()) {
        // Xlib names a Unicode keysym in memory of its own that is never
        // freed: those names are made here.
        if (point == '\n') names << QStringLiteral("Return");
        else if (point == '\t') names << QStringLiteral("Tab");
        else if (const char* name = point < 0x100 ? XKeysymToString(keysymOf(point)) : nullptr) names << QString::fromLatin1(name);
        else names << QStringLiteral("U") + QString::number(point, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    }
    return names;
}

bool typeLetters(const XDisplay& x, const QString& text, int delayMs, const std::function<void()>& between)
{
    const QString delay = QString::number(delayMs);
    bool plain = true;
    for (const QChar c : text) plain = plain && c.unicode() < 0x80;
    if (plain) return x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), delay, text}).has_value();
    if (bindLetterKeys(x.name(), text))
        return x.xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), delay} + letterKeyNames(text)).has_value();
    for (const QChar c : text) {
        if (!x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("150"), QString(c)})) return false;
        if (between) between();
    }
    return true;
}

}  // namespace orvo::test
