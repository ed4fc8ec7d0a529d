// The Material Icons code points the chat's screens draw, by the icon's
// name: one glyph serves several of them (back, send, add, delete ...).
#pragma once

namespace orvo::chat_glyphs {

// The values lie in Unicode's private use area, below 0x10000, so a single char16_t holds each of
// them. They show as icons only when drawn in the Material Icons font; another font has no such
// shapes for them.
inline constexpr char16_t add = 0xe145;
inline constexpr char16_t arrowBack = 0xe5c4;
// This and arrowUp are the keyboard arrows, different glyphs from arrowUpward further down.
inline constexpr char16_t arrowDown = 0xe313;  // keyboard_arrow_down
// Back and forward are fixed shapes that do not turn with the layout direction; a right-to-left
// screen has to choose or mirror them itself.
inline constexpr char16_t arrowForward = 0xe5c8;
inline constexpr char16_t arrowUp = 0xe316;  // keyboard_arrow_up
inline constexpr char16_t arrowUpward = 0xe5d8;
inline constexpr char16_t atSign = 0xe0e6;  // alternate_email
inline constexpr char16_t block = 0xe14b;
inline constexpr char16_t brokenImage = 0xe3ad;
inline constexpr char16_t chevronLeft = 0xe5cb;
inline constexpr char16_t chevronRight = 0xe5cc;
inline constexpr char16_t close = 0xe5cd;
inline constexpr char16_t done = 0xe876;
inline constexpr char16_t doneAll = 0xe877;
inline constexpr char16_t download = 0xe2c4;
inline constexpr char16_t edit = 0xe3c9;
inline constexpr char16_t emoji = 0xea22;
inline constexpr char16_t exitToApp = 0xe879;
inline constexpr char16_t folder = 0xe2c7;
inline constexpr char16_t forward = 0xe154;
inline constexpr char16_t infoOutline = 0xe88f;
inline constexpr char16_t keyboard = 0xe312;
inline constexpr char16_t lockOpen = 0xe898;
inline constexpr char16_t mic = 0xe029;
inline constexpr char16_t notes = 0xe26c;
inline constexpr char16_t moreVert = 0xe5d4;
inline constexpr char16_t pause = 0xe034;
inline constexpr char16_t phone = 0xe0cd;
inline constexpr char16_t play = 0xe037;
inline constexpr char16_t playCircle = 0xe1c4;
inline constexpr char16_t removeCircleOutline = 0xe15d;
inline constexpr char16_t schedule = 0xe8b5;
inline constexpr char16_t search = 0xe8b6;
inline constexpr char16_t send = 0xe163;
inline constexpr char16_t star = 0xe838;
// Named differently from its icon because delete is a C++ keyword.
inline constexpr char16_t trash = 0xe872;  // "delete"
inline constexpr char16_t videocam = 0xe04b;

}  // namespace orvo::chat_glyphs
