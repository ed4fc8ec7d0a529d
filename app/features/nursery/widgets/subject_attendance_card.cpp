/*
 * Builds the card of one attendance subject, a person or a group, for one date of an event: badge,
 * names, chips, session usage and buttons. The constructor takes the data over and the build
 * methods read it from data_, so everything is laid out once and a changed record needs a new
 * card. The status word of the record picks the colour, symbol and letter, while its check-in and
 * check-out times pick the buttons. The card stores nothing itself: its buttons emit signals for
 * the owner to act on.
 */
#include "app/features/nursery/widgets/subject_attendance_card.h"

#include "app/features/nursery/widgets/attendance_history_format.h"
#include "app/features/nursery/widgets/dialog_parts.h"
#include "app/features/nursery/widgets/meter_bar.h"
#include "app/features/nursery/widgets/school_icons.h"

#include "app/features/nursery/widgets/event_attendance_panel.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The first letter of the status word in the card's language (حاضر, غائب, متأخر on an Arabic card).
QString statusLetter(const std::optional<AttendanceRecord>& record, bool english)
{
    // No record and an unknown status are kept apart: the first gives "?", the second its own
    // first letter, so "excused" would read "E" in either language. An empty status leaves the
    // letter blank.
    if (!record) return QStringLiteral("?");
    if (record->status == QLatin1String("present")) return english ? QStringLiteral("P") : QStringLiteral("ح");
    if (record->status == QLatin1String("absent")) return english ? QStringLiteral("A") : QStringLiteral("غ");
    if (record->status == QLatin1String("late")) return english ? QStringLiteral("L") : QStringLiteral("م");
    return record->status.left(1).toUpper();
}

// Used by both the badge and the status chip, so the two show the same symbol. A status outside
// the three known words gets the help symbol, not the empty circle of a subject without a record.
char16_t statusIcon(const std::optional<AttendanceRecord>& record)
{
    if (!record) return school_icon::radioUnchecked;  // not marked yet: an empty circle
    if (record->status == QLatin1String("present")) return MaterialIcons::checkCircle;
    if (record->status == QLatin1String("absent")) return school_icon::cancel;
    if (record->status == QLatin1String("late")) return school_icon::schedule;
    return MaterialIcons::helpOutline;
}

}  // namespace

