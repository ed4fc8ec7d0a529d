// Date and time boxes that take typing where they are clicked: Qt puts only
// the text cursor into a full section ("09"), so digits typed there are
// refused and only the arrows change the value. After a click the section
// under the pointer is selected, and what is typed replaces it. UI thread;
// the filters belong to the box.
#pragma once

class QDateTimeEdit;

namespace orvo {

class TypedSections {
public:
    static void install(QDateTimeEdit* box);
    // The same, and a time typed from the hours on (the box tabbed into or
    // selected whole, or its hours clicked) is one whole time read as every
    // typed time is (ClockTime: "8" is 08:00, "8:00", "0800", "13:00"),
    // shown as it grows; typed into the minutes it is the minutes. A key
    // that can no longer make a time is refused.
    static void installTime(QDateTimeEdit* box);
};

}  // namespace orvo
