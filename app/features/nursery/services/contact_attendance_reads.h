// The attendance the contact screens show and link, read and written by this
// feature's services: the composition root hands it to the contact pages.
#pragma once

#include "app/features/contacts/services/contact_attendance_port.h"

namespace orvo {

// One port for the process; it holds no state of its own.
[[nodiscard]] ContactAttendance attendanceForContacts();

}  // namespace orvo
