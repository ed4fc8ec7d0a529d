// The typed arrival and departure of one subject on one day: two boxes that
// take a time as staff type it ("8:05", "0805", "13:00"), what was marked by
// whom and the corrections so far. A time that cannot be read is refused
// with a word and nothing is handed back; a box left as it was changes
// nothing. Writes nothing itself. UI thread; shown modally by its page.
#pragma once

#include "app/features/nursery/services/generic_attendance_service.h"

#include <QDialog>
#include <QTime>

#include <optional>

class QLabel;
class QLineEdit;

namespace orvo {

// What the user typed that differs from the record; none: unchanged.
struct AttendanceTimes {
    std::optional<QTime> checkIn;
    std::optional<QTime> checkOut;
};

class AttendanceTimesDialog : public QDialog {
public:
    AttendanceTimesDialog(const QString& name, std::optional<AttendanceRecord> record, bool english,
                          QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* checkInField() const { return checkIn_; }
    [[nodiscard]] QLineEdit* checkOutField() const { return checkOut_; }
    [[nodiscard]] QString errorText() const;
    // The changes, once accepted.
    [[nodiscard]] const AttendanceTimes& times() const { return times_; }

    void accept() override;

private:
    [[nodiscard]] QString pick(const char* english, const char* arabic) const
    {
        return english_ ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
    }
    // The time typed into `field`, or the refusal; an empty box reads as none.
    [[nodiscard]] std::optional<QString> read(QLineEdit* field, const QString& what, std::optional<QTime>& out) const;

    std::optional<AttendanceRecord> record_;
    bool english_ = true;
    QLineEdit* checkIn_ = nullptr;
    QLineEdit* checkOut_ = nullptr;
    QLabel* error_ = nullptr;
    AttendanceTimes times_;
};

}  // namespace orvo
