// Date and time boxes that take typing where they are clicked: Qt puts only
// the text cursor into a full section ("09"), so digits typed there are
// refused and only the arrows change the value. After a click the section
// under the pointer is selected, and what is typed replaces it. UI thread;
// the filter belongs to the box.
#pragma once

class QDateTimeEdit;

namespace orvo {

class TypedSections {
public:
    static void install(QDateTimeEdit* box);
};

}  // namespace orvo
