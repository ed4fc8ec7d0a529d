// Finds active students by name, school code, parent name and parent phone;
// offered only while the nursery module is on. Stateless; runs on the
// query's worker connection.
#pragma once

#include "app/features/assistant/services/search_engine.h"

#include <QDate>

namespace orvo {

class StudentSearchable : public KindSearchable {
public:
    StudentSearchable();

    // Whole years from the birth date to `today`.
    [[nodiscard]] static int calculateAge(const QDate& birth, const QDate& today);
};

}  // namespace orvo
