// The subject area of the event attendance page: the banners, the subjects
#include "app/features/nursery/widgets/meter_bar.h"
// by status as cards, and the group attendance summary under them.
#include "app/features/nursery/pages/event_attendance_page.h"

#include "app/data/app_database.h"
#include "app/features/contacts/services/group_service.h"
#include "app/features/nursery/pages/event_attendance_page_parts.h"
#include "app/features/nursery/services/event_group_settings_service.h"
#include "app/features/nursery/services/student_group_service.h"
#include "app/features/nursery/widgets/dialog_parts.h"
#include "app/features/nursery/widgets/school_icons.h"
#include "app/features/nursery/widgets/event_attendance_panel.h"
#include "app/features/nursery/widgets/subject_attendance_card.h"
#include "app/features/nursery/widgets/subject_card_list.h"
#include "app/theme/app_theme.h"
#include "app/widgets/text_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvo {

// Rebuilds the subject area from the controller's state: banners first, then either the cards by
// status or an empty-state box, then the group summary. Before the column is cleared,
// renderSubjects reads the scroll position and the focused card from the old list, so that the new
// list can take them over. The order of the shown subjects is kept in shownOrder_, from which a
// later mark finds the neighbour that gets the keys. Unfolding or folding the summary goes through
// the same rebuild, and each unfolded group row looks up its name in the database.
QWidget* EventAttendancePage::banner(const QString& text, const QColor& color, const char* name)
{
    auto* label = new QLabel(text, subjectArea_);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 8px; padding: 8px;")
                             .arg(color.name(), tintOf(color, 26), tintOf(color, 77)));
    return label;
}

// Below the cards: it appears with the first check-in, and must not push
// the cards (and the buttons under the pointer) down when it does.
QWidget* EventAttendancePage::buildGroupSummary()
{
    const AppColors& colors = appColors();
    // Null means there is no summary; callers test for it and add nothing to the column.
    if (controller_->groupStats().empty()) return nullptr;
    auto* box = new QFrame(subjectArea_);
    box->setObjectName(QStringLiteral("groupSummary"));
    box->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(box);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(pick("Group Attendance Summary", "ملخص حضور المجموعات"), box);
    TextLook::apply(title, 14, QFont::Bold, colors.textStrong);
    auto* expand = new QToolButton(box);
    expand->setObjectName(QStringLiteral("groupSummaryToggle"));
    expand->setArrowType(showGroupStats_ ? Qt::UpArrow : Qt::DownArrow);
    expand->setAutoRaise(true);
    // The rebuild removes the box that holds this very button. That is allowed inside its click
    // because the column is emptied with deleteLater, so the button lives until the signal has
    // returned.
    connect(expand, &QToolButton::clicked, this, [this] {
        showGroupStats_ = !showGroupStats_;
        renderSubjects();
    });
    head->addWidget(title, 1);
    head->addWidget(expand);
    column->addLayout(head);
    // While folded the rows are not built, which also spares their database lookups.
    if (showGroupStats_)
        for (const GroupAttendanceStat& stat : controller_->groupStats()) column->addWidget(buildGroupStat(stat));
    return box;
}

