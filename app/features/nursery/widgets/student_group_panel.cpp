/*
 * Builds a side panel for one class: its picture and status, admin and teacher, figures, members
 * and description. setData stores the data and builds a whole new body from it, which replaces the
 * old one in the scroll area; widgets are never updated in place. The section builders share the
 * column layout and the body widget, and their call order is the order on screen. Buttons and
 * member rows only emit signals, so the panel changes nothing in its data itself and shows a
 * change once setData is called again. The free functions at the top make the tinted boxes, tiles
 * and rows the sections are put together from.
 */
#include "app/features/nursery/widgets/student_group_panel.h"
#include "app/features/nursery/widgets/panel_text.h"

#include "app/features/nursery/widgets/student_side_panel.h"
#include "app/l10n/bidi_text.h"
#include "app/l10n/program_language.h"
#include "app/pages/busy_spinner.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/scroll_content_swap.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The name is written as #AARRGGBB because the default form of QColor::name drops the alpha. An
// alpha of 0.2 gives the leading pair 33.
QString wash(const QColor& colour, double alpha)
{
    QColor c = colour;
    c.setAlphaF(float(alpha));
    return c.name(QColor::HexArgb);
}

// A rounded frame named `name`, filled and edged with washes of `colour`.
QFrame* washedFrame(const char* name, const QColor& colour, double fill, double edge, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    // The style rule selects by this object name, so the border and fill stay on the frame and
    // aren't taken over by the labels inside, which are QFrames too.
    frame->setObjectName(QLatin1String(name));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                             .arg(QLatin1String(name), wash(colour, fill), wash(colour, edge)));
    return frame;
}

// A white icon on a small square of `colour`.
QLabel* iconTile(const QColor& colour, char16_t icon, int side, QWidget* parent)
{
    auto* tile = new QLabel(parent);
    tile->setFixedSize(side, side);
    tile->setAlignment(Qt::AlignCenter);
    // The icon takes six tenths of the tile in whole pixels: 18 in a tile of 30, 14 in one of 24.
    // It is drawn at the parent's pixel ratio to stay sharp on dense screens.
    tile->setPixmap(MaterialIcons::pixmap(icon, Qt::white, side * 6 / 10, parent->devicePixelRatioF()));
    tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; }").arg(colour.name()));
    return tile;
}

// The caption style shared by the fields, figure cards and info rows. Its transparent background
// lets the tint of the box behind show through.
QLabel* small(const QString& text, QWidget* parent)
{
    QLabel* l = typedText(text, parent);
    alignToStart(l);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 11px; background: transparent; }")
                         .arg(AppTheme::current().colors.textSecondary.name()));
    return l;
}

// A tinted box: icon tile, the label over the value in `colour`, and an optional trailing button.
QWidget* styledField(const QColor& colour, char16_t icon, const QString& label, const QString& value, QWidget* parent,
                     QToolButton** action = nullptr)
{
    // With `action` given, the caller gets the new button back through it and has to set its icon
    // and connect it; with null no button is made. The box owns the button, so the pointer is good
    // only as long as the box lives.
    auto* box = washedFrame("panelField", colour, 0.06, 0.2, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(iconTile(colour, icon, 30, box));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(small(label, box));
    QLabel* shown = typedText(QString(), box);
    alignToStart(shown);
    // The accent colour is passed through readableTone against the surface, since it is used here
    // for text and not for a fill.
    shown->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: 600; background: transparent; }")
                             .arg(readableTone(colour, AppTheme::current().scheme.surface).name()));
    // The value stays on one line and is cut at 180 pixels however wide the panel is. The label
    // then differs from the value exactly when something was cut, and only then does the tooltip
    // carry the full text.
    shown->setText(shown->fontMetrics().elidedText(value, Qt::ElideRight, 180));
    if (shown->text() != value) shown->setToolTip(plainToolTip(value));
    texts->addWidget(shown);
    row->addLayout(texts, 1);
    if (action) {
        *action = new QToolButton(box);
        (*action)->setAutoRaise(true);
        row->addWidget(*action);
    }
    return box;
}

