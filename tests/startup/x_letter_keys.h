// Keys of their own, for as long as the X display lasts, for the letters its
// keyboard map lacks (Arabic on Xvfb's map). xdotool types such a letter by
// binding it to a spare key for the moment of its press and taking the
// binding back at once; a program busy at that moment reads the map after it
// was taken back and gets no letter. A letter already on a key is typed
// through that key, with no binding of xdotool's own.
#pragma once

#include <QString>

namespace orvo::test {

// Binds every letter of `text` that has no key on the display `display` to a
// spare key of its own, reusing the keys bound so for letters `text` lacks
// once no spare is left; true when every letter of `text` has a key then.
bool bindLetterKeys(const QString& display, const QString& text);

}  // namespace orvo::test
