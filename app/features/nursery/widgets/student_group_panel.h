// The details panel of the selected class on the students page's Groups
// tab: picture, name and status, the class admin, teacher, enrolled and
// capacity figures, age range, schedule, the member list with remove
// buttons, and the description. It shows what the page hands it and reports taps.
// UI thread; owned by the students page.
#pragma once

#include "app/data/tables/school_tables.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace orvo {

struct GroupPanelData {
    db::StudentGroup group;
    qint64 enrolled = 0;
    std::optional<QString> adminName;
    bool isMainUser = false;
    std::vector<db::Student> members;
    bool membersLoading = false;
    // A member's status as the student cards word it; the stored word in capitals unless set.
    std::function<QString(const QString& status)> statusText;
};

class StudentGroupPanel : public QWidget {
    Q_OBJECT
public:
    explicit StudentGroupPanel(QWidget* parent = nullptr);

    void setData(const GroupPanelData& data);
    [[nodiscard]] const GroupPanelData& data() const { return data_; }

    // The admin field's value; none when the field is not shown (a class
    // without admin for someone who is not the main user).
    [[nodiscard]] static std::optional<QString> adminText(const db::StudentGroup& group,
                                                          const std::optional<QString>& adminName, bool isMainUser);
    [[nodiscard]] QStringList shownTexts() const;

signals:
    void closeRequested();
    void editRequested();
    void addMembersRequested();
    void removeMemberRequested(qint64 studentId);
    void memberTapped(qint64 studentId);
    void adminRequested();
    void createEventRequested();

private:
    void rebuild();
    // The body's parts, top to bottom.
    void addBarButtons(QVBoxLayout* col, QWidget* body);
    void addIdentity(QVBoxLayout* col, QWidget* body);
    void addAdminAndTeacher(QVBoxLayout* col, QWidget* body);
    void addFigures(QVBoxLayout* col, QWidget* body);
    void addMembers(QVBoxLayout* col, QWidget* body);
    void addDescription(QVBoxLayout* col, QWidget* body);
    QWidget* memberRow(const db::Student& s, QWidget* parent);

    GroupPanelData data_;
    QScrollArea* scroll_ = nullptr;
};

}  // namespace orvo