// Reads the usage once while building. The colour follows usage.status as given and is not worked
// out from the percentage, so whoever fills in the info has to keep the two in step.
SessionUsageIndicator::SessionUsageIndicator(const SessionUsageInfo& usage, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("usageIndicator"));
    const QColor color = statusColor(usage.status);
    setStyleSheet(QStringLiteral("#usageIndicator { background: %1; border: 1px solid %2; border-radius: 6px; }")
                      .arg(tintOf(color, 26), tintOf(color, 77)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    auto* row = new QHBoxLayout;
    // This widget is handed no language flag, so it asks the app's locale; a locale other than
    // "en" gets the Arabic words.
    const bool english = AppLocalizations::of().localeName() == QLatin1String("en");
    auto* used = new QLabel((english ? QStringLiteral("%1 of %2 sessions used") : QStringLiteral("%1 من %2 جلسات مستخدمة"))
                                .arg(usage.usedSessions)
                                .arg(usage.sessionLimit),
                            this);
    used->setObjectName(QStringLiteral("usageText"));
    TextLook::apply(used, 11, QFont::DemiBold, color);
    row->addWidget(used);
    row->addStretch();
    // With nothing left, or a negative count after going over the limit, this text is left out and
    // the used count speaks alone.
    if (usage.remainingSessions > 0) {
        auto* remaining = new QLabel((english ? QStringLiteral("%1 remaining") : QStringLiteral("%1 متبقية")).arg(usage.remainingSessions), this);
        remaining->setObjectName(QStringLiteral("remainingText"));
        TextLook::apply(remaining, 11, QFont::Normal, appColors().textSecondary);
        row->addWidget(remaining);
    }
    column->addLayout(row);
    // Use beyond the limit is held at a full bar: 10 of 8 sessions is 125 percent and draws as
    // 100. The cast drops the fraction, so 66.7 becomes 66.
    column->addWidget(meterBar(this, "usageBar", 6, 100, static_cast<int>(std::clamp(usage.usagePercent, 0.0, 100.0)),
                               appColors().border, color, 3));
}

// The switch has no default, so a compiler that checks enum switches can point out a status added
// later. The return after it covers a value outside the enum.
QColor SessionUsageIndicator::statusColor(SessionStatus status)
{
    const AppColors& colors = appColors();
    switch (status) {
    case SessionStatus::green: return colors.success;
    case SessionStatus::yellow: return colors.warning;
    case SessionStatus::red: return colors.error;
    }
    return colors.success;
}

// `data` is moved from before the body runs, so the body and the build methods have to read data_
// and not the parameter.
SubjectAttendanceCard::SubjectAttendanceCard(Data data, QWidget* parent) : QFrame(parent), data_(std::move(data))
{
    setObjectName(QStringLiteral("subjectCard"));
    const AppColors& colors = appColors();
    // The plain border stays for a subject without a record, for a late or unknown status, and for
    // a disabled card whatever its record says. A present child on a disabled date therefore has
    // no green outline.
    QColor outline = colors.border;
    if (data_.isEnabled && data_.record) {
        if (data_.record->status == QLatin1String("present")) outline = QColor(tintOf(colors.success, 128));
        if (data_.record->status == QLatin1String("absent")) outline = QColor(tintOf(colors.errorAccent, 128));
    }
    // HexArgb writes the alpha into the style sheet; the plain name() would drop it and draw a
    // tinted outline at full strength.
    setStyleSheet(QStringLiteral("#subjectCard { border: 1px solid %1; border-radius: 10px; }").arg(outline.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(this);
    row->addWidget(buildBadge());
    auto* middle = new QVBoxLayout;
    // On a narrow page the names and chips give way, never the buttons.
    QWidget* names = buildNames();
    QWidget* chips = buildChips();
    // Ignored takes the width hints of both boxes out of the layout's sums, so a long name cannot
    // push the card wider. The stretch of 1 on the middle column then gives them what the badge
    // and the buttons leave over. The vertical policy stays Preferred, so they keep their height.
    names->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    chips->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    middle->addWidget(names);
    middle->addWidget(chips);
    if (data_.info.usage) middle->addWidget(new SessionUsageIndicator(*data_.info.usage, this));
    // A check-in time counts here, not the status word: a record marked absent has a status but
    // normally no time, and the banner can still show for it.
    const bool checkedIn = data_.record && data_.record->checkInTime;
    // Once the child is in, the banner is left out, as the session is already under way. It is a
    // notice and nothing more: buildButtons() does not look at limitReached.
    if (data_.info.limitReached && !checkedIn) {
        // The warning symbol, then the words, in the error colour on its wash.
        auto* box = new QFrame(this);
        box->setObjectName(QStringLiteral("limitBannerBox"));
        // QLabel is itself a QFrame, so a rule for QFrame without the id would put this border
        // around the icon and the words too.
        box->setStyleSheet(QStringLiteral("QFrame#limitBannerBox { background: %1; border: 1px solid %2; border-radius: 6px; }")
                               .arg(tintOf(colors.error, 26), tintOf(colors.error, 77)));
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(6, 4, 6, 4);
        line->setSpacing(6);
        auto* icon = glyphLabel(box, MaterialIcons::warning, colors.error, 16);
        icon->setObjectName(QStringLiteral("limitBannerIcon"));
        line->addWidget(icon);
        auto* banner = new QLabel(pick("Session Limit Exceeded", "تم تجاوز حد الجلسات"), box);
        banner->setObjectName(QStringLiteral("limitBanner"));
        banner->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colors.error.name()));
        line->addWidget(banner, 1);
        middle->addWidget(box);
    }
    row->addLayout(middle, 1);
    row->addWidget(buildButtons());
    // The effect dims the whole card with its children but disables nothing. Which buttons can be
    // pressed is settled one by one in buildButtons(). The card owns the effect once it is set.
    if (!data_.isEnabled) {
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.6);
        setGraphicsEffect(dim);
    }
}

