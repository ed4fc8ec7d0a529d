// The Material glyphs the till draws, each named once by what it shows.
#pragma once

namespace orvo::till_icon {

// The values are code points of Unicode's private use area, so they mean these pictures only in
// the Material icon font; in another font they show as an empty box or something unrelated. The
// entries run in ascending order of code, which makes a glyph listed twice easy to spot.
inline constexpr char16_t warning = 0xe002;
inline constexpr char16_t playArrow = 0xe037;
inline constexpr char16_t subscriptions = 0xe064;
inline constexpr char16_t add = 0xe145;
inline constexpr char16_t addCircle = 0xe147;
inline constexpr char16_t backspace = 0xe14a;
inline constexpr char16_t inbox = 0xe156;
inline constexpr char16_t remove = 0xe15b;
inline constexpr char16_t removeCircle = 0xe15c;
inline constexpr char16_t save = 0xe161;
inline constexpr char16_t attachMoney = 0xe227;
inline constexpr char16_t notes = 0xe26c;
// Not interchangeable with arrowDropDown, expandMore or arrowDownward: each is a separate code
// with its own drawing.
inline constexpr char16_t arrowDown = 0xe313;  // keyboard_arrow_down
inline constexpr char16_t arrowUp = 0xe316;    // keyboard_arrow_up
inline constexpr char16_t edit = 0xe3c9;
inline constexpr char16_t pdf = 0xe415;
inline constexpr char16_t personOff = 0xe510;
inline constexpr char16_t walkIn = 0xe536;  // directions_walk
inline constexpr char16_t layers = 0xe53b;
inline constexpr char16_t localOffer = 0xe54e;
inline constexpr char16_t localShipping = 0xe558;
inline constexpr char16_t kitchen = 0xe56c;
inline constexpr char16_t arrowDropDown = 0xe5c5;
inline constexpr char16_t arrowForward = 0xe5c8;
inline constexpr char16_t check = 0xe5ca;
// The chevrons and arrowForward are fixed pictures. Nothing here swaps left for right in a
// right-to-left layout, so the code that draws one picks the side.
inline constexpr char16_t chevronLeft = 0xe5cb;
inline constexpr char16_t chevronRight = 0xe5cc;
inline constexpr char16_t close = 0xe5cd;
inline constexpr char16_t expandLess = 0xe5ce;
inline constexpr char16_t expandMore = 0xe5cf;
inline constexpr char16_t refresh = 0xe5d5;
inline constexpr char16_t arrowDownward = 0xe5db;
inline constexpr char16_t person = 0xe7fd;
inline constexpr char16_t personAdd = 0xe7fe;
inline constexpr char16_t school = 0xe80c;
inline constexpr char16_t returns = 0xe860;
inline constexpr char16_t creditCard = 0xe870;
inline constexpr char16_t trash = 0xe872;
inline constexpr char16_t description = 0xe873;
inline constexpr char16_t event = 0xe878;
inline constexpr char16_t history = 0xe889;
inline constexpr char16_t lock = 0xe897;
inline constexpr char16_t lockOpen = 0xe898;
inline constexpr char16_t payment = 0xe8a1;  // also the point of sale's mark
inline constexpr char16_t print = 0xe8ad;
inline constexpr char16_t receipt = 0xe8b0;
inline constexpr char16_t schedule = 0xe8b5;
inline constexpr char16_t shoppingCart = 0xe8cc;
inline constexpr char16_t today = 0xe8df;
inline constexpr char16_t bolt = 0xea0b;
inline constexpr char16_t tableRestaurant = 0xea64;
inline constexpr char16_t discount = 0xeb47;
inline constexpr char16_t percent = 0xeb58;
inline constexpr char16_t sell = 0xf05b;
// A char16_t holds one UTF-16 unit, so an entry has to stay at or below 0xffff, as 0xf17e does; a
// larger code point would lose its upper bits and name another glyph.
inline constexpr char16_t pointOfSale = 0xf17e;

}  // namespace orvo::till_icon
