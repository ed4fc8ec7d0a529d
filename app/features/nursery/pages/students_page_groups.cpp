// The Groups tab of the students page: the classes with their counts and
// admins, the class panel, and the class actions.
#include "app/features/nursery/pages/students_page.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/nursery/pages/student_card_delegate.h"
#include "app/features/nursery/pages/student_list_model.h"
#include "app/features/nursery/pages/students_page_jobs.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/features/nursery/services/students_page_reads.h"
#include "app/features/nursery/widgets/group_admin_selection_dialog.h"
#include "app/features/nursery/widgets/student_group_panel.h"
#include "app/features/nursery/widgets/panel_text.h"
#include "app/l10n/program_language.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/cards_on_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace orvo {

namespace {

// A class row's texts, as the row widget shows them.
constexpr int kGroupRowTextRole = Qt::UserRole + 1;

// A class row's picture: the class's own, else the class icon on a round
// tint, in the primary colour for an active class and grey otherwise.
QLabel* classRowAvatar(const db::StudentGroup& g, QWidget* card, qreal ratio)
{
    // Ink drives both the tint and the glyph, so an inactive class is grey throughout; a class
    // with its own picture keeps that picture unchanged in either state.
    const auto& theme = AppTheme::current();
    auto* avatar = new QLabel(card);
    QColor ink = g.isActive ? theme.scheme.primary : theme.colors.textSecondary;
    avatar->setPixmap(ScreenParts::avatarPixmap(g.image, 0xe7ef, 44));
    if (!g.image) {
        // The buffer holds physical pixels: at a ratio of 2 it is 88 by 88, and the device pixel
        // ratio set next lets the painting below go on in 44-unit coordinates.
        QPixmap round(QSize(44, 44) * ratio);
        round.setDevicePixelRatio(ratio);
        round.fill(Qt::transparent);
        QPainter p(&round);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = ink;
        // The tint is a copy of the ink at 12 percent opacity, because the glyph drawn over it
        // still needs the full colour.
        tint.setAlphaF(0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(QRectF(0, 0, 44, 44));
        // The 24-unit glyph sits at 10,10 so that it is centred in the 44-unit circle: (44 - 24) /
        // 2 = 10.
        p.drawPixmap(QPointF(10, 10), MaterialIcons::pixmap(0xe7ef, ink, 24, ratio));
        // Painting has to finish before the label takes the pixmap, so that it is not shared while
        // a painter is still active on it.
        p.end();
        avatar->setPixmap(round);
    }
    return avatar;
}

// A class row's texts: the name with its chips, then the detail line.
QVBoxLayout* classRowTexts(const db::StudentGroup& g, const QString& status, const QString& secondLine, QWidget* card)
{
    const auto& theme = AppTheme::current();
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    QLabel* name = typedText(QString(), card);
    name->setObjectName(QStringLiteral("groupRowName"));
    name->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px;"));
    // A name wider than 260 pixels is cut at its end to leave room for the chips. Only the drawn
    // text is shortened: refreshGroupList stores the full name in the item's text role.
    name->setText(name->fontMetrics().elidedText(g.name, Qt::ElideRight, 260));
    line->addWidget(name);
    line->addWidget(ScreenParts::chip(status, g.isActive ? theme.colors.success : theme.colors.warning, card));
    if (g.coachUserId) {
        QLabel* admin = ScreenParts::chip(inProgramLanguage("Admin", "مسؤول"), theme.colors.info, card);
        admin->setObjectName(QStringLiteral("groupAdminBadge"));
        line->addWidget(admin);
    }
    if (!g.isPushed) {
        QLabel* sync = ScreenParts::chip(QStringLiteral("\u21BB ") + inProgramLanguage("SYNC", "مزامنة"), theme.colors.warning, card);
        sync->setObjectName(QStringLiteral("groupSyncBadge"));
        line->addWidget(sync);
    }
    // The stretch takes the spare width, keeping the name and its chips together at the start of
    // the row.
    line->addStretch(1);
    texts->addLayout(line);
    QLabel* detail = typedText(QString(), card);
    detail->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme.colors.textSecondary.name()));
    detail->setText(detail->fontMetrics().elidedText(secondLine, Qt::ElideRight, 420));
    texts->addWidget(detail);
    return texts;
}

}  // namespace

