/*
 * Shows one employee as a profile card beside six tabs, each filled from its own read. Making a
 * tab current leads through ensureLoaded() to reloadTab(), which runs readTab() on a worker and
 * hands the resulting EmployeeTabRead to landTab(); buildTab() then replaces the tab's whole
 * content. The arrays loaded_, pending_ and reads_, indexed by Tab, hold whether a tab was ever
 * asked for, whether its content is still awaited, and the number of its newest read. Dialogs
 * don't patch widgets after a save: they call reloadTab(), so what is shown comes from the store
 * again.
 */
#include "app/features/hr/pages/employee_details_page.h"

#include "app/features/hr/models/recruiting_records.h"
#include "app/features/hr/pages/employee_job_history_dialog.h"
#include "app/features/hr/pages/employee_profile_dialog.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/pages/hr_worker_read.h"
#include "app/features/hr/pages/leave_request_dialog.h"
#include "app/features/hr/services/employee_attendance_service.h"
#include "app/features/hr/services/employee_card_facts.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/services/onboarding_service.h"
#include "app/features/hr/widgets/employee_avatar.h"
#include "app/features/hr/widgets/employee_profile_card.h"
#include "app/theme/muted_ink.h"
#include "app/l10n/bidi_text.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"
#include "base/sqlite/connection.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// What is left of this year's leave where a type grants days a year, else what was taken.
QString leaveBalanceText(const std::vector<LeaveBalanceLine>& lines)
{
    double left = 0, taken = 0;
    // A flag rather than a test of left: an allowance that is used up must read "0.0 days
    // remaining", not fall back to the days taken.
    bool limited = false;
    for (const auto& line : lines) {
        taken += line.taken;
        // A line without a remaining figure adds only to taken. With one type at 12.5 left and an
        // unlimited one at 3 taken the text is "12.5 days remaining", and the 3 appears nowhere;
        // with the unlimited one alone it is "3.0 days taken". No lines at all give "0.0 days
        // taken".
        if (const auto remaining = line.remaining()) {
            left += *remaining;
            limited = true;
        }
    }
    const HrPageWords w;
    const auto figure = [&w](double value) { return figureInLine(QString::number(value, 'f', 1), !w.english); };
    if (limited) return figure(left) + w(" days remaining", " يوم متبقٍ");
    return figure(taken) + w(" days taken", " يوم مأخوذ");
}

}  // namespace

QString employeeDateText(const sql::DateTime& value)
{
    // The date is taken after the change to local time, or a moment near midnight would show the
    // wrong day: 23:30 UTC on 4 March 2024 is 5/3/2024 at UTC+2.
    return value.toLocal().toQDateTime().date().toString(QStringLiteral("d/M/yyyy"));
}

