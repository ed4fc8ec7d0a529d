// How the attendance week calendar divides the day: the slot length (15, 30
// or 60 minutes, or a custom number kept within 5..120) and the first and
// last hour shown, with a preview of the row count. Hands back the new
// settings on Save only; stores nothing. UI thread.
#pragma once

#include "app/features/nursery/widgets/week_calendar_layout.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace orvo {

class CalendarSettingsDialog : public QDialog {
public:
    static constexpr int kMinInterval = 5;
    static constexpr int kMaxInterval = 120;
    static constexpr int kBlankInterval = 30;

    explicit CalendarSettingsDialog(const CalendarSettings& settings, QWidget* parent = nullptr);

    // The custom field's text as minutes: not a whole number gives 30, then kept within 5..120.
    [[nodiscard]] static int customInterval(const QString& text);

    // The choices; 0 for Custom.
    void chooseInterval(int minutes);
    [[nodiscard]] bool isCustom() const { return custom_; }
    [[nodiscard]] QLineEdit* customField() const { return customField_; }
    [[nodiscard]] QTimeEdit* startField() const { return start_; }
    [[nodiscard]] QTimeEdit* endField() const { return end_; }
    [[nodiscard]] QString previewText() const;
    [[nodiscard]] int effectiveInterval() const;
    // What Save hands back.
    [[nodiscard]] CalendarSettings result() const;

private:
    QWidget* buildHeader();
    void refresh();

    int selected_ = 30;
    bool custom_ = false;
    QPushButton* chips_[4] = {};
    QWidget* customBox_ = nullptr;
    QLineEdit* customField_ = nullptr;
    QTimeEdit* start_ = nullptr;
    QTimeEdit* end_ = nullptr;
    QLabel* preview_ = nullptr;
};

}  // namespace orvo
