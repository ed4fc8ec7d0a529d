#include "app/features/nursery/widgets/time_field.h"
#include "app/features/nursery/widgets/school_icons.h"

#include "app/theme/app_theme.h"
#include "app/utils/clock_time.h"
#include "app/utils/search_text.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/typed_sections.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace orvo {

namespace {

// Takes digits and a colon typed over the whole selected text as one time,
// shown as it grows; any other key, or leaving the box, ends it.
class WholeTimeTyping : public QObject {
public:
    explicit WholeTimeTyping(QTimeEdit* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) typed_.clear();
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        QChar c = text.size() == 1 ? latinDigit(text.front()) : QChar();
        if (c.isNull() && text.size() == 1 && (text.front() == u':' || text.front() == u'.')) c = u':';
        auto* line = box_->findChild<QLineEdit*>();
        // A time typed from the hours on (the box tabbed into, or its hours
        // clicked) is a whole time: "8" is 08:00, not eight o'clock and the
        // minutes that were there. Typed into the minutes, it is the minutes.
        const bool whole = line && line->hasSelectedText() &&
                           (line->selectedText() == line->text() ||
                            (line->selectionStart() == 0 && box_->currentSection() == QDateTimeEdit::HourSection));
        if (c.isNull() || (typed_.isEmpty() && !whole)) {
            typed_.clear();
            return QObject::eventFilter(watched, event);
        }
        const QString next = typed_ + c;
        const auto time = TimeField::typedTime(next);
        if (!time) return true;  // cannot become a time: the key is refused
        typed_ = TimeField::isComplete(next) ? QString() : next;
        box_->setTime(*time);
        // Selected again, so what comes next goes on replacing the whole.
        if (line) line->selectAll();
        return true;
    }

private:
    QTimeEdit* box_;
    QString typed_;
};

}  // namespace

std::optional<QTime> TimeField::typedTime(const QString& typed)
{
    if (typed.isEmpty() || typed.count(u':') > 1) return std::nullopt;
    // A whole time reads as everywhere else; what follows reads a time still being typed.
    if (const auto whole = ClockTime::read(typed)) return whole;
    const auto time = [](const QString& h, const QString& m) -> std::optional<QTime> {
        bool hOk = true, mOk = true;
        const int hour = h.toInt(&hOk);
        // Minutes typed in part read as their first digits: "8:3" shows 08:30.
        const int minute = m.isEmpty() ? 0 : QString(m).leftJustified(2, u'0').toInt(&mOk);
        if (!hOk || !mOk || h.isEmpty() || h.size() > 2 || m.size() > 2) return std::nullopt;
        const QTime t(hour, minute);
        return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
    };
    const qsizetype colon = typed.indexOf(u':');
    if (colon >= 0) return time(typed.left(colon), typed.mid(colon + 1));
    switch (typed.size()) {
    case 1:
    case 2:
        return time(typed, QString());
    case 3: {
        // "800" is 8:00; "080", on its way to 08:00, is 08:0.
        if (auto t = time(typed.left(1), typed.mid(1))) return t;
        return time(typed.left(2), typed.mid(2));
    }
    case 4:
        return time(typed.left(2), typed.mid(2));
    default:
        return std::nullopt;
    }
}

bool TimeField::isComplete(const QString& typed)
{
    const qsizetype colon = typed.indexOf(u':');
    return colon >= 0 ? typed.size() - colon - 1 >= 2 : typed.size() >= 4;
}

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
    TypedSections::install(edit);
    // On the box: keys reach it, not its line, which it feeds by a direct
    // call that passes no filter of the line's.
    edit->installEventFilter(new WholeTimeTyping(edit));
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