void EventAttendancePage::renderSubjects()
{
    const AppColors& colors = appColors();
    // The same day and filters read anew (after a check-in, say): the list
    // stays where it was scrolled, so the buttons under the pointer stay.
    const QString view = QStringLiteral("%1|%2|%3|%4")
                             .arg(controller_->eventId())
                             .arg(controller_->selectedDate().toString(Qt::ISODate), controller_->statusFilter(),
                                  controller_->searchQuery());
    // Must be read before the column is cleared. Another event, day, filter or search gives a
    // different view text, and the new list then starts at the top.
    const int offset = cards_ && view == shownView_ ? cards_->verticalScrollBar()->value() : 0;
    // A list built again under the keys (a reload after a write) gives them back to the same card.
    if (!keysTo_ && cards_)
        for (QWidget* w = QApplication::focusWidget(); w && cards_->isAncestorOf(w); w = w->parentWidget())
            if (auto* card = qobject_cast<SubjectAttendanceCard*>(w)) {
                // Focus normally sits on a button inside a card, so the loop climbs the parents
                // until it meets the card or leaves the list. This is skipped when a mark has
                // already chosen a target, which would otherwise be overwritten by the card just
                // marked.
                keysTo_ = card->subject().id;
                break;
            }
    shownView_ = view;
    // The old card list is handed to retired_ and the other widgets are deleted later. From here
    // on nothing may be read from the old list.
    event_attendance::clearLayout(subjectColumn_, retired_.get());
    // An event that is not live still shows its subjects, but with a banner above them and with
    // cards that take no marks.
    const bool takesMarks = controller_->eventState() == EventState::live;
    if (!takesMarks)
        subjectColumn_->addWidget(banner(controller_->eventGoneText(), colors.error, "eventGoneBanner"));
    // The banners do not exclude one another: an event that is gone can also show an invalid date
    // and subjects not yet enrolled.
    if (!controller_->isValidDate())
        subjectColumn_->addWidget(
            banner(pick("This date is not a scheduled occurrence for this event", "هذا التاريخ ليس موعداً مجدولاً لهذه الفعالية"),
                   colors.error, "invalidDateBanner"));
    if (!controller_->futureSubjects().empty())
        subjectColumn_->addWidget(banner(pick("Subjects not yet enrolled (before starting date): ",
                                              "مشتركون لم يبدأ تسجيلهم بعد (قبل تاريخ البدء): ") +
                                             QString::number(controller_->futureSubjects().size()),
                                         colors.warning, "futureBanner"));
    // Without a subject to show, no card list is made and the function ends in this branch. The
    // summary is still added, since group figures can exist while the filters hide everyone.
    if (controller_->filteredSubjects().empty()) {
        // A large people symbol over the words, centred in the list's place.
        auto* box = new QWidget(subjectArea_);
        box->setObjectName(QStringLiteral("emptyStateBox"));
        auto* column = new QVBoxLayout(box);
        column->addStretch();
        auto* icon = glyphLabel(box, school_icon::people, colors.textSecondary, 64);
        icon->setObjectName(QStringLiteral("emptyStateIcon"));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        // An empty unfiltered list means the event has no subjects to show; otherwise it is the
        // filters that left none.
        auto* empty = new QLabel(controller_->subjects().empty()
                                     ? pick("No subjects linked to this event", "لا يوجد مشتركون مرتبطون بهذه الفعالية")
                                     : pick("No subjects match the filters", "لا يوجد مشتركون يطابقون الفلاتر"),
                                 box);
        empty->setObjectName(QStringLiteral("emptyState"));
        empty->setAlignment(Qt::AlignCenter);
        TextLook::apply(empty, 14, QFont::Normal, colors.textSecondary);
        column->addWidget(empty);
        column->addStretch();
        subjectColumn_->addWidget(box, 1);
        if (QWidget* summary = buildGroupSummary()) subjectColumn_->addWidget(summary);
        return;
    }
    // Split by the day's record. A subject with no record, or with a status other than present or
    // absent, counts as waiting, so nobody falls out of the list. Within each group the
    // controller's order is kept.
    std::vector<AttendanceSubject> present, absent, waiting;
    for (const AttendanceSubject& s : controller_->filteredSubjects()) {
        const AttendanceRecord* r = controller_->recordFor(s.id);
        if (r && r->status == QLatin1String("present"))
            present.push_back(s);
        else if (r && r->status == QLatin1String("absent"))
            absent.push_back(s);
        else
            waiting.push_back(s);
    }
    // Packs one status group into a section. Everything a card needs is copied into its data,
    // because the vectors here are gone when this function returns while cards may still be
    // waiting to be built.
    const auto section = [&](const QString& title, const std::vector<AttendanceSubject>& subjects, const QColor& color,
                             const char* name) {
        SubjectCardList::Section out{title, color, name, {}};
        out.cards.reserve(subjects.size());
        for (const AttendanceSubject& s : subjects) {
            SubjectAttendanceCard::Data data;
            data.subject = s;
            // Left unset when the subject has no record for the day.
            if (const AttendanceRecord* r = controller_->recordFor(s.id)) data.record = *r;
            data.requiresCheckout = controller_->currentEvent().requiresCheckout;
            data.info = controller_->cardInfo(s.id);
            // Marks need both a live event and a day on which it is scheduled; failing either one
            // disables every card in the list.
            data.isEnabled = takesMarks && controller_->isValidDate();
            data.disabledReason = controller_->eventGoneText();
            data.english = controller_->english();
            out.cards.push_back(std::move(data));
        }
        return out;
    };
    // Kept in step with the sections made below. Present 3 and 8, nobody absent and 5 waiting
    // gives the lists 3, 8, then an empty one, then 5. keepKeysAfter looks for neighbours inside a
    // single list, so the keys do not jump from one section to another.
    shownOrder_.clear();
    for (const auto* kind : {&present, &absent, &waiting}) {
        std::vector<qint64> ids;
        for (const AttendanceSubject& s : *kind) ids.push_back(s.id);
        shownOrder_.push_back(std::move(ids));
    }
    std::vector<SubjectCardList::Section> sections;
    sections.push_back(section(pick("Present", "حاضر"), present, colors.success, "presentSection"));
    sections.push_back(section(pick("Absent", "غائب"), absent, colors.error, "absentSection"));
    sections.push_back(section(pick("Not Checked In", "لم يتم التسجيل"), waiting, colors.textSecondary, "waitingSection"));
    // The callback takes the subject from the card itself, so it does not depend on the local
    // vectors and can run whenever a card is built.
    cards_ = new SubjectCardList(std::move(sections), [this](SubjectAttendanceCard* card) { wireCard(card, card->subject()); },
                                 subjectArea_);
    subjectColumn_->addWidget(cards_, 1);
    if (QWidget* summary = buildGroupSummary()) subjectColumn_->addWidget(summary);
    cards_->keepOffset(offset);
    // Last, because it looks the card up in the new list, and because scrolling that card into
    // view has to come after the old offset was handed over.
    restoreKeys();
}