// A figure card: icon tile and label in a row, the value large and bold in `colour` under them.
QWidget* miniStat(const QColor& colour, char16_t icon, const QString& label, const QString& value, QWidget* parent)
{
    // Fill and edge are a little stronger than in styledField, 0.08 and 0.25 against 0.06 and 0.2.
    auto* card = washedFrame("miniStat", colour, 0.08, 0.25, parent);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(iconTile(colour, icon, 24, card));
    // The label takes the spare width, which keeps the tile at the start of the row.
    head->addWidget(small(label, card), 1);
    v->addLayout(head);
    QLabel* figure = typedText(value, card);
    figure->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 20px; font-weight: bold; background: transparent; }")
                              .arg(readableTone(colour, AppTheme::current().scheme.surface).name()));
    v->addWidget(figure);
    return card;
}

// The icon in the primary colour, then the label over the value.
QWidget* infoRow(char16_t icon, const QString& label, const QString& value, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* mark = new QLabel(box);
    mark->setPixmap(MaterialIcons::pixmap(icon, AppTheme::current().scheme.primary, 18, parent->devicePixelRatioF()));
    // Aligned to the top so the icon stays beside the label when a long value wraps over several
    // lines.
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(small(label, box));
    QLabel* shown = typedText(value, box);
    // Wraps where styledField cuts, so a long schedule can be read in full without a tooltip.
    shown->setWordWrap(true);
    alignToStart(shown);
    texts->addWidget(shown);
    row->addLayout(texts, 1);
    return box;
}

// A thin line between member rows that fades out towards both ends.
QWidget* fadingLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    const QString divider = AppTheme::current().colors.divider.name();
    // The gradient runs from transparent through the divider colour at the middle and back, in
    // coordinates relative to the line's own width, so it fits any panel width.
    line->setStyleSheet(QStringLiteral("background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 transparent,"
                                       " stop: 0.5 %1, stop: 1 transparent); border: none;")
                            .arg(divider));
    return line;
}

// The match is exact and case-sensitive; a status other than these three gets the muted text
// colour.
QColor memberStatusColour(const QString& status)
{
    const auto& colors = AppTheme::current().colors;
    if (status == QLatin1String("active")) return colors.success;
    if (status == QLatin1String("inactive")) return colors.warning;
    if (status == QLatin1String("graduated")) return colors.info;
    return colors.textSecondary;
}

// The class picture in a circle, or its icon on a light tint (muted for an inactive class).
QLabel* groupPicture(const db::StudentGroup& g, QWidget* parent)
{
    constexpr int side = 72;
    const auto& theme = AppTheme::current();
    const qreal ratio = parent->devicePixelRatioF();
    // The canvas is sized in device pixels and then told its ratio, so the painting below can use
    // logical units. At a ratio of 2 it holds 144 by 144 pixels but is still drawn on as 72 by 72.
    QPixmap canvas(QSize(side, side) * ratio);
    canvas.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, and the corners outside the circle are never painted,
    // so they have to be cleared first.
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, side, side));
    QImage image;
    // Picture bytes that can't be decoded fall through to the icon, just like a class without a
    // picture.
    if (g.image && image.loadFromData(*g.image)) {
        // The clip gives the picture its round shape; without it the square corners would show.
        p.setClipPath(circle);
        p.drawImage(QRectF(0, 0, side, side), image.scaled(QSize(side, side) * ratio, Qt::KeepAspectRatioByExpanding,
                                                           Qt::SmoothTransformation));
    } else {
        const QColor ink = g.isActive ? theme.scheme.primary : theme.colors.textSecondary;
        QColor tint = ink;
        tint.setAlphaF(0.12f);
        p.fillPath(circle, tint);
        // Centres the 40-pixel icon in the circle: 36 minus 20 puts its corner at 16, 16.
        p.drawPixmap(QPointF(side / 2.0 - 20, side / 2.0 - 20), MaterialIcons::pixmap(0xe7ef, ink, 40, ratio));
    }
    // Painting is ended before the label takes the pixmap, so it isn't copied while a painter is
    // still active on it.
    p.end();
    auto* picture = new QLabel(parent);
    picture->setFixedSize(side, side);
    picture->setPixmap(canvas);
    return picture;
}

// A member row that reports taps outside its remove button.
class GroupMemberRow : public QFrame {
public:
    // May be left empty, in which case the row ignores taps.
    std::function<void()> onTap;
    using QFrame::QFrame;

protected:
    // Labels inside the row let mouse events through to it, while the remove button accepts its
    // own, so pressing that button doesn't count as a tap on the row.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base handler still runs after onTap returns, so whatever the tap sets off must not
        // delete the row at once. Replacing the body is fine because the old one is removed later.
        if (event->button() == Qt::LeftButton && onTap) onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

}  // namespace

