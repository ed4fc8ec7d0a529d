// The event editor's texts that follow the language (its other labels are
// English only): the save checks and the infinite-recurrence warning, and
// the recurrence words of the type dialog. Picked by whether the active
// localisation is the English one. Stateless.
#pragma once

#include <QString>

class QWidget;

namespace orvo {

class EventEditorTexts {
public:
    explicit EventEditorTexts(const QWidget* context);

    [[nodiscard]] bool english() const { return english_; }
    [[nodiscard]] QString pick(const char* english, const char* arabic) const
    {
        return english_ ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
    }

    [[nodiscard]] QString needEventDate() const;
    [[nodiscard]] QString needPattern() const;
    [[nodiscard]] QString needWeekday() const;
    [[nodiscard]] QString needMonthlyRule() const;

private:
    bool english_;
};

}  // namespace orvo
