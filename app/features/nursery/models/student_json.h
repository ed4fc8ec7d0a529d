// The JSON form of a student, the one other subsystems exchange: 34 keys in
// a fixed order, local date-times without a zone, the photo as byte values.
// Pure functions, any thread.
#pragma once

#include "app/models/student.h"

#include <QJsonObject>
#include <QString>

namespace orvo {

class StudentJson {
public:
    static constexpr int kKeyCount = 34;

    [[nodiscard]] static QJsonObject toJson(const Student& student);
    // "Student(id: 1, studentId: S1, name: Ann Smith, status: active)"
    [[nodiscard]] static QString toString(const Student& student);
    // Active while enrolled and not deleted.
    [[nodiscard]] static bool isActive(const Student& student);
};

}  // namespace orvo