// Builds the tab the first time it is needed; later calls return at once because groupArea_
// doubles as the mark that it exists. Building comes first, since refreshGroupList and
// loadGroupStudents both do nothing until their widgets are made. Classes loaded earlier are
// already in groups_, so they are drawn without being read again, while the members, skipped until
// now, are read here.
void StudentsPage::ensureGroupsTab()
{
    if (groupArea_) return;
    buildGroupsTab();
    refreshGroupList();
    loadGroupStudents();
}

// Creates the list area and the class panel and wires their signals, but fills neither. The panel
// starts hidden and is shown by refreshGroupPanel once a class is selected. The panel's requests
// carry no class id, so their handlers work on selectedGroup_.
void StudentsPage::buildGroupsTab()
{
    QWidget* tab = groupsTab_;
    auto* row = new QHBoxLayout(tab);
    row->setContentsMargins(0, 0, 0, 0);
    groupArea_ = new QStackedWidget(tab);
    QWidget* loading = loadingView(groupArea_, {});
    groupEmpty_ = new QLabel(inProgramLanguage("No groups found", "لم يتم العثور على مجموعات") +
                                 QStringLiteral("\n") +
                                 inProgramLanguage("Create your first group to get started", "أنشئ مجموعتك الأولى للبدء"),
                             groupArea_);
    // The label moves into the view made here, which becomes the stack's page. refreshGroupList
    // therefore finds the page through the label's parent.
    QWidget* groupEmptyView = emptyStateView(groupArea_, 0xe7ef, groupEmpty_);  // group
    groupList_ = new QListWidget(groupArea_);
    showCardsOnPage(*groupList_);
    groupList_->setSpacing(3);
    // The id comes from the item's user role rather than its row number, as the search can hide
    // classes and make row numbers differ from positions in groups_.
    connect(groupList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectGroup(item->data(Qt::UserRole).toLongLong()); });
    // The loading view must be added first: refreshGroupList selects it by index 0, and the other
    // two pages by pointer.
    groupArea_->addWidget(loading);
    groupArea_->addWidget(groupEmptyView);
    groupArea_->addWidget(groupList_);
    // With the panel visible the width is shared two to one; with it hidden the list takes the
    // whole row.
    row->addWidget(groupArea_, 2);
    groupPanel_ = new StudentGroupPanel(tab);
    groupPanel_->hide();
    row->addWidget(groupPanel_, 1);
    connect(groupPanel_, &StudentGroupPanel::closeRequested, this, &StudentsPage::closeGroupDetails);
    connect(groupPanel_, &StudentGroupPanel::editRequested, this, &StudentsPage::editSelectedGroup);
    connect(groupPanel_, &StudentGroupPanel::addMembersRequested, this, &StudentsPage::addStudentsToGroup);
    connect(groupPanel_, &StudentGroupPanel::removeMemberRequested, this, &StudentsPage::removeFromGroup);
    connect(groupPanel_, &StudentGroupPanel::adminRequested, this, &StudentsPage::assignGroupAdmin);
    // Opens a class member on the students tab. The student is read again by key because
    // groupStudents_ may be older than the database, and an id that is no longer found leaves the
    // page as it was.
    connect(groupPanel_, &StudentGroupPanel::memberTapped, this, [this](qint64 id) {
        const auto row = db_.students().findByKey(id);
        if (!row) return;
        tabs_->setCurrentIndex(0);
        selected_ = *row;
        // The selection, the statement state and the model's selected id are all set before the
        // refresh and the loads, so that these work on the tapped student and not on the one
        // selected before.
        statementOpen_ = false;
        model_->setSelectedId(id);
        refreshPanel();
        loadPanelFigures();
        loadStudents();
    });
}

// Applies the search to the classes in memory, keeping their order. groups_ has already been
// through the status filter in applyGroups, so a class must pass both to be listed, and typing a
// search needs no new read of the classes.
std::vector<db::StudentGroup> StudentsPage::filteredGroups() const
{
    std::vector<db::StudentGroup> out;
    for (const auto& g : groups_) {
        if (StudentsPageReads::groupMatches(g, groupSearchQuery_)) out.push_back(g);
    }
    return out;
}