// Builds the frame, starts the overview's read and subscribes to leave changes, without waiting
// for the database. `context` and `employee` are moved from in the initialiser list, so the body
// uses context_ and employee_ only.
EmployeeDetailsPage::EmployeeDetailsPage(HrServiceContext context, Employee employee, ProfileActions actions,
                                         QWidget* parent)
    : HrTabPage(parent), context_(std::move(context)), employee_(std::move(employee)), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("employeeDetailsPage"));
    // One sheet for the whole page: a sheet per label is parsed and polished
    // label by label, which made a tab's landing take tens of milliseconds.
    setStyleSheet(mutedSheet(QStringLiteral(
        "QLabel#infoName{color:palette(placeholder-text);}"
        "QFrame#infoLine{color:palette(mid);}"
        "QLabel#tabHeading{font-size:16px;font-weight:600;}"
        "QFrame#quickStat,QFrame#jobCard,QFrame#detailCard{border:1px solid palette(mid);border-radius:10px;}"
        "QLabel#quickStatName{color:palette(placeholder-text);font-size:12px;}"
        "QLabel#quickStatValue,QLabel#leaveBalanceValue{font-size:22px;font-weight:700;}"
        "QLabel#jobTitle,QLabel#detailTitle{font-weight:700;}"
        "QLabel#jobCurrent{color:#059669;font-weight:600;}")));
    // The editor used until setJobHistoryEditor() gives another. It takes employee_.id when
    // called, not when made, and its result tells openJobHistoryDialog() whether there is anything
    // to read again.
    editor_ = [this](QWidget* parent, const std::optional<EmployeeJobHistory>& record) {
        EmployeeJobHistoryDialog dialog(context_, record, employee_.id, parent);
        if (dialog.exec() != QDialog::Accepted) return false;
        emit messageRequested(dialog.successMessage());
        return true;
    };
    // Filled in before any card exists, because buildProfile() passes actions_.editProfile on to
    // each card it makes. An empty viewContact is left empty and passed on as it is.
    if (!actions_.editProfile) actions_.editProfile = [this] { openProfileDialog(); };
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(16, 12, 16, 12);
    row_->setSpacing(16);
    // Holds the card's place until the overview's read brings its facts.
    profile_ = new QWidget(this);
    // The same width as the scroll area buildProfile() puts here, card plus scroll bar, so the
    // tabs don't move sideways when the card arrives.
    profile_->setFixedWidth(EmployeeProfileCard::cardWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    row_->addWidget(profile_);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("employeeTabs"));
    tabs_->setUsesScrollButtons(true);
    const HrPageWords w;
    // In the order of the Tab enum: a tab's index is cast to Tab and back throughout the page, so
    // a name moved here without its enumerator would stand over another tab's content.
    const QStringList names{w("Overview", "نظرة عامة"), w("Job History", "السجل الوظيفي"), w("Attendance", "الحضور"),
                            w("Leave", "الإجازات"), w("Documents", "المستندات"), w("Notes", "الملاحظات")};
    for (const QString& name : names) {
        // The scroll area stays for the life of the page and only the widget inside it is
        // exchanged. freshTab() and texts() cast tabs_->widget() to QScrollArea without a check,
        // so each tab added here must be one.
        auto* scroll = new QScrollArea(tabs_);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        tabs_->addTab(scroll, name);
    }
    // Connected once all tabs are in, since adding the first already changes the current index.
    // The overview's first read is therefore started by the explicit ensureLoaded(0) below.
    connect(tabs_, &QTabWidget::currentChanged, this, &EmployeeDetailsPage::ensureLoaded);
    row_->addWidget(tabs_, 1);
    ensureLoaded(0);
    // Leave decided elsewhere (the Leave tab, another desk through a sync):
    // a leave tab already read is read again.
    QPointer<EmployeeDetailsPage> self(this);
    leaveChanges_ = std::make_unique<sql::ChangeSubscription>(
        context_.database().connection().subscribe([self](const QSet<QString>& tables) {
            // A leave tab that was never opened is skipped: its first showing reads the rows as
            // they are then.
            if (!self || !self->loaded_[leaveTab]) return;
            // Leave types count as well as requests, because the balance lines above the requests
            // show each type's name and allowance.
            if (tables.contains(QStringLiteral("leave_requests")) || tables.contains(QStringLiteral("leave_types")))
                self->reloadTab(leaveTab);
        }));
}

// Defaulted here because the page's header only declares sql::ChangeSubscription, and the
// unique_ptr needs the complete type to delete it.
EmployeeDetailsPage::~EmployeeDetailsPage() = default;

// Puts a new card where the old one, or the constructor's placeholder, stood. The card is made
// from employee_, so landTab() must have stored the fresh copy before calling this.
void EmployeeDetailsPage::buildProfile(const EmployeeCardFacts& facts, const QImage& avatar)
{
    // The card scrolls on its own when the window is low (1024x600 less the
    // window's bars): its buttons are reached whole, not cut in half.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("profileCardScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The fixed width below already leaves room for the vertical bar beside the card, so there is
    // nothing to scroll sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFixedWidth(EmployeeProfileCard::cardWidth + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll));
    scroll->setWidget(new EmployeeProfileCard(employee_, facts, actions_.editProfile, actions_.viewContact, scroll, avatar));
    // After setWidget(), which itself turns the content's background filling on; set earlier, the
    // second of these lines would be undone.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->widget()->setAutoFillBackground(false);
    // replaceWidget() returns the old layout item, which then belongs to the caller, and leaves
    // the old widget alive. Hence two deletes, one for the item and one for the widget.
    delete row_->replaceWidget(profile_, scroll);
    delete profile_;
    profile_ = scroll;
}