// The shared source of colour for the badge and the status chip. No record and an unknown status
// both give neutral, so there the symbol and the letter tell them apart.
QColor SubjectAttendanceCard::statusColor(const std::optional<AttendanceRecord>& record)
{
    const AppColors& colors = appColors();
    if (!record) return colors.neutral;
    if (record->status == QLatin1String("present")) return colors.success;
    if (record->status == QLatin1String("absent")) return colors.error;
    if (record->status == QLatin1String("late")) return colors.warning;
    return colors.neutral;
}

// The fixed width makes the names start at the same place from card to card, whatever the letter.
QWidget* SubjectAttendanceCard::buildBadge()
{
    const QColor color = statusColor(data_.record);
    auto* badge = new QWidget(this);
    badge->setObjectName(QStringLiteral("statusBadge"));
    badge->setFixedWidth(50);
    badge->setStyleSheet(QStringLiteral("#statusBadge { background: %1; border-radius: 8px; }").arg(tintOf(color, 38)));
    auto* column = new QVBoxLayout(badge);
    column->setContentsMargins(2, 4, 2, 4);
    auto* icon = glyphLabel(badge, statusIcon(data_.record), color, 22);
    icon->setObjectName(QStringLiteral("statusBadgeIcon"));
    icon->setAlignment(Qt::AlignCenter);
    auto* letter = new QLabel(statusLetter(data_.record, data_.english), badge);
    letter->setObjectName(QStringLiteral("statusLetter"));
    letter->setAlignment(Qt::AlignCenter);
    // The status's hue, dark enough to read on its own wash over the card.
    TextLook::apply(letter, 12, QFont::Bold, readableTone(color, toneOver(QColor(tintOf(color, 38)), AppTheme::current().scheme.surface)));
    column->addWidget(icon);
    column->addWidget(letter);
    return badge;
}

