#include "app/features/nursery/widgets/time_field.h"
#include "app/features/nursery/widgets/school_icons.h"

#include "app/theme/app_theme.h"
#include "app/utils/clock_time.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/typed_sections.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace orvo {

std::optional<QTime> TimeField::typedTime(const QString& typed) { return ClockTime::readTyping(typed); }

bool TimeField::isComplete(const QString& typed) { return ClockTime::isComplete(typed); }

QTimeEdit* TimeField::make(const QTime& time, const QString& name, QWidget* parent)
{
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    // Hours first on an Arabic page too: the box lays its sections out by its
    // locale and direction when the format is set (10:00 showed as 00:10).
    edit->setLocale(QLocale(QLocale::English));
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setTime(time);
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    TypedSections::installTime(edit);
    // Its own arrows beside it: the style sheet's box draws Qt's as bare strokes.
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return edit;
}

QWidget* TimeField::withArrows(QTimeEdit* edit, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(edit);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    for (const auto& [icon, step, name] : {std::tuple{school_icon::expandLess, 1, "stepUp"}, std::tuple{school_icon::expandMore, -1, "stepDown"}}) {
        auto* button = new QToolButton(box);
        button->setObjectName(QLatin1String(name));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(MaterialIcons::icon(icon, appColors().textStrong, 18));
        button->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
        button->setToolTip(step > 0 ? QStringLiteral("Later") : QStringLiteral("Earlier"));
        QObject::connect(button, &QToolButton::clicked, edit, [edit, step = step] { edit->stepBy(step); });
        arrows->addWidget(button);
    }
    row->addLayout(arrows);
    // The arrows never give way to a narrow row.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

}  // namespace orvo
