// Chooses the period of a contact statement: two typed dates read strictly
// as dd/MM/yyyy and a calendar of the twelve months of one year, where two
// taps pick a range. Its one output is the callback, called right before it
// closes: the range on "Apply", two empty values on "Clear", nothing on
// "Cancel". UI thread; opened modal over the statement page, deleted on close.
#pragma once

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvo {

class MonthCalendar;

class DateRangeSelectorDialog : public QDialog {
    Q_OBJECT
public:
    using RangeSelected = std::function<void(std::optional<QDate> start, std::optional<QDate> end)>;
    static constexpr char kDateFormat[] = "dd/MM/yyyy";

    DateRangeSelectorDialog(std::optional<QDate> initialStartDate, std::optional<QDate> initialEndDate,
                            RangeSelected onDateRangeSelected, QWidget* parent = nullptr);

    [[nodiscard]] std::optional<QDate> startDate() const { return startDate_; }
    [[nodiscard]] std::optional<QDate> endDate() const { return endDate_; }
    [[nodiscard]] int selectedYear() const { return selectedYear_; }
    [[nodiscard]] bool isSelectingStart() const { return isSelectingStart_; }
    [[nodiscard]] QLineEdit* startInput() const { return startInput_; }
    [[nodiscard]] QLineEdit* endInput() const { return endInput_; }
    [[nodiscard]] QPushButton* applyButton() const { return apply_; }
    [[nodiscard]] QPushButton* clearButton() const { return clear_; }
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
    [[nodiscard]] MonthCalendar* monthCalendar(int month) const;

    // A tap on a day of the calendar.
    void selectDay(const QDate& day);
    void setSelectedYear(int year);
    // A tap on the start (true) or end input box.
    void setSelectingStart(bool start);

    // A strict reading of "dd/MM/yyyy" to a real date; none otherwise.
    [[nodiscard]] static std::optional<QDate> parseDate(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] static QColor headSurface();
    void buildHead(QFrame* head);
    QFrame* buildCompactDateInput(bool start);
    QWidget* buildCalendars();
    QFrame* buildButtons();
    void parseStartDate(const QString& text);
    void parseEndDate(const QString& text);
    void updateTextFields();
    void refresh();
    // Both dates set and each field showing its date: a field left holding a
    // text that does not read as a date would apply the date it no longer shows.
    [[nodiscard]] bool canApply() const;

    std::optional<QDate> startDate_;
    std::optional<QDate> endDate_;
    int selectedYear_;
    bool isSelectingStart_ = true;
    RangeSelected onDateRangeSelected_;

    QLabel* year_ = nullptr;
    QFrame* startBox_ = nullptr;
    QFrame* endBox_ = nullptr;
    QLabel* startLabel_ = nullptr;
    QLabel* endLabel_ = nullptr;
    QLineEdit* startInput_ = nullptr;
    QLineEdit* endInput_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::vector<MonthCalendar*> months_;
};

}  // namespace orvo