QWidget* EventAttendancePage::buildGroupStat(const GroupAttendanceStat& stat)
{
    const AppColors& colors = appColors();
    // The colour for a status that is none of the three below.
    QColor color = colors.neutralLight;
    if (stat.groupStatus == QLatin1String("present")) color = colors.success;
    if (stat.groupStatus == QLatin1String("absent")) color = colors.error;
    if (stat.groupStatus == QLatin1String("partial")) color = colors.warning;
    auto* card = new QFrame(subjectArea_);
    card->setObjectName(QStringLiteral("groupStat"));
    auto* column = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    // The group by its name ("Sunflowers"); the numbered caption only when it is gone.
    QString title;
    // The contact group is tried before the student group. With neither id set the title stays
    // empty.
    if (stat.groupId) {
        const auto group = GroupService(db_).getGroupById(*stat.groupId);
        title = group ? group->name : pick("Contact Group ", "مجموعة جهات الاتصال ") + QString::number(*stat.groupId);
    } else if (stat.studentGroupId) {
        const auto group = StudentGroupService(db_).getGroup(*stat.studentGroupId);
        title = group ? group->name : pick("Student Group ", "مجموعة الطلاب ") + QString::number(*stat.studentGroupId);
    }
    // An event without an id has no stored settings to look up, so the group is treated as having
    // none.
    const auto settings = controller_->currentEvent().id
                              ? EventGroupSettingsService(db_).getSettingsForGroup(
                                    *controller_->currentEvent().id, GroupRef{stat.groupId, stat.studentGroupId})
                              : std::nullopt;
    // Without a threshold there is nothing to meet: the chip says so and no threshold line shows.
    const bool noThreshold = settings ? settings->thresholdType == QLatin1String("none") : !stat.meetsThreshold.has_value();
    auto* name = new QLabel(title, card);
    name->setObjectName(QStringLiteral("groupName"));
    // A group name is typed text: left to detect the format itself, QLabel would render a name
    // containing tags as rich text instead of showing it as written.
    name->setTextFormat(Qt::PlainText);
    TextLook::apply(name, 13, QFont::DemiBold, colors.textStrong);
    auto* chip = new QLabel(noThreshold ? pick("No Threshold", "بدون حد أدنى") : stat.groupStatus.toUpper(), card);
    chip->setObjectName(QStringLiteral("groupStatusChip"));
    // Overrides the status colour chosen above, so a fully present group without a threshold still
    // gets a neutral chip.
    if (noThreshold) color = colors.neutral;
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 6px;").arg(color.name(), tintOf(color, 26)));
    head->addWidget(name, 1);
    head->addWidget(chip);
    column->addLayout(head);
    auto* metrics = new QHBoxLayout;
    // Adds one figure with its caption beneath. Each gets the same stretch, so the three columns
    // share the width evenly.
    const auto metric = [&](const QString& label, const QString& value, const QColor& c, const char* objectName) {
        auto* box = new QVBoxLayout;
        auto* v = new QLabel(value, card);
        v->setObjectName(QLatin1String(objectName));
        v->setAlignment(Qt::AlignCenter);
        TextLook::apply(v, 18, QFont::Bold, c);
        auto* l = new QLabel(label, card);
        l->setAlignment(Qt::AlignCenter);
        TextLook::apply(l, 11, QFont::Normal, colors.textSecondary);
        box->addWidget(v);
        box->addWidget(l);
        metrics->addLayout(box, 1);
    };
    metric(pick("Present", "حاضر"), QStringLiteral("%1/%2").arg(stat.presentCount).arg(stat.totalMembers), colors.success, "groupPresent");
    metric(pick("Absent", "غائب"), QString::number(stat.absentCount), colors.error, "groupAbsent");
    // Rounded to the nearest whole number, halves upwards: 66.5 shows as 67% and 66.4 as 66%.
    metric(pick("Percentage", "النسبة المئوية"),
           QString::number(static_cast<qint64>(std::floor(stat.presentPercentage + 0.5))) + QLatin1Char('%'), colors.info,
           "groupPercentage");
    column->addLayout(metrics);
    // Compared with the unrounded percentage: 75 and above is success, 50 up to just under 75 is
    // warning, and anything lower is error. A value of 74.6 therefore reads 75% beside a bar in
    // the warning colour.
    const QColor barColor = stat.presentPercentage >= 75 ? colors.success
                            : stat.presentPercentage >= 50 ? colors.warning
                                                           : colors.error;
    // The bar counts in tenths of a percent, so 100 percent becomes 1000, and 66.67 becomes 666
    // because the cast drops the fraction. The clamp keeps a percentage outside 0 to 100 within
    // the bar.
    auto* bar = meterBar(card, "groupBar", 8, 1000, static_cast<int>(std::clamp(stat.presentPercentage, 0.0, 100.0) * 10),
                         colors.divider, barColor);
    bar->setProperty("barColor", barColor);
    column->addWidget(bar);
    // Both tests are needed: a result can be present although the settings say none, and a
    // threshold can be set while there is no result yet. In either case the line is left out.
    if (stat.meetsThreshold && !noThreshold) {
        auto* line = new QLabel(*stat.meetsThreshold ? pick("Threshold met", "تم تحقيق الحد الأدنى")
                                                     : pick("Below threshold", "أقل من الحد الأدنى"),
                                card);
        line->setObjectName(QStringLiteral("thresholdLine"));
        TextLook::apply(line, 11, QFont::Normal, *stat.meetsThreshold ? colors.successLight : colors.warningDark);
        column->addWidget(line);
    }
    return card;
}

}  // namespace orvo
