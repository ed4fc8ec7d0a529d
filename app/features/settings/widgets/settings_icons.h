// Code points of the Material Icons glyphs the settings screens show, in one
// table so that a screen's icon is named once whichever page draws it.
#pragma once

namespace orvo {

// An unscoped enumeration over char16_t, so that a name passes as the code
// point wherever an icon is asked for.
namespace SettingsIcons {
enum : char16_t {
    abc = 0xeb94,
    add = 0xe145,
    arrowForward = 0xe5e1,
    back = 0xe5c4,
    business = 0xe0af,
    cart = 0xe8cc,
    check = 0xe5ca,
    compact = 0xe42b,
    edit = 0xe3c9,
    forward = 0xe5c8,  // back on a right-to-left page
    globe = 0xe894,
    grid = 0xe9b0,
    history = 0xe889,
    image = 0xe3f4,
    info = 0xe88e,
    key = 0xe73c,
    label = 0xe892,
    leftToRight = 0xe165,
    list = 0xe896,
    logout = 0xe9ba,
    menu = 0xe5d2,
    menuOpen = 0xe9bd,
    money = 0xe227,
    moon = 0xe51c,
    palette = 0xe40a,
    payment = 0xe8a1,
    person = 0xe7fd,
    print = 0xe8ad,
    printDisabled = 0xe9cf,
    receipt = 0xe8b0,
    refresh = 0xe5d5,
    remove = 0xe872,
    restaurant = 0xe56c,
    returnArrow = 0xe860,
    save = 0xe161,
    search = 0xe8b6,
    searchOff = 0xea76,
    settings = 0xe8b8,
    sideBar = 0xf114,
    store = 0xe8d1,
    storefront = 0xea12,
    sun = 0xe430,
    tables = 0xeac6,
    textFields = 0xe262,
    till = 0xf17e,
    tune = 0xe429,
    upload = 0xf09b,
    warehouse = 0xebb8,
    waterDrop = 0xe798,
};
}  // namespace SettingsIcons

}  // namespace orvo
