// One subject of the event attendance page: its status of the day, its name
// (with the child or parent it stands with), its kind, the session usage of
// its subscription, and the buttons of its actions. Everything it shows is
// given; the card reads nothing. SessionUsageIndicator is the usage line and
// bar. UI thread; children of the page's list.
#pragma once

#include "app/features/nursery/services/event_attendance_controller.h"

#include <QFrame>

class QToolButton;

namespace orvo {

class SessionUsageIndicator : public QFrame {
public:
    SessionUsageIndicator(const SessionUsageInfo& usage, QWidget* parent = nullptr);
    [[nodiscard]] static QColor statusColor(SessionStatus status);
};

class SubjectAttendanceCard : public QFrame {
    Q_OBJECT
public:
    struct Data {
        AttendanceSubject subject;
        std::optional<AttendanceRecord> record;
        bool requiresCheckout = false;
        SubjectCardInfo info;
        bool isEnabled = true;
        // Why the marks are greyed, for their tooltips; empty: the day is no occurrence.
        QString disabledReason;
        bool english = true;
    };

    explicit SubjectAttendanceCard(Data data, QWidget* parent = nullptr);

    [[nodiscard]] const AttendanceSubject& subject() const { return data_.subject; }
    [[nodiscard]] QToolButton* button(const QString& name) const;
    [[nodiscard]] static QColor statusColor(const std::optional<AttendanceRecord>& record);

signals:
    void checkInRequested();
    void checkOutRequested();
    void markAbsentRequested();
    // The typed check-in and check-out times, to set or correct.
    void timesRequested();
    void removeRequested();
    void editStartingDateRequested();

private:
    QWidget* buildBadge();
    QWidget* buildNames();
    QWidget* buildChips();
    QWidget* buildButtons();
    static QWidget* chip(QWidget* parent, const char* name, char16_t icon, const QString& text, const QColor& ink,
                         const QColor& fill);
    QToolButton* actionButton(const char* name, char16_t icon, const QColor& color, const QString& tooltip,
                              bool enabled);
    // "PRESENT · in 08:02 · out 15:30", in the card's language.
    [[nodiscard]] QString statusText(const AttendanceRecord& record) const;
    [[nodiscard]] QString pick(const char* english, const char* arabic) const
    {
        return data_.english ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
    }

    Data data_;
};

}  // namespace orvo
