// The side panel of the students page for the selected student: profile,
// the primary parent/guardian (a linked contact) with its chat button, the
// secondary one typed on the record, this month's attendance, the balance
// and the three newest notes; or the statement of what the student owes.
// It only shows what the page hands it and reports taps. The details are
// built once and updated in place: rebuilding them on every selection and
// every landing of the figures held up a frame. UI thread; owned by the
// students page.
#pragma once

#include "app/data/tables/school_tables.h"
#include "app/features/nursery/services/student_balance_service.h"
#include "app/models/contact.h"

#include <QMap>
#include <QPixmap>
#include <QWidget>

#include <functional>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace orvo {
class StudentPanelSummary;
}

namespace orvo {

struct StudentPanelData {
    db::Student student;
    std::optional<QString> groupName;
    std::optional<Contact> linkedContact;
    QMap<QString, int> attendance;
    bool attendanceLoading = false;
    StudentStatement statement;
    bool balanceLoading = false;
    std::vector<db::StudentNote> notes;
    // The status as the student cards word it; the stored word in capitals unless set.
    std::function<QString(const QString& status)> statusText;
};

// One attachment chip of a note.
struct NoteChip {
    QString label;
    QString name;
    QString type;
    QByteArray bytes;
};

class StudentSidePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownNotes = 3;

    explicit StudentSidePanel(QWidget* parent = nullptr);

    void setData(StudentPanelData data);
    void showStatement(bool shown);
    [[nodiscard]] bool statementShown() const;
    [[nodiscard]] const StudentPanelData& data() const { return data_; }

    // Texts the panel shows.
    // The balance, kept in USD, in the business's main currency.
    [[nodiscard]] static QString balanceText(double balanceUsd);
    [[nodiscard]] static QString attendanceText(const QMap<QString, int>& stats, bool loading);
    // "View All (+n)" beyond the first three notes; empty otherwise.
    [[nodiscard]] static QString viewAllText(int noteCount);
    // Longer than 12 characters: the first 9 and "...".
    [[nodiscard]] static QString chipLabel(const QString& name);
    [[nodiscard]] static std::vector<NoteChip> chipsOf(const db::StudentNote& note);
    [[nodiscard]] static bool hasBalance(const db::Student& student);

    // The visible texts of the current view, top to bottom, for tests.
    [[nodiscard]] QStringList shownTexts() const;
    // The texts of the shown labels and buttons under `root`, in child order.
    [[nodiscard]] static QStringList visibleTexts(const QWidget* root);

signals:
    void closeRequested();
    void fullViewRequested(int initialTab);
    void chatRequested(const Contact& contact);
    void callRequested(const QString& phone);
    void attendanceRequested();
    void statementRequested();
    void statementClosed();
    void documentTapped(int position);
    void addNoteRequested();
    void attachmentRequested(const NoteChip& chip);

private:
    // One of the three newest notes.
    struct NoteSlot {
        QWidget* item = nullptr;
        QLabel* author = nullptr;  // after a person icon
        QLabel* time = nullptr;    // after a clock icon
        QLabel* text = nullptr;
        QWidget* chips = nullptr;
    };

    void buildDetails();
    void buildSummary(QVBoxLayout* col, QWidget* body);
    void buildNotesSection(QVBoxLayout* col, QWidget* body);
    void updateDetails();
    void updateNotes();
    void updateChips(NoteSlot& slot, const db::StudentNote& note);
    void rebuildStatement();
    QWidget* documentCard(const Invoice& document, int position);

    StudentPanelData data_;
    QStackedWidget* views_ = nullptr;
    QScrollArea* detailsScroll_ = nullptr;
    QScrollArea* statementScroll_ = nullptr;
    // The statement is built when shown; a change of data while hidden
    // leaves it to be built again.
    bool statementStale_ = true;

    QPushButton* fullView_ = nullptr;
    QToolButton* close_ = nullptr;
    StudentPanelSummary* summary_ = nullptr;
    QByteArray avatarPhoto_;  // the photo the avatar shows, to decode it once
    QPixmap avatarPixmap_;
    QLabel* notesTitle_ = nullptr;
    QLabel* notesCount_ = nullptr;
    QPushButton* addNote_ = nullptr;
    QLabel* noNotes_ = nullptr;
    NoteSlot notes_[kShownNotes];
    QPushButton* viewAll_ = nullptr;
};

}  // namespace orvo