// Starts no read itself: a changed index emits currentChanged, which reaches ensureLoaded(). For
// the tab already current nothing is emitted and nothing is read.
void EmployeeDetailsPage::showTab(Tab tab) { tabs_->setCurrentIndex(tab); }

void EmployeeDetailsPage::ensureLoaded(int index)
{
    // QTabWidget reports -1 when no tab is current. loaded_ is set when a read is asked for, not
    // when it lands, so leaving a tab and coming back while its first read still runs starts no
    // second one.
    if (index < 0 || index >= tabCount || loaded_[index]) return;
    reloadTab(Tab(index));
}

// Empties a tab and returns the column for its new content. Pointers to widgets of the former
// content are invalid once this returns.
QVBoxLayout* EmployeeDetailsPage::freshTab(Tab tab)
{
    auto* scroll = static_cast<QScrollArea*>(tabs_->widget(tab));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    // takeWidget() passes ownership to the caller, so the former content is deleted here. The
    // first time it returns null, which delete accepts.
    delete scroll->takeWidget();
    scroll->setWidget(content);
    // Added to a shown area, so it is not shown by itself.
    content->show();
    return column;
}

void EmployeeDetailsPage::showTabLoading(Tab tab)
{
    // The bar's object name is more than a label: reloadTab() looks for it to learn whether the
    // tab has shown any content yet.
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("tabLoading"));
    // An equal minimum and maximum of 0 makes the bar a busy indicator, as the length of a read
    // isn't known.
    progress->setRange(0, 0);
    progress->setMaximumWidth(160);
    freshTab(tab)->addWidget(progress, 1, Qt::AlignCenter);
}

// Numbers a new read of the tab and sends it to the worker. The call returns before the content is
// there, except for the notes tab, which is built within the call.
void EmployeeDetailsPage::reloadTab(Tab tab)
{
    const bool first = !loaded_[tab];
    loaded_[tab] = true;
    // The answer carries this number and is dropped unless it is still the newest. If reads 2 and
    // 3 overlap, reads_ is 3, so answer 2 is ignored whether it comes before or after answer 3.
    const int read = ++reads_[tab];
    pending_[tab] = true;
    if (tab == notesTab) {  // nothing stored to read
        landTab(tab, {});
        return;
    }
    // A reload keeps what the tab shows until its answer lands.
    if (first) showTabLoading(tab);
    // The worker gets copies of the employee and the pixel ratio, taken here on the UI thread, and
    // calls a static function, so it never touches the page's members.
    runHrRead(
        this, context_,
        [employee = employee_, tab, dpr = devicePixelRatioF()](const HrServiceContext& context) {
            return readTab(context, employee, tab, dpr);
        },
        [this, tab, read](std::optional<EmployeeTabRead> answer) {
            // A newer read of the tab was asked for meanwhile: its answer counts.
            if (read != reads_[tab]) return;
            // A failed reload keeps what the tab showed; a first read shows the empty tab.
            const bool stillLoading = tabs_->widget(tab)->findChild<QProgressBar*>(QStringLiteral("tabLoading"));
            // The bar is looked up instead of using `first`, because a reload may overtake the
            // first read: if that reload fails, the bar is still there and has to give way to an
            // empty tab. When the old content stays, no buildTab() follows, so pending_ is cleared
            // by hand and tabLoaded() isn't emitted.
            if (answer || stillLoading) landTab(tab, answer ? *answer : EmployeeTabRead{});
            else pending_[tab] = false;
        });
}