// Reads the classes and their counts, then hands both to applyGroups. They are read into locals,
// so if either read throws, groups_ and groupCounts_ keep their former values and still belong
// together.
void StudentsPage::loadGroups()
{
    // A read now overtakes the one riding with the students.
    groupsWithStudents_ = false;
    loadingGroups_ = true;
    refreshGroupList();
    std::vector<db::StudentGroup> all;
    QHash<qint64, qint64> counts;
    try {
        // Local and short: the live classes and one grouped count.
        all = StudentGroupService(db_).getAllGroups();
        counts = StudentsPageReads(db_).classCounts();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading groups"), error);
        showGroupsError();
        return;
    }
    applyGroups(std::move(all), std::move(counts));
}

// Ends the loading state before redrawing, as refreshGroupList would otherwise stay on the loading
// view. groups_ is untouched, so the classes from the last successful load come back.
void StudentsPage::showGroupsError()
{
    loadingGroups_ = false;
    refreshGroupList();
    EnhancedSnackBar::showError(this, inProgramLanguage("Error loading groups", "خطأ في تحميل المجموعات"));
}

// Takes over a finished read and brings everything that depends on it into line. The selection is
// settled before the list is drawn, since the list marks the selected row, and before the members
// are read for it. With withStudents set, the student panel and the header are not refreshed here.
void StudentsPage::applyGroups(std::vector<db::StudentGroup> all, QHash<qint64, qint64> counts, bool withStudents)
{
    groups_ = StudentsPageReads::filterGroups(std::move(all), groupFilter_);
    groupCounts_ = std::move(counts);
    groupNames_.clear();
    for (const auto& g : groups_) groupNames_.insert(g.id, g.name);
    loadingGroups_ = false;
    if (selectedGroup_) {
        // Only the id is compared and the selected copy is not replaced, so code that changes a
        // class must put the fresh row into selectedGroup_ itself, as editSelectedGroup does.
        const auto it = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.id == selectedGroup_->id; });
        if (it == groups_.end()) selectedGroup_.reset();
    }
    // Without a selection the first listed class is taken. If class 7 was selected and the filter
    // now drops it, the panel moves to the front of groups_; with no classes left the selection
    // stays empty and the panel hides.
    if (!selectedGroup_ && !groups_.empty()) selectedGroup_ = groups_.front();
    model_->setGroupNames(groupNames_);
    refreshGroupList();
    if (!withStudents) {
        refreshPanel();
        refreshHeader();
    }
    loadGroupStudents();
    loadGroupAdmins();
}

// Finds the admin's username for each listed class that has a coach id. The panel can be drawn
// before this read lands; refreshGroupPanel then uses whatever groupAdmins_ holds, and runs again
// when the names arrive.
void StudentsPage::loadGroupAdmins()
{
    // One read of the account list, on a worker; only the newest lands.
    const quint64 generation = ++adminGeneration_;
    QHash<qint64, QString> coaches;
    for (const auto& g : groups_) {
        if (g.coachUserId) coaches.insert(g.id, *g.coachUserId);
    }
    // No class has a coach, so no account read is started. The generation was already raised
    // above, so a read still under way cannot put old names back after this clear.
    if (coaches.isEmpty()) {
        groupAdmins_.clear();
        refreshGroupPanel();
        return;
    }
    runStudentsJob(
        this,
        [users = options_.users] {
            try {
                return users();
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error fetching coach usernames"), error);
                return QList<QVariantMap>{};
            }
        },
        [this, generation, coaches](const QList<QVariantMap>& users) {
            // If two loads start as generations 4 and 5, the result of 4 is dropped here even when
            // it arrives last, because adminGeneration_ is by then 5.
            if (generation != adminGeneration_) return;
            QHash<qint64, std::optional<QString>> admins;
            for (auto it = coaches.begin(); it != coaches.end(); ++it)
                admins.insert(it.key(), StudentGroupService::usernameOf(users, it.value()));
            groupAdmins_ = std::move(admins);
            refreshGroupPanel();
        });
}

