#include "app/features/nursery/widgets/student_group_panel.h"

#include "app/features/contacts/widgets/contact_text.h"
#include "app/features/nursery/widgets/student_side_panel.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/scroll_content_swap.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

QLabel* groupText(const QString& value, QWidget* parent, int pointSize = 10, bool bold = false)
{
    auto* l = new QLabel(value, parent);
    QFont f = l->font();
    f.setPointSize(pointSize);
    if (bold) f.setWeight(QFont::DemiBold);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

// A member row that reports taps outside its remove button.
class GroupMemberRow : public QFrame {
public:
    std::function<void()> onTap;
    using QFrame::QFrame;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && onTap) onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

}  // namespace

StudentGroupPanel::StudentGroupPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_);
}

std::optional<QString> StudentGroupPanel::adminText(const db::StudentGroup& group,
                                                    const std::optional<QString>& adminName, bool isMainUser)
{
    if (!group.coachUserId) {
        if (!isMainUser) return std::nullopt;
        return contactText("Not Assigned", "غير معين");
    }
    if (adminName && !adminName->isEmpty()) return *adminName;
    return QStringLiteral("User ID: ") + *group.coachUserId;
}

void StudentGroupPanel::setData(const GroupPanelData& data)
{
    data_ = data;
    rebuild();
}

QStringList StudentGroupPanel::shownTexts() const
{
    return scroll_->widget() ? StudentSidePanel::visibleTexts(scroll_->widget()) : QStringList();
}

void StudentGroupPanel::rebuild()
{
    const db::StudentGroup& g = data_.group;
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(12, 8, 12, 12);
    col->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addStretch();
    auto* edit = new QToolButton(body);
    edit->setText(QStringLiteral("\u270E"));
    edit->setToolTip(contactText("Edit", "تعديل"));
    connect(edit, &QToolButton::clicked, this, &StudentGroupPanel::editRequested);
    auto* close = new QToolButton(body);
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(contactText("Close", "إغلاق"));
    connect(close, &QToolButton::clicked, this, &StudentGroupPanel::closeRequested);
    header->addWidget(edit);
    header->addWidget(close);
    col->addLayout(header);

    auto* picture = new QLabel(body);
    picture->setFixedSize(72, 72);
    picture->setAlignment(Qt::AlignCenter);
    QImage image;
    if (g.image && image.loadFromData(*g.image))
        picture->setPixmap(QPixmap::fromImage(image.scaled(72, 72, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
    else picture->setPixmap(MaterialIcons::pixmap(0xe7ef, g.isActive ? AppTheme::current().scheme.primary
                                                                 : AppTheme::current().colors.textSecondary,
                                                   48, devicePixelRatioF()));
    col->addWidget(picture, 0, Qt::AlignHCenter);
    auto* name = groupText(g.name, body, 13, true);
    name->setAlignment(Qt::AlignHCenter);
    col->addWidget(name);
    auto* status = groupText(g.isActive ? contactText("ACTIVE", "نشط") : contactText("INACTIVE", "غير نشط"), body, 8, true);
    status->setAlignment(Qt::AlignHCenter);
    col->addWidget(status);

    if (const auto admin = adminText(g, data_.adminName, data_.isMainUser)) {
        auto* row = new QHBoxLayout;
        row->addWidget(groupText(contactText("Group Admin", "مسؤول المجموعة") + QStringLiteral(": ") + *admin, body, 9, true), 1);
        if (data_.isMainUser) {
            auto* change = new QToolButton(body);
            change->setText(g.coachUserId ? QStringLiteral("\u270E") : QStringLiteral("\u271A"));
            change->setToolTip(g.coachUserId ? contactText("Change Admin", "تغيير المسؤول")
                                             : contactText("Assign Admin", "تعيين مسؤول"));
            connect(change, &QToolButton::clicked, this, &StudentGroupPanel::adminRequested);
            row->addWidget(change);
        }
        col->addLayout(row);
    }
    auto info = [&](const QString& label, const std::optional<QString>& value) {
        if (value && !value->isEmpty()) col->addWidget(groupText(label + QStringLiteral(": ") + *value, body, 9));
    };
    info(contactText("Teacher", "المعلم"), g.teacherName);

    auto* stats = new QHBoxLayout;
    stats->addWidget(groupText(contactText("Enrolled", "مسجل") + QStringLiteral("\n") + QString::number(data_.enrolled), body, 10, true));
    stats->addWidget(groupText(contactText("Capacity", "السعة") + QStringLiteral("\n") +
                              (g.capacity ? QString::number(*g.capacity) : QStringLiteral("\u2014")),
                          body, 10, true));
    col->addLayout(stats);
    info(contactText("Age Range", "الفئة العمرية"), g.ageRange);
    info(contactText("Schedule", "الجدول"), g.schedule);

    auto* membersHeader = new QHBoxLayout;
    membersHeader->addWidget(groupText(contactText("Students in Group", "الطلاب في المجموعة"), body, 11, true));
    // The badge counts the member rows, deleted students included; none for an empty class.
    if (!data_.members.empty()) {
        auto* badge = groupText(QString::number(data_.members.size()), body, 8, true);
        badge->setObjectName(QStringLiteral("membersBadge"));
        membersHeader->addWidget(badge);
    }
    membersHeader->addStretch(1);
    auto* add = new QPushButton(contactText("Add", "إضافة"), body);
    connect(add, &QPushButton::clicked, this, &StudentGroupPanel::addMembersRequested);
    membersHeader->addWidget(add);
    col->addLayout(membersHeader);
    if (data_.membersLoading) col->addWidget(groupText(QStringLiteral("\u2026"), body));
    else if (data_.members.empty()) col->addWidget(groupText(contactText("No students in this group", "لا يوجد طلاب في هذه المجموعة"), body, 9));
    else for (const db::Student& s : data_.members) col->addWidget(memberRow(s, body));
    // The description closes the panel, under the members.
    info(contactText("Description", "الوصف"), g.description);
    col->addStretch();
    // The old body goes once back in the event loop: a member row's own button may have asked for this.
    swapScrollContent(scroll_, body);
}

QWidget* StudentGroupPanel::memberRow(const db::Student& s, QWidget* parent)
{
    auto* row = new GroupMemberRow(parent);
    row->setFrameShape(QFrame::StyledPanel);
    row->onTap = [this, id = s.id] { emit memberTapped(id); };
    auto* line = new QHBoxLayout(row);
    auto* names = new QVBoxLayout;
    auto* name = groupText(s.firstName + QLatin1Char(' ') + s.lastName, row, 10, true);
    if (s.deletedAt) name->setStyleSheet(QStringLiteral("color: gray;"));
    names->addWidget(name);
    if (s.studentId && !s.studentId->isEmpty()) names->addWidget(groupText(QStringLiteral("ID: ") + *s.studentId, row, 8));
    line->addLayout(names, 1);
    line->addWidget(groupText(data_.statusText ? data_.statusText(s.status) : s.status.toUpper(), row, 7, true));
    if (s.deletedAt) line->addWidget(groupText(contactText("DELETED", "محذوف"), row, 7, true));
    auto* remove = new QToolButton(row);
    remove->setText(QStringLiteral("\u2212"));
    remove->setToolTip(contactText("Remove from Group", "إزالة من المجموعة"));
    connect(remove, &QToolButton::clicked, this, [this, id = s.id] { emit removeMemberRequested(id); });
    line->addWidget(remove);
    return row;
}

}  // namespace orvo

#include "moc_student_group_panel.cpp"
