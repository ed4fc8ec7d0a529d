// Code points of the Material Icons glyphs the settings screens show, in one
// table so that a screen's icon is named once whichever page draws it.
#pragma once

namespace orvo {

struct SettingsIcons {
    static constexpr char16_t abc = 0xeb94;
    static constexpr char16_t add = 0xe145;
    static constexpr char16_t arrowForward = 0xe5e1;
    static constexpr char16_t back = 0xe5c4;
    static constexpr char16_t business = 0xe0af;
    static constexpr char16_t cart = 0xe8cc;
    static constexpr char16_t check = 0xe5ca;
    static constexpr char16_t compact = 0xe42b;
    static constexpr char16_t edit = 0xe3c9;
    static constexpr char16_t forward = 0xe5c8;  // back on a right-to-left page
    static constexpr char16_t globe = 0xe894;
    static constexpr char16_t grid = 0xe9b0;
    static constexpr char16_t history = 0xe889;
    static constexpr char16_t image = 0xe3f4;
    static constexpr char16_t info = 0xe88e;
    static constexpr char16_t key = 0xe73c;
    static constexpr char16_t label = 0xe892;
    static constexpr char16_t leftToRight = 0xe165;
    static constexpr char16_t list = 0xe896;
    static constexpr char16_t logout = 0xe9ba;
    static constexpr char16_t menu = 0xe5d2;
    static constexpr char16_t menuOpen = 0xe9bd;
    static constexpr char16_t money = 0xe227;
    static constexpr char16_t moon = 0xe51c;
    static constexpr char16_t palette = 0xe40a;
    static constexpr char16_t payment = 0xe8a1;
    static constexpr char16_t person = 0xe7fd;
    static constexpr char16_t print = 0xe8ad;
    static constexpr char16_t printDisabled = 0xe9cf;
    static constexpr char16_t receipt = 0xe8b0;
    static constexpr char16_t refresh = 0xe5d5;
    static constexpr char16_t remove = 0xe872;
    static constexpr char16_t restaurant = 0xe56c;
    static constexpr char16_t returnArrow = 0xe860;
    static constexpr char16_t save = 0xe161;
    static constexpr char16_t search = 0xe8b6;
    static constexpr char16_t searchOff = 0xea76;
    static constexpr char16_t settings = 0xe8b8;
    static constexpr char16_t sideBar = 0xf114;
    static constexpr char16_t store = 0xe8d1;
    static constexpr char16_t storefront = 0xea12;
    static constexpr char16_t sun = 0xe430;
    static constexpr char16_t tables = 0xeac6;
    static constexpr char16_t textFields = 0xe262;
    static constexpr char16_t till = 0xf17e;
    static constexpr char16_t tune = 0xe429;
    static constexpr char16_t upload = 0xf09b;
    static constexpr char16_t warehouse = 0xebb8;
    static constexpr char16_t waterDrop = 0xe798;
};

}  // namespace orvo