// Sets up only the scroll area; there is no content until the first setData.
StudentGroupPanel::StudentGroupPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    // The body follows the width of the viewport. Since sideways scrolling is switched off below,
    // content has to wrap or be cut to fit, or its end can't be reached.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_);
}

// None means the admin field is left out altogether. Without an admin, the main user still gets a
// text, as the field also carries the button to assign one; other users see no field. An admin
// whose name is missing or empty is shown by user id.
std::optional<QString> StudentGroupPanel::adminText(const db::StudentGroup& group,
                                                    const std::optional<QString>& adminName, bool isMainUser)
{
    if (!group.coachUserId) {
        if (!isMainUser) return std::nullopt;
        return inProgramLanguage("Not Assigned", "غير معين");
    }
    if (adminName && !adminName->isEmpty()) return *adminName;
    return inProgramLanguage("User ID: ", "معرّف المستخدم: ") + figureInLine(*group.coachUserId, programIsArabic());
}

// Replaces the data as a whole, so each call has to bring everything the panel shows, including
// parts that didn't change.
void StudentGroupPanel::setData(const GroupPanelData& data)
{
    data_ = data;
    rebuild();
}

QStringList StudentGroupPanel::shownTexts() const
{
    // Before the first setData the scroll area has no widget, and the list is empty.
    return scroll_->widget() ? StudentSidePanel::visibleTexts(scroll_->widget()) : QStringList();
}

void StudentGroupPanel::rebuild()
{
    // Made without a parent; the swap at the end hands it to the scroll area. Everything built
    // below is a child of this body and goes with it, so no section may keep a pointer to its
    // widgets across a rebuild.
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(12, 8, 12, 12);
    col->setSpacing(10);
    addBarButtons(col, body);
    addIdentity(col, body);
    addAdminAndTeacher(col, body);
    addFigures(col, body);
    addMembers(col, body);
    addDescription(col, body);
    // Takes up the spare height, so short content stays at the top instead of spreading out.
    col->addStretch();
    // The old body goes once back in the event loop: a member row's own button may have asked for this.
    swapScrollContent(scroll_, body);
}

// Edit and Close, at the trailing end of the panel's top row.
void StudentGroupPanel::addBarButtons(QVBoxLayout* col, QWidget* body)
{
    const auto& theme = AppTheme::current();
    auto* header = new QHBoxLayout;
    // The stretch comes first and pushes both buttons to the trailing end, which is the left one
    // in a right-to-left layout.
    header->addStretch();
    // The buttons belong to the body, so their connections to the panel's signals end when the
    // body is replaced and clicks aren't reported twice.
    const auto barButton = [&](char16_t icon, const QString& tip) {
        auto* b = new QToolButton(body);
        b->setIcon(MaterialIcons::icon(icon, theme.colors.textSecondary, 18));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        header->addWidget(b);
        return b;
    };
    connect(barButton(0xe3c9, inProgramLanguage("Edit", "تعديل")), &QToolButton::clicked, this, &StudentGroupPanel::editRequested);
    connect(barButton(0xe5cd, inProgramLanguage("Close", "إغلاق")), &QToolButton::clicked, this, &StudentGroupPanel::closeRequested);
    col->addLayout(header);
}

// The class picture, name and status.
void StudentGroupPanel::addIdentity(QVBoxLayout* col, QWidget* body)
{
    const db::StudentGroup& g = data_.group;
    const auto& theme = AppTheme::current();
    col->addWidget(groupPicture(g, body), 0, Qt::AlignHCenter);
    auto* name = panelText(g.name, body, 13, true);
    name->setAlignment(Qt::AlignHCenter);
    col->addWidget(name);
    // An inactive class is shown in the warning colour here, while its picture icon turns muted in
    // groupPicture.
    QLabel* status = ScreenParts::chip(g.isActive ? inProgramLanguage("ACTIVE", "نشط") : inProgramLanguage("INACTIVE", "غير نشط"),
                                          g.isActive ? theme.colors.success : theme.colors.warning, body);
    col->addWidget(status, 0, Qt::AlignHCenter);
}

