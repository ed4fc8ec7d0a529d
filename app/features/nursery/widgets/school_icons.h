#pragma once

#include "app/widgets/material_icons.h"

// The glyphs of the icon font the school screens draw, named once so that one glyph has one name.
namespace orvo::school_icon {

// Plain enumerators of char16_t, so a glyph passes wherever the icon font takes one.
enum : char16_t {

    // Moving about
    arrowBack = 0xe5c4,
    arrowForward = 0xe5c8,
    chevronLeft = 0xe5cb,
    chevronRight = 0xe5cc,

    // Steppers and lists
    expandLess = 0xe5ce,
    expandMore = 0xe5cf,
    keyboardArrowDown = 0xe313,
    keyboardArrowUp = 0xe316,

    // Marks
    check = 0xe5ca,
    checkCircle = MaterialIcons::checkCircle,
    cancel = 0xe5c9,
    radioUnchecked = 0xe836,

    // Finding
    refresh = 0xe5d5,
    search = 0xe8b6,
    searchOff = 0xea76,
    tune = 0xe429,
    settings = 0xe8b8,

    // Editing
    edit = 0xe3c9,
    save = 0xe161,
    archive = 0xe149,
    unarchive = 0xe169,

    // Time
    schedule = 0xe8b5,
    history = 0xe889,
    event = 0xe878,
    dateRange = 0xe916,
    calendarToday = 0xe935,

    // Repeats
    repeat = 0xe040,
    allInclusive = 0xeb3d,

    // Attendance
    login = 0xea77,
    logout = 0xe9ba,

    // People
    person = MaterialIcons::person,
    personAdd = 0xe7fe,
    personRemove = 0xef66,
    people = 0xe7fb,
    group = 0xe7ef,

    // Contact and money
    school = 0xe80c,
    phone = 0xe0cd,
    email = 0xe0be,
    subscriptions = 0xe064,
    wallet = 0xe850,

};

}  // namespace orvo::school_icon
