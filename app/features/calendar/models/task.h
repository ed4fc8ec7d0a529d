// A calendar task as the task screens see it: its row of `tasks` with the
// contacts linked through `task_contacts`. Converted to and from the row by
// TaskService; this file holds the stored form's list encodings (weekday
// list, JSON arrays of Base64 contents) that other devices read as well.
#pragma once

#include "app/models/contact.h"

#include <QColor>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace orvo {

struct Task {
    qint64 id = 0;
    QString title;
    QString description;
    QDateTime dateTime;
    bool isCompleted = false;
    bool isCancelled = false;
    QRgb color = 0xFF2196F3;
    std::optional<QString> priority;
    std::optional<QString> category;
    std::vector<Contact> assignedContacts;
    std::optional<qint64> assignedStudentId;
    bool isPostponed = false;
    std::optional<QString> originalTaskId;
    std::optional<QString> postponedFromTaskId;
    int durationMinutes = 30;
    bool isRecurring = false;
    std::optional<std::vector<int>> recurringDays;
    std::optional<int> recurringOccurrences;
    std::optional<QDateTime> recurringEndDate;
    std::optional<QString> recurringParentId;
    std::optional<QStringList> attachmentNames;
    // Base64 contents; a listing leaves them unread (absent) while the names
    // are present, and `attachmentsLoaded` says so.
    std::optional<QStringList> attachmentData;
    std::optional<QStringList> attachmentTypes;
    std::optional<qint64> calendarId;
    bool attachmentsLoaded = true;

    // Fields given replace the task's; none keeps its value, so this never clears one.
    struct Changes {
        std::optional<qint64> id;
        std::optional<QString> description;
        std::optional<QDateTime> dateTime;
        std::optional<bool> isCompleted;
        std::optional<bool> isCancelled;
        std::optional<qint64> assignedStudentId;
        std::optional<bool> isPostponed;
        std::optional<int> durationMinutes;
        std::optional<bool> isRecurring;
        std::optional<std::vector<int>> recurringDays;
        std::optional<int> recurringOccurrences;
        std::optional<QDateTime> recurringEndDate;
        std::optional<QString> recurringParentId;
    };
    [[nodiscard]] Task copyWith(const Changes& changes) const;

    // The JSON form in its fixed key order (21 keys; no postponement fields).
    using JsonFields = std::vector<std::pair<QString, QJsonValue>>;
    [[nodiscard]] JsonFields toJson() const;

    [[nodiscard]] QString assignedContactNames() const;
    [[nodiscard]] bool hasAttachments() const { return attachmentNames && !attachmentNames->isEmpty(); }
    [[nodiscard]] QRgb priorityColor() const;
    [[nodiscard]] QString formattedTime() const;      // "09:05"
    [[nodiscard]] QString formattedDateTime() const;  // "03/07/2025 at 14:30"

    // Stored form of the lists. Days: "1, ,3,x,5" reads 1,3,5; NULL or "" is
    // absent; an empty or absent list writes NULL.
    [[nodiscard]] static std::optional<std::vector<int>> parseRecurringDays(const std::optional<QString>& text);
    [[nodiscard]] static std::optional<QString> recurringDaysText(const std::optional<std::vector<int>>& days);
    // A JSON array of strings; anything else is absent, with `error` set.
    [[nodiscard]] static std::optional<QStringList> parseTextList(const std::optional<QString>& text,
                                                                  QString* error = nullptr);
    [[nodiscard]] static std::optional<QString> textListJson(const std::optional<QStringList>& list);

    bool operator==(const Task&) const = default;
};

}  // namespace orvo