void StudentGroupPanel::addAdminAndTeacher(QVBoxLayout* col, QWidget* body)
{
    const db::StudentGroup& g = data_.group;
    const auto& theme = AppTheme::current();
    if (const auto admin = adminText(g, data_.adminName, data_.isMainUser)) {
        // Stays null unless the main user is looking, because styledField makes the button only
        // when it is given somewhere to put it.
        QToolButton* change = nullptr;
        col->addWidget(styledField(theme.colors.info, 0xe8e8, inProgramLanguage("Group Admin", "مسؤول المجموعة"), *admin, body,
                                   data_.isMainUser ? &change : nullptr));
        if (change) {
            // The same button and signal serve both cases; only the icon and tooltip tell changing
            // an admin from assigning the first one.
            change->setIcon(MaterialIcons::icon(g.coachUserId ? 0xe3c9 : 0xe7fe, theme.colors.info, 18));
            change->setToolTip(g.coachUserId ? inProgramLanguage("Change Admin", "تغيير المسؤول")
                                             : inProgramLanguage("Assign Admin", "تعيين مسؤول"));
            connect(change, &QToolButton::clicked, this, &StudentGroupPanel::adminRequested);
        }
    }
    if (g.teacherName)
        col->addWidget(styledField(theme.scheme.primary, 0xe80c, inProgramLanguage("Teacher", "المعلم"), *g.teacherName, body));
}

// Enrolled and capacity, then the age range and schedule when set.
void StudentGroupPanel::addFigures(QVBoxLayout* col, QWidget* body)
{
    const db::StudentGroup& g = data_.group;
    const auto& theme = AppTheme::current();
    auto* stats = new QHBoxLayout;
    stats->setSpacing(8);
    // The enrolled figure comes from its own field and not from the member list, so it may differ
    // from the badge over the members, which counts rows. Both cards have stretch 1 and share the
    // width equally.
    stats->addWidget(miniStat(theme.colors.success, 0xe7ef, inProgramLanguage("Enrolled", "مسجل"), QString::number(data_.enrolled), body), 1);
    // A class without a set capacity shows a dash, so it can't be mistaken for a capacity of 0.
    stats->addWidget(miniStat(theme.colors.info, 0xe7fb, inProgramLanguage("Capacity", "السعة"),
                              g.capacity ? QString::number(*g.capacity) : QStringLiteral("\u2014"), body),
                     1);
    col->addLayout(stats);
    if (g.ageRange) col->addWidget(infoRow(0xe7e9, inProgramLanguage("Age Range", "الفئة العمرية"), *g.ageRange, body));
    if (g.schedule) col->addWidget(infoRow(0xe8b5, inProgramLanguage("Schedule", "الجدول"), *g.schedule, body));
}

// The members' heading with its count and Add, then the member rows.
void StudentGroupPanel::addMembers(QVBoxLayout* col, QWidget* body)
{
    const auto& theme = AppTheme::current();
    auto* membersHeader = new QHBoxLayout;
    membersHeader->setSpacing(6);
    auto* school = new QLabel(body);
    school->setPixmap(MaterialIcons::pixmap(0xe80c, theme.scheme.primary, 18, devicePixelRatioF()));
    membersHeader->addWidget(school);
    membersHeader->addWidget(panelText(inProgramLanguage("Students in Group", "الطلاب في المجموعة"), body, 11, true));
    // The badge counts the member rows, deleted students included; none for an empty class.
    if (!data_.members.empty()) {
        auto* badge = new QLabel(QString::number(data_.members.size()), body);
        badge->setObjectName(QStringLiteral("membersBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setMinimumWidth(20);
        badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 9px; padding: 1px 6px; font-size: 11px;"
                                            " font-weight: 600;")
                                 .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
        membersHeader->addWidget(badge);
    }
    // Keeps the heading and badge together at the start and moves Add to the far end.
    membersHeader->addStretch(1);
    auto* add = new QPushButton(MaterialIcons::icon(0xe7fe, theme.scheme.primary, 16), inProgramLanguage("Add", "إضافة"), body);
    add->setObjectName(QStringLiteral("addGroupMembers"));
    // Outlined: a border without a background of its own would take the filled look.
    add->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1; border-radius: 6px;"
                                      " padding: 4px 10px; }")
                           .arg(readableTone(theme.scheme.primary, theme.scheme.surface).name()));
    connect(add, &QPushButton::clicked, this, &StudentGroupPanel::addMembersRequested);
    membersHeader->addWidget(add);
    col->addLayout(membersHeader);
    // Loading is tested first, so the spinner shows instead of the empty message while the members
    // aren't there yet. It also hides rows already in the data, though the badge above still
    // counts them.
    if (data_.membersLoading) {
        auto* spinner = new BusySpinner(20, body);
        spinner->setObjectName(QStringLiteral("membersLoading"));
        spinner->setColor(theme.scheme.primary);
        col->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (data_.members.empty()) col->addWidget(panelText(inProgramLanguage("No students in this group", "لا يوجد طلاب في هذه المجموعة"), body, 9));
    else {
        for (std::size_t i = 0; i < data_.members.size(); ++i) {
            // Lines go only between rows: three members get two lines, a single one gets none.
            if (i > 0) col->addWidget(fadingLine(body));
            col->addWidget(memberRow(data_.members[i], body));
        }
    }
}

