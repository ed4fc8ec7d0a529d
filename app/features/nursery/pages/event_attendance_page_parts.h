// What the files of EventAttendancePage share: emptying a column whose card
// lists are retired rather than deleted at once.
#pragma once

#include "app/features/nursery/widgets/subject_card_list.h"

#include <QLayout>
#include <QWidget>

namespace orvo::event_attendance {

inline void clearLayout(QLayout* layout, QWidget* retired = nullptr)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (auto* cards = dynamic_cast<SubjectCardList*>(item->widget()); cards && retired)
            cards->retire(retired);
        else if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

}  // namespace orvo::event_attendance