// Rebuilds the whole list from groups_, the counts, the search and the selection. Callers change
// that state first and then call this; before the tab is built it does nothing, and while classes
// load it shows only the loading view.
void StudentsPage::refreshGroupList()
{
    if (!groupArea_) return;  // made, and filled, when first shown
    if (loadingGroups_) {
        groupArea_->setCurrentIndex(0);
        return;
    }
    const auto shown = filteredGroups();
    groupList_->clear();
    for (const auto& g : shown) {
        // A class missing from groupCounts_ yields 0, so a class without a count is shown as
        // having no students.
        QStringList second{StudentsPageReads::capacityText(groupCounts_.value(g.id), g.capacity, programIsArabic())};
        if (g.teacherName && !g.teacherName->isEmpty()) second << *g.teacherName;
        if (g.description && !g.description->isEmpty()) second << *g.description;
        const QString status = g.isActive ? inProgramLanguage("ACTIVE", "نشط") : inProgramLanguage("INACTIVE", "غير نشط");
        // An active class named Bees with an admin and unsynced changes gives "Bees   ACTIVE
        // Admin  SYNC" in English. These words repeat the chips, because groupRowTexts reads the
        // item and not the row widget.
        QString first = g.name + QStringLiteral("   ") + status;
        if (g.coachUserId) first += QStringLiteral("  ") + inProgramLanguage("Admin", "مسؤول");
        if (!g.isPushed) first += QStringLiteral("  ") + inProgramLanguage("SYNC", "مزامنة");
        const QString secondLine = second.join(QStringLiteral(" \u2022 "));
        // Constructing the item with the list as its parent also appends it, so no separate add is
        // needed.
        auto* item = new QListWidgetItem(groupList_);
        // The row's words for its readers; the row widget draws them.
        item->setData(kGroupRowTextRole, first + QLatin1Char('\n') + secondLine);
        item->setData(Qt::UserRole, g.id);
        // The row widget does not size its item, so the height of 72 is given here; without it the
        // card would be squeezed into the height of a plain text line.
        item->setSizeHint({100, 72});
        const bool selected = selectedGroup_ && selectedGroup_->id == g.id;
        groupList_->setItemWidget(item, buildGroupRow(g, status, secondLine, selected));
    }
    // The empty view also appears when classes exist but none matches the search.
    groupArea_->setCurrentWidget(shown.empty() ? groupEmpty_->parentWidget() : groupList_);
}

// A class row: its picture, its name with the status, admin and sync chips
// above the detail line, then its actions.
QWidget* StudentsPage::buildGroupRow(const db::StudentGroup& g, const QString& status, const QString& secondLine,
                                     bool selected)
{
    const auto& theme = AppTheme::current();
    // Made without a parent, because setItemWidget hands the card over to the list, which then
    // disposes of it when the rows are cleared.
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("groupRow"));
    QColor highlight = theme.scheme.primary;
    highlight.setAlphaF(0.08f);
    // The border rule names the card's object name because QLabel is itself a QFrame: a rule for
    // every QFrame would draw a border round each text and chip as well.
    card->setStyleSheet(QStringLiteral("QFrame#groupRow { background: %1; border: %2px solid %3; border-radius: 10px; }"
                                       " QLabel { background: transparent; border: none; }")
                            .arg(selected ? highlight.name(QColor::HexArgb) : theme.scheme.surface.name())
                            .arg(selected ? 2 : 1)
                            .arg(selected ? theme.scheme.primary.name() : theme.colors.border.name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 6, 6, 6);
    row->setSpacing(10);
    row->addWidget(classRowAvatar(g, card, devicePixelRatioF()));
    row->addLayout(classRowTexts(g, status, secondLine, card), 1);
    // The id is passed by value since the buttons outlive g, which refers to an element of a list
    // local to refreshGroupList.
    addGroupRowActions(row, card, g.id);
    return card;
}

// The row's actions: an attendance event for the class, edit, delete.
void StudentsPage::addGroupRowActions(QHBoxLayout* row, QWidget* card, qint64 id)
{
    const auto& theme = AppTheme::current();
    // Makes one tool button and appends it to the row, so the order of the calls below is the
    // order on screen.
    auto button = [&](char16_t glyph, const QColor& colour, const QString& tip, auto slot) {
        auto* b = new QToolButton(card);
        b->setIcon(MaterialIcons::icon(glyph, colour, 18));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        row->addWidget(b);
    };
    const QColor info = theme.colors.info;
    button(char16_t(0xe878), info, inProgramLanguage("Create Attendance Event", "إنشاء فعالية حضور"),
           [this, id] { createEventForGroup(id); });
    button(char16_t(0xe3c9), info, inProgramLanguage("Edit", "تعديل"), [this, id] {
        // The class is selected first because editSelectedGroup takes no id and edits whatever
        // selectedGroup_ holds.
        selectGroup(id);
        editSelectedGroup();
    });
    button(char16_t(0xe872), theme.scheme.error, inProgramLanguage("Delete", "حذف"), [this, id] { deleteGroup(id); });
}

