// A contact's role ("Customer", "Vendor", "Student", "Employee") as a small
// upper-case badge in the role's colours. The colour rules are public so the
// employee list's painter draws the same badges. UI thread.
#pragma once

#include <QColor>
#include <QLabel>

namespace orvo {

class RoleBadgeWidget : public QLabel {
    Q_OBJECT
public:
    explicit RoleBadgeWidget(const QString& role, QWidget* parent = nullptr);

    // The badge's word in the program's language: upper case in English.
    [[nodiscard]] static QString shownText(const QString& role);
    [[nodiscard]] static QColor textColor(const QString& role);
    [[nodiscard]] static QColor backgroundColor(const QString& role);
};

}  // namespace orvo