// Runs on the worker and works from its arguments alone. Only the fields the given tab draws are
// filled; the rest keep their defaults, and an employee without an id leaves the lists empty.
EmployeeTabRead EmployeeDetailsPage::readTab(const HrServiceContext& context, const Employee& given, Tab tab,
                                             qreal dpr)
{
    EmployeeTabRead read;
    const QString& id = given.id;
    switch (tab) {
    case overviewTab: {
        EmployeeService service(context);
        // A fresh copy, when there is one, replaces what the list handed over.
        if (!id.isEmpty()) read.employee = service.getEmployeeById(id);
        // Facts, photo and initials all follow the fresh copy when one was found, so the card
        // never mixes old and new data.
        const Employee& shown = read.employee ? *read.employee : given;
        read.facts = EmployeeCardFactsService(context).loadOne(shown);
        // The photo is decoded here, not on the UI thread.
        read.avatar = EmployeeAvatar::renderImage(shown.photo.value_or(QByteArray()), shown.initials(),
                                                  EmployeeProfileCard::avatarSize, dpr);
        // The card's facts and picture are made even without an id, so that the card still
        // appears. What follows looks rows up by id.
        if (id.isEmpty()) break;
        read.currentTitle = service.getCurrentJobTitle(id);
        read.manager = service.getEmployeeManager(id);
        // The year comes from the local date: 22:30 UTC on 31 December 2024 already counts as 2025
        // at UTC+2. The leave tab works it out the same way, so both tabs count the same year.
        read.balanceYear = context.now().toLocal().toQDateTime().date().year();
        read.balance = LeaveService(context).getEmployeeLeaveBalance(id, read.balanceYear);
        break;
    }
    case jobHistoryTab:
        if (!id.isEmpty()) read.history = EmployeeService(context).getEmployeeJobHistory(id);
        break;
    case attendanceTab:
        if (!id.isEmpty()) read.events = EmployeeAttendanceService(context).getEmployeeAttendanceEvents(id);
        break;
    case leaveTab:
        if (id.isEmpty()) break;
        read.leave = LeaveService(context).getEmployeeLeaveRequests(id);
        read.balanceYear = context.now().toLocal().toQDateTime().date().year();
        read.balance = LeaveService(context).getEmployeeLeaveBalance(id, read.balanceYear);
        break;
    case documentsTab:
        if (!id.isEmpty()) read.documents = OnboardingService(context).getEmployeeDocuments(id);
        break;
    case notesTab:
    // reloadTab() lands the notes tab without a read. With tabCount listed and no default, a
    // compiler can point out a tab added to the enum but not handled here.
    case tabCount: break;
    }
    return read;
}

void EmployeeDetailsPage::landTab(Tab tab, const EmployeeTabRead& read)
{
    if (tab != overviewTab) {
        buildTab(tab, read);
        return;
    }
    // Stored before the card and the tab are built, as both draw from employee_; later reads of
    // the other tabs copy it too. When no fresh copy was found the former one stays.
    if (read.employee) employee_ = *read.employee;
    buildProfile(read.facts, read.avatar);
    // The card and the tab are polished, laid out and painted in turns of
    // their own: together they held up a frame. A newer read builds its own.
    QTimer::singleShot(0, this, [this, read, which = reads_[tab]] {
        // `which` is the read count at the card's landing. A reload asked for before this turn
        // comes raises the count, and this build is left to the newer answer. Until the build runs
        // pending_ stays true, so isTabLoading() covers the wait between card and tab.
        if (which == reads_[overviewTab]) buildTab(overviewTab, read);
    });
}