// Returns what the list currently shows, after filter and search, as one text per row with the two
// lines split by a newline. It is empty until the tab has been built.
QStringList StudentsPage::groupRowTexts() const
{
    QStringList out;
    if (!groupList_) return out;
    for (int i = 0; i < groupList_->count(); ++i) out << groupList_->item(i)->data(kGroupRowTextRole).toString();
    return out;
}

// The filter takes effect in applyGroups, so the classes are read again. The header is refreshed
// here as well, because a failed load never reaches the refresh in applyGroups and the filter icon
// must still show the new choice.
void StudentsPage::chooseGroupFilter(const QString& filter)
{
    groupFilter_ = filter;
    loadGroups();
    refreshHeader();
}

// Serves both typing in the field and a call from code. The field is written only when its text
// differs, and with signals blocked, as textChanged is connected to this very method and would
// enter it a second time.
void StudentsPage::setGroupSearchText(const QString& text)
{
    if (groupSearch_->text() != text) {
        groupSearch_->blockSignals(true);
        groupSearch_->setText(text);
        groupSearch_->blockSignals(false);
    }
    groupSearchQuery_ = text;
    // The selection follows the search: with three matches the first becomes the selected class,
    // and with none the selection and its members are dropped, which hides the panel.
    const auto shown = filteredGroups();
    if (shown.empty()) {
        selectedGroup_.reset();
        groupStudents_.clear();
        refreshGroupList();
        refreshGroupPanel();
        return;
    }
    selectGroup(shown.front().id);
}

// Makes a listed class the selected one and loads its members. An id not in groups_, for instance
// one the status filter has left out, changes nothing.
void StudentsPage::selectGroup(qint64 groupId)
{
    const auto it = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.id == groupId; });
    if (it == groups_.end()) return;
    selectedGroup_ = *it;
    refreshGroupList();
    loadGroupStudents();
}

// Hides the panel by dropping the selection; the members go too, so that no list is left behind
// without its class. The panel stays closed only until the next applyGroups, which selects the
// first class again.
void StudentsPage::closeGroupDetails()
{
    selectedGroup_.reset();
    groupStudents_.clear();
    refreshGroupList();
    refreshGroupPanel();
}

void StudentsPage::loadGroupStudents()
{
    // Only the class panel shows them: read when it is made.
    if (!groupPanel_) return;
    // Without a selection the members become an empty list rather than keeping those of the
    // previous class.
    groupStudents_ = selectedGroup_ ? StudentProfileService(db_).getStudentsByClassGroupId(selectedGroup_->id)
                                    : std::vector<db::Student>{};
    refreshGroupPanel();
}

// Gathers the page's state into one value for the panel, which is replaced as a whole on each
// call. Visibility is set before the early return, so that losing the selection hides the panel.
void StudentsPage::refreshGroupPanel()
{
    if (!groupPanel_) return;
    groupPanel_->setVisible(selectedGroup_.has_value());
    if (!selectedGroup_) return;
    GroupPanelData d;
    d.group = *selectedGroup_;
    d.enrolled = groupCounts_.value(selectedGroup_->id);
    // A class with no entry gives an empty optional here, which is also the state while the
    // usernames are still being read.
    d.adminName = groupAdmins_.value(selectedGroup_->id);
    d.isMainUser = isMainUser_;
    d.members = groupStudents_;
    d.statusText = &StudentCardDelegate::statusChip;
    groupPanel_->setData(d);
}