// Decides which name leads. Without a match below, the title is the subject's display name and
// there is no second line, which is how groups are shown.
QWidget* SubjectAttendanceCard::buildNames()
{
    const AppColors& colors = appColors();
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const AttendanceSubject& s = data_.subject;
    QString title = s.displayName();
    QString line;
    char16_t lineIcon = school_icon::person;
    // A subject tied to a student leads with the student: student "Sam" with the contact "Mona"
    // gives the title "Sam" and the line "Parent: Mona". Without a contact the line says that no
    // parent is linked. If the student's name was not supplied, the card falls back to the display
    // name alone, since the next branch requires that there is no studentId.
    if (s.type == SubjectType::individual && s.studentId && data_.info.studentName) {
        title = *data_.info.studentName;
        line = s.individualContact ? pick("Parent: ", "ولي الأمر: ") + s.displayName()
                                   : pick("No parent linked", "لا يوجد ولي أمر مرتبط");
        if (!s.individualContact) lineIcon = 0xe510;  // person off
    } else if (s.type == SubjectType::individual && s.individualContact && !s.studentId && data_.info.studentOfContact) {
        // The reverse case, a contact enrolled without a student id: the contact stays the title
        // and the student known for it goes on the line, as in "Student: Sam".
        line = pick("Student: ", "الطالب: ") + *data_.info.studentOfContact;
        lineIcon = school_icon::school;
    }
    // A label aligns by its text's own direction: a Latin name on an Arabic
    // page went to the far side, by the buttons, away from its badge.
    const Qt::Alignment leading =
        Qt::AlignAbsolute | Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    // Names as typed: "<b>Sam</b>" is not to read as a bold "Sam".
    auto* name = new QLabel(title, box);
    name->setObjectName(QStringLiteral("subjectName"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);  // a long name goes on to a second line rather than being cut
    // AlignAbsolute in `leading` stops Qt from mirroring left and right a second time on a
    // right-to-left page. The side is read from the card's direction while building, so a later
    // change of direction does not move the label.
    name->setAlignment(leading);
    TextLook::apply(name, 14, QFont::DemiBold, colors.textStrong);
    column->addWidget(name);
    if (!line.isEmpty()) {
        // The line's symbol says who it names: the parent, no parent, the student.
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto* icon = glyphLabel(box, lineIcon, colors.textSecondary, 14);
        icon->setObjectName(QStringLiteral("subjectLineIcon"));
        row->addWidget(icon);
        auto* sub = new QLabel(line, box);
        sub->setObjectName(QStringLiteral("subjectLine"));
        // This line carries a typed name too, so it needs plain text for the same reason as the
        // title.
        sub->setTextFormat(Qt::PlainText);
        sub->setWordWrap(true);
        sub->setAlignment(leading);
        TextLook::apply(sub, 11, QFont::Normal, colors.textSecondary);
        row->addWidget(sub, 1);
        column->addLayout(row);
    }
    return box;
}

// Gives the status word and then the known times, for example the word followed by " · in 08:05 ·
// out 12:30". A record without times is the word alone.
QString SubjectAttendanceCard::statusText(const AttendanceRecord& record) const
{
    QString text = AttendanceHistoryFormat::statusName(record.status, data_.english);
    const bool rtl = !data_.english;  // Arabic words around the figures
    // Converts to local time before formatting, so a time stored as 06:05 UTC reads 09:05 where
    // the clock is three hours ahead.
    const auto at = [rtl](const QDateTime& when) { return figureInLine(when.toLocalTime().toString(QStringLiteral("HH:mm")), rtl); };
    // The times say what happened: in, and out once the child has left.
    if (record.checkInTime) text += QStringLiteral(" · ") + pick("in ", "دخول ") + at(*record.checkInTime);
    // Tested apart from the check-in, so a record that holds just a check-out time still shows it.
    if (record.checkOutTime) text += QStringLiteral(" · ") + pick("out ", "خروج ") + at(*record.checkOutTime);
    return text;
}

QWidget* SubjectAttendanceCard::buildChips()
{
    const AppColors& colors = appColors();
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    const bool group = data_.subject.type == SubjectType::group;
    row->addWidget(chip(box, "kindChip", group ? school_icon::group : school_icon::person, group ? pick("Group", "مجموعة") : pick("Individual", "فردي"),
                        AppTheme::current().scheme.onSurface, colors.surfaceContainer));
    // A subject not marked yet gets no status chip; the "?" on the badge already says so.
    if (data_.record) {
        const QColor color = statusColor(data_.record);
        row->addWidget(chip(box, "statusChip", statusIcon(data_.record), statusText(*data_.record),
                            readableTone(color, toneOver(QColor(tintOf(color, 26)), Qt::white)), QColor(tintOf(color, 26))));
    }
    // Takes up the spare width, so the chips keep their own size at the leading edge instead of
    // spreading out.
    row->addStretch();
    return box;
}

// A rounded chip: its icon, then its text (the label named `name`).
QWidget* SubjectAttendanceCard::chip(QWidget* parent, const char* name, char16_t icon, const QString& text,
                                     const QColor& ink, const QColor& fill)
{
    auto* frame = new QFrame(parent);
    // One `name` yields three object names: "kindChip" makes "kindChipBox" for the frame,
    // "kindChipIcon" for the symbol and "kindChip" for the text. The style rule below selects by
    // the first, so the name has to be usable as a style sheet id.
    frame->setObjectName(QLatin1String(name) + QStringLiteral("Box"));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }")
                             .arg(frame->objectName(), fill.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(6, 2, 8, 2);
    row->setSpacing(4);
    auto* symbol = new QLabel(frame);
    symbol->setObjectName(QLatin1String(name) + QStringLiteral("Icon"));
    symbol->setPixmap(MaterialIcons::pixmap(icon, ink, 14));
    row->addWidget(symbol);
    auto* label = new QLabel(text, frame);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink.name()));
    row->addWidget(label);
    return frame;
}