void EmployeeDetailsPage::buildTab(Tab tab, const EmployeeTabRead& read)
{
    // Cleared before tabLoaded() goes out, so that a listener asking isTabLoading() gets false.
    pending_[tab] = false;
    QVBoxLayout* column = freshTab(tab);
    switch (tab) {
    case overviewTab: buildOverviewTab(column, read); break;
    case jobHistoryTab: buildJobHistoryTab(column, read); break;
    case attendanceTab: buildAttendanceTab(column, read); break;
    case leaveTab: buildLeaveTab(column, read); break;
    case documentsTab: buildDocumentsTab(column, read); break;
    case notesTab: buildNotesTab(column); break;
    case tabCount: break;
    }
    // Takes up the spare height, as the content is stretched to the scroll area; without it the
    // rows would spread out over a tall window.
    column->addStretch(1);
    // Every text here is the business's own or ours, none of it markup: a
    // name, a reason or a document with tags in it was drawn as markup.
    for (QLabel* label : tabs_->widget(tab)->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    // Last of all, so a listener finds the finished content, for instance through texts().
    emit tabLoaded(tab);
}

QStringList EmployeeDetailsPage::texts(Tab tab) const
{
    QStringList out;
    const auto* scroll = static_cast<QScrollArea*>(tabs_->widget(tab));
    // A tab that was never opened has no content yet and gives an empty list.
    if (!scroll->widget()) return out;
    // Only labels and push buttons count. A label that holds a pixmap adds an empty string, and
    // the edit button of a job card, a QToolButton, adds nothing.
    for (const QWidget* w : scroll->widget()->findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(w)) out << label->text();
        else if (const auto* button = qobject_cast<const QPushButton*>(w)) out << button->text();
    }
    return out;
}