// Deletes a class after two gates: the refusal rule, based on the count from the last load, and
// the user's confirmation. The class need not be the selected one, as the row buttons pass their
// own id.
void StudentsPage::deleteGroup(qint64 groupId)
{
    const auto it = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.id == groupId; });
    if (it == groups_.end()) return;
    // A copy and not the iterator, so that the name used in the question does not depend on
    // groups_ staying unchanged.
    const db::StudentGroup group = *it;
    if (const auto refusal = StudentsPageReads::deleteRefusal(groupCounts_.value(groupId), programIsArabic())) {
        EnhancedSnackBar::showError(this, *refusal);
        return;
    }
    if (!ask(inProgramLanguage("Delete Group", "حذف المجموعة"),
             inProgramLanguage("Are you sure you want to delete ", "هل أنت متأكد من حذف ") + QLatin1Char('"') + group.name +
                 QLatin1Char('"') + inProgramLanguage("?", "؟"),
             inProgramLanguage("Delete", "حذف")))
        return;
    try {
        // A false result is turned into an exception so that a class that was not deleted and a
        // database error end in the same message.
        if (!StudentGroupService(db_).deleteGroup(groupId)) throw std::runtime_error("no such group");
    } catch (const std::exception&) {
        EnhancedSnackBar::showError(this, inProgramLanguage("Error deleting group", "خطأ في حذف المجموعة"));
        return;
    }
    // applyGroups would also drop the missing class, but only after a successful read. Clearing it
    // here keeps a deleted class from staying selected when that read fails.
    if (selectedGroup_ && selectedGroup_->id == groupId) selectedGroup_.reset();
    loadGroups();
    EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), inProgramLanguage("Group deleted successfully", "تم حذف المجموعة بنجاح"));
}

// Creates a class from the form; a form that returns nothing writes nothing. An existing selection
// is kept, so the new class is selected only if none was and it comes first in the list.
void StudentsPage::addGroup()
{
    const auto result = options_.groupForm(this, std::nullopt);
    if (!result) return;
    try {
        StudentGroupService(db_).createGroup(result->values);
    } catch (const std::exception&) {
        EnhancedSnackBar::showError(this, inProgramLanguage("Error creating group", "خطأ في إنشاء المجموعة"));
        return;
    }
    loadGroups();
    EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), inProgramLanguage("Group created successfully", "تم إنشاء المجموعة بنجاح"));
}

// Writes the form's values to the selected class. The id is kept in a local before the form opens,
// so the update goes to the class that was being edited even if the selection changes meanwhile.
void StudentsPage::editSelectedGroup()
{
    if (!selectedGroup_) return;
    const qint64 id = selectedGroup_->id;
    const auto result = options_.groupForm(this, selectedGroup_);
    if (!result) return;
    GroupChanges c;
    c.name = result->values.name;
    c.description = result->values.description;
    c.teacherName = result->values.teacherName;
    c.capacity = result->values.capacity;
    c.ageRange = result->values.ageRange;
    c.schedule = result->values.schedule;
    // The active flag comes from the result itself and not from its values, which addGroup passes
    // alone to createGroup.
    c.isActive = result->isActive;
    c.image = result->values.image;
    try {
        StudentGroupService(db_).updateGroup(id, c);
    } catch (const std::exception& error) {
        EnhancedSnackBar::showError(this, QStringLiteral("Error updating group: ") + QString::fromUtf8(error.what()));
        return;
    }
    // The selection is a copy that applyGroups keeps as long as its id is listed, so without this
    // read the panel would go on showing the values from before the edit.
    if (const auto row = StudentGroupService(db_).getGroup(id)) selectedGroup_ = *row;
    loadGroups();
    loadStudents();
}

// Takes a student out of the selected class after a confirmation. The id must be among the loaded
// members; otherwise nothing is asked or changed.
void StudentsPage::removeFromGroup(qint64 studentId)
{
    if (!selectedGroup_) return;
    const auto it = std::find_if(groupStudents_.begin(), groupStudents_.end(), [&](const auto& s) { return s.id == studentId; });
    if (it == groupStudents_.end()) return;
    // The name is copied now because loadGroupStudents replaces the vector behind the iterator
    // before the success message uses it.
    const QString name = it->firstName + QLatin1Char(' ') + it->lastName;
    if (!ask(inProgramLanguage("Remove Student", "إزالة الطالب"),
             inProgramLanguage("Remove ", "إزالة ") + QLatin1Char('"') + name + QLatin1Char('"') + inProgramLanguage(" from ", " من ") +
                 QLatin1Char('"') + selectedGroup_->name + QLatin1Char('"') + inProgramLanguage("?", "؟"),
             inProgramLanguage("Remove", "إزالة")))
        return;
    try {
        // Through the student service: stamped and synced like any edit.
        StudentsPageReads(db_).removeFromClass(studentId);
    } catch (const std::exception& error) {
        EnhancedSnackBar::showError(this, inProgramLanguage("Failed to remove student: ", "فشل إزالة الطالب: ") +
                                              QString::fromUtf8(error.what()));
        return;
    }
    loadGroupStudents();
    EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), programIsArabic()
                                                       ? QStringLiteral("تمت إزالة ") + name + QStringLiteral(" من المجموعة")
                                                       : name + QStringLiteral(" removed from group"));
}