void StudentGroupPanel::addDescription(QVBoxLayout* col, QWidget* body)
{
    const db::StudentGroup& g = data_.group;
    const auto& theme = AppTheme::current();
    // The description closes the panel, under the members.
    if (g.description && !g.description->isEmpty()) {
        col->addWidget(panelText(inProgramLanguage("Description", "الوصف"), body, 10, true));
        auto* text = panelText(*g.description, body, 10);
        text->setObjectName(QStringLiteral("groupDescription"));
        QColor tintColour = theme.scheme.primary;
        tintColour.setAlphaF(0.06f);
        // The tint has an alpha of 0.06, so the colour has to be written with HexArgb; a plain
        // name would give a solid primary block.
        text->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 10px;").arg(tintColour.name(QColor::HexArgb)));
        col->addWidget(text);
    }
}

// The whole row opens the member, and the button at its end asks for removal. Both only emit the
// member's id, and the row stays until new data arrives.
QWidget* StudentGroupPanel::memberRow(const db::Student& s, QWidget* parent)
{
    const auto& theme = AppTheme::current();
    auto* row = new GroupMemberRow(parent);
    row->setCursor(Qt::PointingHandCursor);
    // The id is copied into the handler, as `s` refers to an entry of data_.members and the next
    // setData replaces that list while this row may still exist.
    row->onTap = [this, id = s.id] { emit memberTapped(id); };
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(8);
    auto* avatar = new QLabel(row);
    avatar->setPixmap(ScreenParts::avatarPixmap(s.photo, 0xe80c, 32));
    line->addWidget(avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    // Wrapped: on one line a long name widened the whole panel past its edge.
    auto* name = panelText(s.firstName + QLatin1Char(' ') + s.lastName, row, 10, true);
    // A deleted student stays in the list with a muted name, and gets a DELETED chip further on
    // beside the ordinary status.
    name->setStyleSheet(QStringLiteral("color: %1;").arg((s.deletedAt ? theme.colors.textSecondary : theme.colors.textStrong).name()));
    names->addWidget(name);
    // The line is left out when the number is none or empty, so no bare "ID: " appears.
    if (s.studentId && !s.studentId->isEmpty()) {
        auto* id = panelText(inProgramLanguage("ID: ", "الرقم: ") + figureInLine(*s.studentId, programIsArabic()), row, 8);
        id->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.textSecondary.name()));
        names->addWidget(id);
    }
    // The names take the spare width, which lines up the chips and the remove button at the end of
    // the row.
    line->addLayout(names, 1);
    // statusText is optional: without it the stored status is shown in capitals, so "active" reads
    // "ACTIVE". The colour goes by the stored status and not by the shown wording.
    line->addWidget(ScreenParts::chip(data_.statusText ? data_.statusText(s.status) : s.status.toUpper(),
                                         memberStatusColour(s.status), row));
    if (s.deletedAt) line->addWidget(ScreenParts::chip(inProgramLanguage("DELETED", "محذوف"), theme.colors.error, row));
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("removeMember"));
    remove->setIcon(MaterialIcons::icon(0xef66, theme.colors.error, 16));  // person remove
    remove->setToolTip(inProgramLanguage("Remove from Group", "إزالة من المجموعة"));
    QColor wash = theme.colors.error;
    wash.setAlphaF(0.1f);
    remove->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 14px; padding: 0px; }")
                              .arg(wash.name(QColor::HexArgb)));
    // A fixed side of 28 with the radius of 14 from the style makes the button a full circle;
    // changing one means changing the other.
    remove->setFixedSize(28, 28);
    // The id is copied for the same reason as in the tap handler, and using the panel as context
    // drops the connection if the panel goes first.
    connect(remove, &QToolButton::clicked, this, [this, id = s.id] { emit removeMemberRequested(id); });
    line->addWidget(remove);
    return row;
}

}  // namespace orvo

#include "moc_student_group_panel.cpp"