void EmployeeDetailsPage::addInfoRow(QVBoxLayout* column, const char* key, const QString& label, const QString& value)
{
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(label);
    name->setObjectName(QStringLiteral("infoName"));
    // One width for all names, so the values line up in a column.
    name->setFixedWidth(150);
    // AlignAbsolute stops Qt from mirroring the side once more on a right-to-left page: the side
    // chosen here is the side drawn.
    name->setAlignment((QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                       Qt::AlignVCenter);
    auto* text = new QLabel(value);
    // Built from the untranslated key, as in "info_Job Title", so a row keeps its name when the
    // page changes language.
    text->setObjectName(QStringLiteral("info_") + QLatin1String(key));
    text->setWordWrap(true);
    // Beside its label on either side: a wrapped label otherwise aligns by its
    // (English) text, away from the label of an Arabic page.
    text->setAlignment((QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                       Qt::AlignVCenter);
    row->addWidget(name);
    row->addWidget(text, 1);
    column->addLayout(row);
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("infoLine"));
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
}

void EmployeeDetailsPage::addEmptyState(QVBoxLayout* column, char16_t icon, const QString& text)
{
    auto* glyph = new QLabel;
    glyph->setObjectName(QStringLiteral("emptyIcon"));
    // Keeps the code point readable on the label, since the pixmap doesn't tell which glyph it was
    // drawn from.
    glyph->setProperty("glyph", int(icon));
    glyph->setPixmap(MaterialIcons::pixmap(icon, QColor(0x9C, 0xA3, 0xAF), 48));
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    column->addWidget(new QLabel(text), 0, Qt::AlignHCenter);
}

void EmployeeDetailsPage::addHeading(QVBoxLayout* column, const QString& text, const QString& button,
                                     std::function<void()> onClick, char16_t icon)
{
    auto* row = new QHBoxLayout;
    auto* heading = new QLabel(text);
    heading->setObjectName(QStringLiteral("tabHeading"));
    row->addWidget(heading);
    row->addStretch(1);
    // An empty button text means a heading alone; `onClick` and `icon` are then ignored, which is
    // why the overview can pass an empty function.
    if (!button.isEmpty()) {
        auto* action = new QPushButton(button);
        action->setObjectName(QStringLiteral("tabAction"));
        // Filled with the primary: the glyph in its label's colour, in every theme.
        ThemeChange::follow(action, [action, icon] {
            action->setIcon(MaterialIcons::icon(icon, AppTheme::current().scheme.onPrimary, 18));
        });
        action->setProperty("glyph", int(icon));
        connect(action, &QPushButton::clicked, this, std::move(onClick));
        row->addWidget(action);
    }
    column->addLayout(row);
}

// Not a plain test: when the id is missing it also writes the message into the column, so the
// caller has only to return. The tabs that list rows by employee id call it first.
bool EmployeeDetailsPage::hasId(QVBoxLayout* column)
{
    if (!employee_.id.isEmpty()) return true;
    column->addWidget(new QLabel(HrPageWords()("Employee ID not found", "لم يتم العثور على رقم الموظف")));
    return false;
}

void EmployeeDetailsPage::buildOverviewTab(QVBoxLayout* column, const EmployeeTabRead& read)
{
    const HrPageWords w;
    const QString none = w("N/A", "غير متوفر");
    // The stored kind of employment ("full_time") in the page's language.
    const auto type = [&]() -> std::optional<QString> {
        if (!employee_.employmentType) return std::nullopt;
        return w.english ? *employee_.employmentType : w.label(Offer::employmentTypeLabel(*employee_.employmentType));
    }();
    addHeading(column, w("Employment Information", "معلومات التوظيف"), {}, {});
    // Falls back in steps: the title from the job history, then the kind of employment, then
    // "N/A". An employee with no job history but a stored employment type therefore shows the same
    // text here and in that row.
    addInfoRow(column, "Job Title", w("Job Title", "المسمى الوظيفي"), read.currentTitle.value_or(type.value_or(none)));
    addInfoRow(column, "Department", w("Department", "القسم"), EmployeeProfileCard::departmentText(employee_, read.facts));
    addInfoRow(column, "Reports To", w("Reports To", "المدير المباشر"),
               read.manager ? read.manager->fullName() : w("No Manager", "لا يوجد مدير"));
    addInfoRow(column, "Employment Type", w("Employment Type", "نوع التوظيف"), type.value_or(none));
    addInfoRow(column, "Start Date", w("Start Date", "تاريخ البدء"),
               employee_.hireDate ? figureInLine(employeeDateText(*employee_.hireDate), !w.english) : none);
    addInfoRow(column, "Work Schedule", w("Work Schedule", "جدول العمل"), employee_.workSchedule.value_or(none));
    // The sign-in that acts as this employee (approvals); set on Edit Profile.
    addInfoRow(column, "Sign-in", w("Sign-in", "تسجيل الدخول"), employeeSignInText(context_, employee_.email));
    addHeading(column, w("Quick Stats", "إحصاءات سريعة"), {}, {});
    // Only the leave balance is worked out; the others show a dash, never a
    // figure that passes as the employee's.
    auto* stats = new QHBoxLayout;
    const std::pair<QString, bool> quick[] = {{w("Days Worked", "أيام العمل"), false},
                                              {w("Leave Balance", "رصيد الإجازات"), true},
                                              {w("Attendance Rate", "نسبة الحضور"), false}};
    // The flag picks the card that shows a real figure. That value also gets an object name of its
    // own, to be found by, and the page's sheet styles both names alike.
    for (const auto& [label, balance] : quick) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("quickStat"));
        auto* inner = new QVBoxLayout(card);
        auto* name = new QLabel(label);
        name->setObjectName(QStringLiteral("quickStatName"));
        auto* value = new QLabel(balance ? leaveBalanceText(read.balance) : QStringLiteral("\u2014"));
        value->setObjectName(balance ? QStringLiteral("leaveBalanceValue") : QStringLiteral("quickStatValue"));
        inner->addWidget(name);
        inner->addWidget(value);
        stats->addWidget(card, 1);
    }
    column->addLayout(stats);
}

void EmployeeDetailsPage::openProfileDialog()
{
    if (employee_.id.isEmpty()) return;
    QPointer<EmployeeDetailsPage> self(this);
    EmployeeProfileDialog dialog(context_, employee_, this);
    if (dialog.exec() != QDialog::Accepted || !self) return;
    emit messageRequested(dialog.successMessage());
    // The overview alone is enough: its read fetches the employee afresh and rebuilds the card,
    // and the other tabs use nothing of the employee but the id.
    reloadTab(overviewTab);
}