// Offers the students outside the selected class and moves the chosen ones into it. A student of
// another class is offered too, and choosing one changes that student's class.
void StudentsPage::addStudentsToGroup()
{
    if (!selectedGroup_) return;
    // A copy, since loadGroups below may change selectedGroup_ while the class name is still
    // needed for the closing message.
    const db::StudentGroup group = *selectedGroup_;
    std::vector<db::Student> offered;
    for (auto& s : db_.students().select()) {
        if (s.classGroupId != group.id) offered.push_back(std::move(s));
    }
    if (offered.empty()) {
        EnhancedSnackBar::showWarning(this, inProgramLanguage("All students are already in this group",
                                                        "جميع الطلاب موجودون بالفعل في هذه المجموعة"));
        return;
    }
    const auto chosen = options_.pickStudents(this, offered, group.name);
    // Closing the picker and confirming it with nobody chosen are treated alike: nothing is
    // written and no message appears.
    if (!chosen || chosen->empty()) return;
    try {
        StudentsPageReads(db_).moveToClass(*chosen, group.id);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error adding students to group"), error);
        EnhancedSnackBar::showError(this, inProgramLanguage("Error adding students: ", "خطأ في إضافة الطلاب: ") +
                                              QString::fromUtf8(error.what()));
        return;
    }
    loadStudents();
    loadGroups();
    if (selected_ && std::find(chosen->begin(), chosen->end(), selected_->id) != chosen->end()) {
        // selected_ is a copy of a row, so if that student was among those moved it is read again;
        // otherwise the student panel would still name the former class.
        if (const auto row = db_.students().findByKey(selected_->id)) selected_ = *row;
        refreshPanel();
    }
    EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), programIsArabic()
                                                       ? QStringLiteral("تم إضافة %1 طالب إلى ").arg(chosen->size()) + group.name
                                                       : QStringLiteral("Added %1 student(s) to ").arg(chosen->size()) + group.name);
}

// Lets the main user choose the admin through the dialog, which receives the database. Nothing is
// written here once it is accepted: the class is only read again, and loadGroups then fetches the
// usernames anew.
void StudentsPage::assignGroupAdmin()
{
    if (!selectedGroup_) return;
    if (!isMainUser_) {
        EnhancedSnackBar::showWarning(this, inProgramLanguage("Only the main user can assign group admins",
                                                        "فقط المستخدم الرئيسي يمكنه تعيين مسؤولي المجموعات"));
        return;
    }
    const qint64 id = selectedGroup_->id;
    GroupAdminSelectionDialog dialog(id, selectedGroup_->coachUserId, groupAdmins_.value(id), db_, options_.users, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Needed for the same reason as after an edit: loadGroups alone would keep the old coach id in
    // the selected copy.
    if (const auto row = StudentGroupService(db_).getGroup(id)) selectedGroup_ = *row;
    loadGroups();
}

// Opens the event form and, once it reports a new event, links the members of the class to it. The
// page can be gone by the time the callback runs, hence the guarded pointer in place of this.
void StudentsPage::createEventForGroup(qint64 groupId)
{
    options_.createEvent(this, [self = QPointer<StudentsPage>(this), groupId](std::optional<qint64> eventId) {
        // An empty id means that no event was created, so there is nothing to link and nothing to
        // report.
        if (!self || !eventId) return;
        try {
            const int linked = AttendanceSubjectService(self->db_).autoLinkStudentGroupMembersToEvent(*eventId, groupId);
            EnhancedSnackBar::showSuccessOnceDurable(
                self, self->db_.connection().whenDurable(),
                QStringLiteral("Event created and %1 group students linked automatically").arg(linked));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error auto-linking student group members"), error);
            // The event already exists at this point and is not taken back; the message says so,
            // to keep the user from creating it a second time.
            EnhancedSnackBar::showError(self, QStringLiteral("Event created but failed to link students: ") +
                                                  QString::fromUtf8(error.what()));
        }
    });
}

void StudentsPage::showTab(int index) { tabs_->setCurrentIndex(index); }

}  // namespace orvo
