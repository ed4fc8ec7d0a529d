// Keys of their own, for as long as the X display lasts, for the letters its
// keyboard map lacks (Arabic on Xvfb's map). xdotool's `type` binds such a
// letter to a spare key for the moment of its press and takes the binding
// back at once; a program busy at that moment reads the map after it was
// taken back and gets no letter. `type` looks letters up by character and
// finds none on a key bound to a letter's keysym, so it binds its own even
// then (and clears ours); `key` with the keysyms' names presses the keys bound
// here, with no binding of xdotool's own.
#pragma once

#include "tests/startup/x_display.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace orvo::test {

// Binds every letter of `text` that has no key on the display `display` to a
// spare key of its own, reusing the keys bound so for letters `text` lacks
// once no spare is left; true when every letter of `text` has a key then.
bool bindLetterKeys(const QString& display, const QString& text);

// `text` typed into the focused window `delayMs` apart: plain text by
// `xdotool type`, any other through keys bound for its letters first, each
// pressed by its keysym's name. Without spare keys enough the letters go one
// at a time through xdotool's own bindings, as the least bad, `between` run
// after each (a program's console read meanwhile).
bool typeLetters(const XDisplay& x, const QString& text, int delayMs = 40, const std::function<void()>& between = {});

// `text` as the keysym names `xdotool key` takes, one a letter: "a", "space",
// "question", "U0635".
[[nodiscard]] QStringList letterKeyNames(const QString& text);

}  // namespace orvo::test