void EmployeeDetailsPage::openLeaveRequestDialog()
{
    if (employee_.id.isEmpty()) return;
    QPointer<EmployeeDetailsPage> self(this);
    LeaveRequestDialog dialog(context_, employee_.id, this);
    if (dialog.exec() != QDialog::Accepted || !self) return;
    emit messageRequested(dialog.successMessage());
    // Done whether or not the tab was opened before; if not, this counts as its first read. Should
    // the subscription ask for a read of the same write too, the read numbers let only the newest
    // land.
    reloadTab(leaveTab);
    // The overview's Leave Balance card is worked out from the same leave.
    if (loaded_[overviewTab]) reloadTab(overviewTab);
}

void EmployeeDetailsPage::openJobHistoryDialog(const std::optional<EmployeeJobHistory>& record)
{
    QPointer<EmployeeDetailsPage> self(this);
    // An editor set to an empty function counts as "not saved", so the press does nothing.
    const bool saved = editor_ && editor_(this, record);
    if (!self || !saved) return;
    reloadTab(jobHistoryTab);
    // The current title may have changed with it.
    if (loaded_[overviewTab]) reloadTab(overviewTab);
}

void EmployeeDetailsPage::buildJobHistoryTab(QVBoxLayout* column, const EmployeeTabRead& read)
{
    if (!hasId(column)) return;
    const HrPageWords w;
    addHeading(column, w("Job History", "السجل الوظيفي"), w("Add Job History", "إضافة سجل وظيفي"),
               [this] { openJobHistoryDialog(std::nullopt); });
    const auto& history = read.history;
    // The heading's button stays above the empty state; both buttons open the dialog for a new
    // entry.
    if (history.empty()) {
        addEmptyState(column, 0xe8f9, w("No job history found", "لا يوجد سجل وظيفي"));  // work
        auto* first = new QPushButton(w("Add First Job History", "إضافة أول سجل وظيفي"));
        connect(first, &QPushButton::clicked, this, [this] { openJobHistoryDialog(std::nullopt); });
        column->addWidget(first, 0, Qt::AlignHCenter);
        return;
    }
    for (const auto& record : history) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("jobCard"));
        auto* row = new QHBoxLayout(card);
        auto* work = new QLabel;
        work->setPixmap(MaterialIcons::pixmap(0xe8f9, QColor(0x6B, 0x72, 0x80), 22));  // work
        work->setObjectName(QStringLiteral("jobIcon"));
        row->addWidget(work, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        auto* title = new QLabel(record.jobTitle);
        title->setObjectName(QStringLiteral("jobTitle"));
        texts->addWidget(title);
        const auto day = [&w](const sql::DateTime& value) { return figureInLine(employeeDateText(value), !w.english); };
        if (record.jobGrade) texts->addWidget(new QLabel(w("Grade: ", "الدرجة: ") + *record.jobGrade));
        texts->addWidget(new QLabel(w("Effective: ", "يسري من: ") + day(record.effectiveDate)));
        auto* end = new QLabel(record.endDate ? w("Ended: ", "انتهى في: ") + day(*record.endDate)
                                              : w("Current", "حالي"));
        // A record without an end date is the running one. The object name alone turns its text
        // green through the page's sheet; ended records keep the usual ink.
        if (!record.endDate) end->setObjectName(QStringLiteral("jobCurrent"));
        texts->addWidget(end);
        row->addLayout(texts, 1);
        auto* edit = new QToolButton;
        edit->setObjectName(QStringLiteral("jobEdit"));
        edit->setIcon(MaterialIcons::icon(0xe3c9, QColor(0x25, 0x63, 0xEB), 20));  // edit
        edit->setAutoRaise(true);
        edit->setToolTip(w("Edit", "تعديل"));
        edit->setFixedWidth(36);
        // The record is captured by value: the read that `history` refers to is gone by the time
        // of a click.
        connect(edit, &QToolButton::clicked, this, [this, record] { openJobHistoryDialog(record); });
        row->addWidget(edit, 0, Qt::AlignTop);
        column->addWidget(card);
    }
}

}  // namespace orvo

#include "moc_employee_details_page.cpp"
