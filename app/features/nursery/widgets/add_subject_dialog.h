// "Add Subjects to Event": tabs of contacts, groups, and (with their modules)
// students and subscriptions, one search for all, the starting date of the
// new links with its backdating reason, and "Add Selected", disabled while
// adding runs. The state and the adding are AddSubjectController's; the
// questions (a day, a reason, a group's threshold) go through Prompts so that
// tests can answer them. UI thread; modal over the attendance page.
#pragma once

#include "app/features/nursery/services/add_subject_controller.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

namespace orvo {

class AppDatabase;

class AddSubjectDialog : public QDialog {
public:
    struct Prompts {
        std::function<std::optional<QDate>(QDate initial)> pickDate;
        // The trimmed reason, or none when cancelled.
        std::function<std::optional<QString>()> askReason;
        AddSubjectController::AskThreshold askThreshold;
    };

    AddSubjectDialog(AppDatabase& db, qint64 eventId, std::vector<AttendanceSubject> existingSubjects,
                     AddSubjectController::Options options, Prompts prompts = {}, QWidget* parent = nullptr);

    [[nodiscard]] AddSubjectController& controller() { return controller_; }
    [[nodiscard]] QTabWidget* tabs() const { return tabs_; }
    [[nodiscard]] QLineEdit* searchField() const { return search_; }
    [[nodiscard]] QPushButton* addButton() const { return add_; }
    [[nodiscard]] QListWidget* list(const QString& name) const;
    [[nodiscard]] QString selectedText() const;
    [[nodiscard]] QString startingDateText() const;
    // The starting-date panel folds into one line that names the day.
    [[nodiscard]] bool startingDatePickerShown() const;
    [[nodiscard]] QString startingDateLineText() const;
    void showStartingDatePicker(bool shown);

    void chooseStartingDate();
    void addSelected();

    // The dialog's size on a screen whose free area is `available`: 600 by
    // 700, less where the screen (with room for the window's frame) is smaller.
    [[nodiscard]] static QSize sizeWithin(const QSize& available);

    // Opens the dialog with the modules' switches `featureOn` answers; true
    // when subjects were added.
    static bool open(AppDatabase& db, qint64 eventId, const std::vector<AttendanceSubject>& existing,
                     const std::function<bool(const QString&)>& featureOn, QWidget* parent);

protected:
    // A tap on the starting-date line opens the day picker.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFooter();
    QWidget* buildDatePanel(QWidget* parent);
    QListWidget* newList(const char* name);
    void refreshLists();
    void refreshFooter();

    AppDatabase& db_;
    AddSubjectController controller_;
    Prompts prompts_;
    QLineEdit* search_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QListWidget* contacts_ = nullptr;
    QListWidget* groups_ = nullptr;
    QListWidget* students_ = nullptr;
    QListWidget* subscriptions_ = nullptr;
    QWidget* datePanel_ = nullptr;
    QPushButton* dateLine_ = nullptr;
    QLabel* startingDate_ = nullptr;
    QLabel* backdatedMark_ = nullptr;
    QWidget* dateTap_ = nullptr;
    QLabel* selected_ = nullptr;
    QPushButton* add_ = nullptr;
    bool filling_ = false;
};

}  // namespace orvo
