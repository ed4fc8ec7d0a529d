// The page of a tab whose own page has not come yet: a centred text. It keeps
// the values the shell hands it like any page. UI thread.
#pragma once

#include "app/features/hr/pages/hr_tab_page.h"

class QLabel;

namespace orvo {

class HrPlaceholderPage : public HrTabPage {
    Q_OBJECT
public:
    explicit HrPlaceholderPage(const QString& text, QWidget* parent = nullptr);
    [[nodiscard]] QString text() const;

private:
    QLabel* label_;
};

}  // namespace orvo