// Offers the step that comes next. Without a check-in time that is Check In or Mark Absent, after
// it Check Out, and with both times neither. The last three buttons are there in each state.
QWidget* SubjectAttendanceCard::buildButtons()
{
    const AppColors& colors = appColors();
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The times decide, not the status: a child marked absent has no check-in time and so can
    // still be checked in if it turns up late.
    const bool checkedIn = data_.record && data_.record->checkInTime;
    const bool checkedOut = data_.record && data_.record->checkOutTime;
    if (!checkedIn) {
        auto* in = actionButton("checkIn", school_icon::login, colors.success, pick("Check In", "تسجيل حضور"), data_.isEnabled);
        connect(in, &QToolButton::clicked, this, &SubjectAttendanceCard::checkInRequested);
        row->addWidget(in);
        auto* absent = actionButton("markAbsent", school_icon::cancel, colors.error, pick("Mark Absent", "تسجيل غياب"), data_.isEnabled);
        connect(absent, &QToolButton::clicked, this, &SubjectAttendanceCard::markAbsentRequested);
        row->addWidget(absent);
    } else if (!checkedOut) {
        // Offered whether check-out is required or optional: optional means the user may, not that nobody can.
        auto* out = actionButton("checkOut", school_icon::logout, data_.requiresCheckout ? colors.warning : colors.info,
                                 pick("Check Out", "تسجيل خروج"), data_.isEnabled);
        connect(out, &QToolButton::clicked, this, &SubjectAttendanceCard::checkOutRequested);
        row->addWidget(out);
    }
    // Stays after check-out as well, when the other attendance buttons are gone, so finished times
    // can still be corrected.
    auto* times = actionButton("editTimes", school_icon::schedule, colors.info,
                               pick("Type or correct the times", "كتابة الأوقات أو تصحيحها"), data_.isEnabled);
    connect(times, &QToolButton::clicked, this, &SubjectAttendanceCard::timesRequested);
    row->addWidget(times);
    // This button and the next pass true instead of data_.isEnabled: they concern the enrolment
    // and not this date's attendance, so they work on a dimmed card too.
    auto* start = actionButton("editStartingDate", school_icon::dateRange, colors.info, pick("Edit starting date", "تعديل تاريخ البدء"), true);
    connect(start, &QToolButton::clicked, this, &SubjectAttendanceCard::editStartingDateRequested);
    row->addWidget(start);
    auto* remove = actionButton("remove", school_icon::personRemove, colors.neutral, pick("Remove from event", "إزالة من الفعالية"), true);
    connect(remove, &QToolButton::clicked, this, &SubjectAttendanceCard::removeRequested);
    row->addWidget(remove);
    return box;
}

// Makes a square icon button whose symbol, wash and border share one colour, the disabled one when
// `enabled` is false. The caller connects the signal and adds the button to the row, which moves
// it from the card to the row's box.
QToolButton* SubjectAttendanceCard::actionButton(const char* name, char16_t icon, const QColor& color,
                                                 const QString& tooltip, bool enabled)
{
    auto* button = new QToolButton(this);
    // The object name is also the key that button() searches by, so renaming one here breaks
    // lookups by the old name.
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(40, 40);
    const QColor shown = enabled ? color : appColors().textDisabled;
    button->setIcon(MaterialIcons::icon(icon, shown, 20));
    button->setEnabled(enabled);
    // An enabled button explains what it does, a disabled one why it cannot be used: the reason
    // handed in with the data if there is one, otherwise the general text about the schedule.
    if (enabled)
        button->setToolTip(tooltip);
    else if (!data_.disabledReason.isEmpty())
        button->setToolTip(data_.disabledReason);
    else
        button->setToolTip(pick("This date is not a scheduled occurrence for this event",
                                "هذا التاريخ ليس موعداً مجدولاً لهذه الفعالية"));
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 8px; }")
                              .arg(tintOf(shown, enabled ? 26 : 13), tintOf(shown, enabled ? 77 : 38)));
    return button;
}

// Searches the whole tree under the card, so it finds buttons inside the row's box. It returns
// null for a button the current state did not build, such as "checkOut" before a check-in, so
// callers have to test the result.
QToolButton* SubjectAttendanceCard::button(const QString& name) const { return findChild<QToolButton*>(name); }

}  // namespace orvo
