// The profile panel of the employee page: avatar, name, status, role
// badges, contact details, department and join date, and the "Edit Profile"
// and "View Contact" buttons, which run the callbacks it is given. Keeps no
// state of its own. UI thread; owned by the page.
#pragma once

#include "app/features/hr/models/employee.h"
#include "app/features/hr/services/employee_card_facts.h"

#include <QFrame>
#include <QImage>

#include <functional>

class QVBoxLayout;

namespace orvo {

class EmployeeProfileCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int cardWidth = 280;

    static constexpr int avatarSize = 96;

    // `avatar`: the picture `EmployeeAvatar::renderImage` made for this
    // card's size off the UI thread; null: made here.
    EmployeeProfileCard(const Employee& employee, const EmployeeCardFacts& facts, std::function<void()> onEditProfile,
                        std::function<void()> onViewContact, QWidget* parent = nullptr, const QImage& avatar = {});

    // The employee's department as cards show it: the stored name, or the
    // fixed words for none, a lost one and a failed read in the program's language.
    [[nodiscard]] static QString departmentText(const Employee& employee, const EmployeeCardFacts& facts);

private:
    void buildQuickInfoItem(QVBoxLayout* column, char16_t icon, const QString& text, const char* name);
};

}  // namespace orvo
