// The wide layout's sidebar of the student details page: the profile card
// (photo, name, status, roles, facts) and the customer profile section with
// its "Complete info" hint.
#include "app/features/nursery/pages/student_details_page.h"

#include "app/features/nursery/widgets/student_details_values.h"
#include "app/features/nursery/widgets/panel_text.h"
#include "app/l10n/bidi_text.h"
#include "app/widgets/literal_text.h"
#include "app/l10n/program_language.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/plain_tool_tip.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// The room inside a card of the 280 px sidebar: less its margins (12 and 16),
// a vertical scroll bar's 10 and the card's 1 px frame on each side.
constexpr int kSidebarCardWidth = 280 - 28 - 10 - 2;

// A light wash of a chip's tone as its background.
QString tintOfTone(const QColor& tone)
{
    // HexArgb writes the alpha first, so a tone of #4caf50 gives "#1e4caf50" (30 is 0x1e, about 12
    // %). A plain name() would drop the alpha and paint a solid chip. buildStatusBadge also parses
    // this string back into a QColor, which relies on the alpha being in it.
    return QColor(tone.red(), tone.green(), tone.blue(), 30).name(QColor::HexArgb);
}

// Keeps a widget centred under another of the same parent's subtree, inside
// the parent's bounds, as the other moves or resizes.
class FollowUnder : public QObject {
public:
    // Being a child of the follower ties this object's life to it, so a caller can create one with
    // new and keep no pointer. It places the follower once straight away, then again whenever the
    // filter sees the anchor move, resize or show.
    FollowUnder(QWidget* follower, QWidget* anchor) : QObject(follower), follower_(follower), anchor_(anchor)
    {
        anchor->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The first place() usually runs before the layout has given the anchor its real position;
        // the events that follow from the layout are what put the follower right. The event is
        // passed on, so the anchor still handles it.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show) place();
        return QObject::eventFilter(watched, event);
    }

private:
    void place()
    {
        QWidget* host = follower_->parentWidget();
        if (!host || !anchor_) return;
        // The anchor's bottom centre in the host's coordinates; mapTo needs the host to be an
        // ancestor of the anchor. An anchor 110 wide and 30 high at (20, 200) gives (75, 230).
        const QPoint top = anchor_->mapTo(host, QPoint(anchor_->width() / 2, anchor_->height()));
        // With that centre of 75, a follower 130 wide lands at x = 10, while one 180 wide would
        // start at -15 and is held at 0. The inner max keeps the upper bound from going below 0
        // when the follower is wider than the host, since std::clamp is undefined for crossed
        // bounds.
        const int x = std::clamp(top.x() - follower_->width() / 2, 0, std::max(0, host->width() - follower_->width()));
        follower_->move(x, top.y() + 2);
        // The follower stands in no layout and may overlap its siblings, so it has to be on top to
        // be seen and clicked.
        follower_->raise();
    }

    // A plain pointer is enough here because the follower owns this object. The anchor may be
    // deleted first, so it is held by a QPointer that place() tests.
    QWidget* follower_;
    QPointer<QWidget> anchor_;
};

// The hint's arrow, pointing up at the button it explains.
class HintArrow : public QWidget {
public:
    HintArrow(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) { setFixedSize(16, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        // At 16 by 8 the corners are (8, 0), (16, 8) and (0, 8): the tip is at the top and the
        // base spans the full width, flush with whatever is laid out below.
        p.drawPolygon(QPolygonF({QPointF(width() / 2.0, 0), QPointF(width(), height()), QPointF(0, height())}));
    }

private:
    QColor colour_;
};

// "LINKED" with its check circle inside the chip, on the chip's own tint.
QFrame* linkedChip(const QColor& positive, QWidget* parent)
{
    auto* chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("linkedChip"));
    QColor tint = positive;
    tint.setAlphaF(0.12);
    // The chip's fill is translucent, so the ink is worked out against the tint laid over the card
    // colour, which is what the eye sees behind the text.
    const QColor ink = readableTone(positive, toneOver(tint, AppTheme::current().cardColor));
    // The selector matches the object name set above, which keeps the background and radius off
    // the icon and label inside. Renaming one without the other loses the fill.
    chip->setStyleSheet(QStringLiteral("#linkedChip { background: %1; border-radius: 10px; }").arg(tint.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(4);
    auto* icon = ScreenParts::icon(0xe86c, ink, 14, chip);  // check circle
    icon->setObjectName(QStringLiteral("linkedChipIcon"));
    auto* text = new QLabel(inProgramLanguage("LINKED", "مربوط"), chip);
    text->setObjectName(QStringLiteral("linkedChipText"));
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(ink.name()));
    row->addWidget(icon);
    row->addWidget(text);
    return chip;
}

}  // namespace

// The box is returned without a parent, for the caller to place; the two cards are made without
// one too and are adopted as they join the layout. A refresh builds all of this anew, so nothing
// here may hold state.
QWidget* StudentDetailsPage::buildSidebar()
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    // The left 12 and right 16 are the 28 taken off in kSidebarCardWidth; change them together, or
    // names are cut at the wrong width.
    v->setContentsMargins(12, 16, 16, 16);
    v->setSpacing(16);
    v->addWidget(buildProfileCard());
    v->addWidget(buildCustomerProfileSection());
    // Takes up the spare height, so the cards keep their own height at the top.
    v->addStretch();
    return box;
}

// Mixes two sources: current_ supplies the stored name, photo and phone, while values_ supplies
// the status, the birth date and the fields being edited. Unsaved changes to the latter therefore
// show after the next rebuild.
QWidget* StudentDetailsPage::buildProfileCard()
{
    const auto& theme = AppTheme::current();
    QColor editOutline = theme.scheme.primary;
    editOutline.setAlphaF(0.3f);
    QFrame* card = ScreenParts::card(nullptr, QStringLiteral("studentProfileCard"),
                                        editing_ ? editOutline : QColor(), editing_ ? 2 : 1);
    auto* v = new QVBoxLayout(card);
    v->setAlignment(Qt::AlignHCenter);
    v->addWidget(buildProfilePhoto(card), 0, Qt::AlignHCenter);
    addProfileName(v, card);
    v->addWidget(buildStatusBadge(card), 0, Qt::AlignHCenter);
    v->addLayout(buildRoleBadges(card));
    addProfileFacts(v, card);
    return card;
}

// The photo circle; in edit mode a tap picks a photo and a camera badge says so.
QWidget* StudentDetailsPage::buildProfilePhoto(QWidget* card)
{
    const auto& theme = AppTheme::current();
    // Taken from the stored name, so typing in edit mode leaves them alone: "lina" and "haddad"
    // give "LH". An empty part adds nothing, as left(1) of an empty string is empty.
    const QString initials = current_.firstName.left(1).toUpper() + current_.lastName.left(1).toUpper();
    // A fixed box with no layout, so that the camera badge can be laid over the photo button by
    // coordinates.
    auto* circle = new QWidget(card);
    circle->setFixedSize(100, 100);
    auto* photo = new QToolButton(circle);
    photo->setObjectName(QStringLiteral("profilePhoto"));
    photo->setToolTip(inProgramLanguage("Student photo", "صورة الطالب"));
    photo->setAutoRaise(true);
    photo->setGeometry(0, 0, 100, 100);
    photo->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; border: none; background: transparent; }"));
    photo->setIconSize(QSize(100, 100));
    // A picked image that is not yet saved wins over the stored photo, so the user sees the choice
    // before saving.
    photo->setIcon(QIcon(ScreenParts::avatarPixmap(pickedImage_ ? pickedImage_ : current_.photo, 0xe7fd, 100, initials)));
    // Connected in both modes; only the hand cursor and the badge depend on editing_, so any rule
    // about the mode belongs in pickImage.
    connect(photo, &QToolButton::clicked, this, &StudentDetailsPage::pickImage);
    if (editing_) {
        photo->setCursor(Qt::PointingHandCursor);
        // The camera badge on the circle's lower trailing edge says a tap picks a photo.
        QLabel* camera = ScreenParts::icon(0xe3b0, theme.scheme.onPrimary, 16, circle);
        camera->setObjectName(QStringLiteral("photoBadge"));
        camera->setFixedSize(28, 28);
        camera->setAlignment(Qt::AlignCenter);
        // The badge covers a corner of the photo button; without this, a click on the badge would
        // not reach the button beneath.
        camera->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A radius of 14 on a 28 px square makes a circle, and the border in the card's colour
        // sets it off from the photo.
        camera->setStyleSheet(QStringLiteral("background:%1;border:2px solid %2;border-radius:14px")
                                  .arg(theme.scheme.primary.name(), theme.cardColor.name()));
        // 100 - 28 = 72 puts the badge flush with the lower edge and, left to right, with the
        // right edge. move() is not mirrored by Qt as a layout is, hence the explicit 0 for right
        // to left.
        camera->move(layoutDirection() == Qt::RightToLeft ? 0 : 72, 72);
    }
    return circle;
}

// The name (its two fields in edit mode) and the class under it.
QPushButton* StudentDetailsPage::nameButton(QWidget* card, const char* objectName, const QString& styleSheet, int maxWidth)
{
    const QString full = current_.firstName + QLatin1Char(' ') + current_.lastName;
    auto* name = new QPushButton(card);
    name->setObjectName(QLatin1String(objectName));
    name->setFlat(true);
    name->setStyleSheet(styleSheet);
    // A long name is cut with an ellipsis where the column is narrow: at its
    // full width it pushed the sidebar's cards past the window's edge.
    name->ensurePolished();
    // The button was polished first because a style sheet's font counts only from then on;
    // otherwise the measurements below would use the default font. Button text treats "&" as a
    // shortcut mark, so the name goes through literalAmpersands.
    name->setText(literalAmpersands(full));
    // A maxWidth of 0 means no limit.
    if (maxWidth > 0 && name->sizeHint().width() > maxWidth) {
        // The button's own padding and frame, around its text.
        const int around = name->sizeHint().width() - name->fontMetrics().horizontalAdvance(full);
        // With a limit of 216, a size hint of 300 and a text of 284, around is 16 and the name is
        // cut to 200. The cut is made on the plain name and only the result is passed to
        // literalAmpersands, so the measuring is not upset by what that changes.
        name->setText(literalAmpersands(name->fontMetrics().elidedText(full, Qt::ElideRight, maxWidth - around)));
        name->setToolTip(plainToolTip(full));
    }
    // The key is the one addProfileName gives the first name's field, which exists only once the
    // page has been rebuilt in edit mode.
    connect(name, &QPushButton::clicked, this, [this] { enableEditing(QStringLiteral("firstName")); });
    return name;
}

void StudentDetailsPage::addProfileName(QVBoxLayout* v, QWidget* card)
{
    const auto& theme = AppTheme::current();
    if (editing_) {
        // The fields get pointers into values_, a member of the page, so the text outlives these
        // widgets when a refresh replaces them.
        v->addWidget(textField(QStringLiteral("firstName"), inProgramLanguage("First Name", "الاسم الأول"), &values_.firstName));
        v->addWidget(textField(QStringLiteral("lastName"), inProgramLanguage("Last Name", "اسم العائلة"), &values_.lastName));
    } else {
        // The button's limit is the room inside the card less the layout's own margins: 240 with
        // margins of 12 on each side leaves 216.
        const QMargins inCard = v->contentsMargins();
        v->addWidget(nameButton(card, "profileName", QStringLiteral("font-size: 17px; font-weight: bold;"),
                                kSidebarCardWidth - inCard.left() - inCard.right()),
                     0,
                     Qt::AlignHCenter);
    }
    // Unset while no group name is known, and then no line is shown. It stands in both modes, as
    // the class is not edited here.
    if (groupName_) {
        QLabel* group = typedText(QString(), card);
        group->setObjectName(QStringLiteral("profileGroup"));
        group->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.textSecondary.name()));
        group->ensurePolished();
        const QMargins inCard = v->contentsMargins();
        group->setText(group->fontMetrics().elidedText(*groupName_, Qt::ElideRight, kSidebarCardWidth - inCard.left() - inCard.right()));
        // The label's text differs from the name only when it was cut, so a name that fits gets no
        // tooltip.
        if (group->text() != *groupName_) group->setToolTip(plainToolTip(*groupName_));
        v->addWidget(group, 0, Qt::AlignHCenter);
    }
}

// The status, in its colour, opening the status picker.
QPushButton* StudentDetailsPage::buildStatusBadge(QWidget* card)
{
    const auto& theme = AppTheme::current();
    // The working value, so a picked status shows before it is saved; an unset one counts as
    // active.
    const QString status = values_.status.value_or(QStringLiteral("active"));
    // Inactive and any unrecognised status share the neutral tone.
    const QColor tone = status == QLatin1String("active")      ? theme.colors.success
                        : status == QLatin1String("graduated") ? theme.colors.info
                                                               : theme.colors.neutral;
    // A status outside the three is shown as stored but upper-cased, for instance "paused" as
    // "PAUSED", so an unexpected value stays visible.
    const QString shownStatus = status == QLatin1String("active")      ? inProgramLanguage("ACTIVE", "نشط")
                                : status == QLatin1String("graduated") ? inProgramLanguage("GRADUATED", "متخرج")
                                : status == QLatin1String("inactive")  ? inProgramLanguage("INACTIVE", "غير نشط")
                                                                       : status.toUpper();
    auto* statusButton = new QPushButton(shownStatus + QStringLiteral(" ▾"), card);
    statusButton->setObjectName(QStringLiteral("statusBadge"));
    statusButton->setCursor(Qt::PointingHandCursor);
    QColor outline = tone;
    outline.setAlphaF(0.3f);
    // The fill is a wash, so the text colour is derived from that wash laid over the surface
    // colour rather than from the tone alone.
    statusButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                                               "border-radius: 12px; padding: 3px 12px; }")
                                    .arg(readableTone(tone, toneOver(QColor(tintOfTone(tone)), theme.scheme.surface)).name(),
                                         tintOfTone(tone), outline.name(QColor::HexArgb)));
    connect(statusButton, &QPushButton::clicked, this, &StudentDetailsPage::showStatusPicker);
    return statusButton;
}

QHBoxLayout* StudentDetailsPage::buildRoleBadges(QWidget* card)
{
    const auto& theme = AppTheme::current();
    auto* roles = new QHBoxLayout;
    // This stretch and the one at the end share the spare width equally, which centres the badges
    // whether there are one or two.
    roles->addStretch();
    // Role badges read upper-cased (Arabic has no case and stays as written).
    QLabel* student = ScreenParts::chip(inProgramLanguage("Student", "طالب").toUpper(), theme.colors.info, card);
    student->setObjectName(QStringLiteral("studentRoleBadge"));
    roles->addWidget(student);
    // Depends on linkedContact_, not on profileContact_, which decides the customer profile
    // section: the two are held separately and either may be set without the other.
    if (linkedContact_) {
        QLabel* contact = ScreenParts::chip(inProgramLanguage("Contact", "جهة الاتصال").toUpper(), theme.colors.success, card);
        contact->setObjectName(QStringLiteral("contactRoleBadge"));
        roles->addWidget(contact);
    }
    roles->addStretch();
    return roles;
}

// The birth date and the parent's phone under a divider, then the linked contact's button.
void StudentDetailsPage::addProfileFacts(QVBoxLayout* v, QWidget* card)
{
    const auto& theme = AppTheme::current();
    // The divider is drawn only when a fact will follow it; a linked contact alone gets its button
    // without a line above. Keep this test in step with the two fact() calls below.
    const bool facts = values_.dateOfBirth || !current_.parentPhone.isEmpty();
    if (facts) {
        auto* line = new QFrame(card);
        line->setObjectName(QStringLiteral("factsDivider"));
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme.colors.divider.name()));
        v->addWidget(line);
    }
    // Captures by reference, which holds because it is called only within this method. Each call
    // adds one row, with the text limited to 280 - 24 - 16 - 48 = 192 px.
    const auto fact = [&](char16_t icon, const QString& text) {
        auto* line = new QHBoxLayout;
        line->addWidget(ScreenParts::icon(icon, theme.colors.textSecondary, 16, card));
        QLabel* label = typedText(QString(), card);
        label->setObjectName(QStringLiteral("profileFact"));
        // One line: a long value is cut with an ellipsis, its whole text in the tooltip.
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 280 - 24 - 16 - 48));
        if (label->text() != text) label->setToolTip(plainToolTip(text));
        line->addWidget(label, 1);
        v->addLayout(line);
    };
    if (values_.dateOfBirth) fact(0xe7e9, student_details::dayMonthYear(*values_.dateOfBirth));
    if (!current_.parentPhone.isEmpty()) fact(0xe0cd, current_.parentPhone);
    if (linkedContact_) {
        auto* view = new QPushButton(MaterialIcons::icon(0xe7fd, theme.scheme.primary, 16),
                                     inProgramLanguage("View Contact", "عرض جهة الاتصال"), card);
        view->setObjectName(QStringLiteral("viewLinkedContact"));
        // Outlined: a border with no background of its own would take the application's filled look.
        view->setStyleSheet(QStringLiteral("QPushButton { color: %1; background-color: transparent; border: 1px solid %2;"
                                           " border-radius: 8px; padding: 6px; }")
                                .arg(readableTone(theme.scheme.primary, theme.cardColor).name(), theme.colors.border.name()));
        connect(view, &QPushButton::clicked, this, &StudentDetailsPage::viewLinkedContact);
        v->addWidget(view);
    }
}

// Takes one of two shapes. Without a profile contact it explains the feature, offers to create one
// and returns early; with one it shows the chip, the contact, the two buttons and perhaps the
// hint. Code meant for both shapes has to stand before that branch.
QWidget* StudentDetailsPage::buildCustomerProfileSection()
{
    const auto& theme = AppTheme::current();
    QFrame* card = ScreenParts::card(nullptr, QStringLiteral("customerProfileSection"));
    auto* v = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(ScreenParts::icon(0xea67, theme.scheme.primary, 18, card));  // badge
    auto* caption = new QLabel(inProgramLanguage("Customer Profile", "ملف العميل"), card);
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    head->addWidget(caption, 1);
    v->addLayout(head);
    if (!profileContact_) {
        auto* text = new QLabel(inProgramLanguage("When enabled, this student can appear in customer selection lists, have orders "
                                            "and subscriptions in their name, and be invoiced directly.",
                                            "عند التمكين، يمكن أن يظهر هذا الطالب في قوائم اختيار العملاء، وله طلبات "
                                            "واشتراكات باسمه، ويتم فوترته مباشرة."),
                                card);
        // Without wrapping, the sentence would ask for its whole length on one line and push the
        // card far past the sidebar's width.
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(theme.colors.textSecondary.name()));
        v->addWidget(text);
        auto* create = new QPushButton(MaterialIcons::icon(0xe145, theme.colors.success, 18),
                                       inProgramLanguage("Create Profile", "إنشاء ملف"), card);
        create->setObjectName(QStringLiteral("createProfile"));
        // An outlined button on the card: its green deepened to read as text there.
        create->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 8px; padding: 6px;"
                                             " background-color: transparent;")
                                  .arg(readableTone(theme.colors.success, theme.components.card.color).name()));
        // Read once, as the button is built: a later change of creatingProfile_ shows only after a
        // rebuild. While it is set, a second click cannot start another creation.
        create->setEnabled(!creatingProfile_);
        connect(create, &QPushButton::clicked, this, &StudentDetailsPage::createCustomerProfile);
        v->addWidget(create);
        return card;
    }
    auto* linkedRow = new QHBoxLayout;
    linkedRow->addWidget(linkedChip(theme.colors.success, card));
    linkedRow->addStretch(1);
    v->addLayout(linkedRow);
    auto* who = new QHBoxLayout;
    const QString name = profileContact_->name;
    // The initial on a light tint of the positive colour, as the linked chip.
    auto* face = new QLabel(card);
    face->setObjectName(QStringLiteral("profileContactAvatar"));
    face->setFixedSize(36, 36);
    // The pixel ratio is the page's, since the card has no parent yet and so does not belong to
    // the page's window.
    face->setPixmap(contactAvatar(*profileContact_, 36, devicePixelRatioF(), theme.colors.success));
    who->addWidget(face);
    auto* names = new QVBoxLayout;
    QLabel* nameLabel = typedText(name, card);
    nameLabel->setObjectName(QStringLiteral("profileContactName"));
    nameLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
    names->addWidget(nameLabel);
    // The number is optional; without one the name stands alone beside the avatar.
    if (const auto& phone = profileContact_->phoneNumber) names->addWidget(new QLabel(figureInLine(*phone, card->isRightToLeft()), card));
    who->addLayout(names, 1);
    v->addLayout(who);
    auto* buttons = new QHBoxLayout;
    // The short Arabic word: beside "Unlink" the longer "الملف الشخصي" made the
    // row wider than the sidebar, which cut the cards at the window's edge.
    auto* view = new QPushButton(MaterialIcons::icon(0xe7fd, theme.colors.info, 16), inProgramLanguage("Profile", "الملف"), card);
    view->setObjectName(QStringLiteral("viewProfile"));
    // Outlined in the information colour; without a background of its own it would take the filled look.
    view->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1; "
                                       "border-radius: 6px; padding: 6px; }")
                            .arg(readableTone(theme.colors.info, theme.cardColor).name()));
    // Opening the profile by this button also dismisses the hint, just as the hint's own button
    // does; keep both handlers alike.
    connect(view, &QPushButton::clicked, this, [this] {
        dismissCompleteProfileHint();
        viewCustomerProfile();
    });
    auto* unlink = new QPushButton(MaterialIcons::icon(0xe16f, theme.colors.error, 16), inProgramLanguage("Unlink", "إلغاء الربط"), card);
    unlink->setObjectName(QStringLiteral("unlinkProfile"));
    unlink->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1; "
                                         "border-radius: 6px; padding: 6px; }")
                              .arg(readableTone(theme.colors.error, theme.cardColor, 5.0).name()));
    connect(unlink, &QPushButton::clicked, this, &StudentDetailsPage::unlinkCustomerProfile);
    // Equal stretch factors share the row's width between the two buttons.
    buttons->addWidget(view, 1);
    buttons->addWidget(unlink, 1);
    v->addLayout(buttons);
    if (showHint_) {
        // The hint hangs under the Profile button, centred on it, in room kept for it.
        QWidget* hint = buildCompleteProfileHint(card);
        // No layout manages the hint, so it must be given its size here; FollowUnder centres it by
        // its actual width.
        hint->adjustSize();
        // Reserves the hint's height at the end of the card's layout, so the card grows and the
        // hint is not clipped at its lower edge.
        v->addSpacing(hint->sizeHint().height());
        // Made after adjustSize, because its constructor places the hint at once. The hint owns
        // it, so both go when the card is rebuilt.
        new FollowUnder(hint, view);
    }
    return card;
}

QWidget* StudentDetailsPage::buildCompleteProfileHint(QWidget* parent)
{
    // The box returned is a child of the given parent but joins no layout; the caller sizes and
    // places it.
    const auto& theme = AppTheme::current();
    const QColor info = theme.colors.info;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("completeProfileHintBox"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // Arrow and bubble share one colour, and the layout has no spacing or margins, so together
    // they read as a single speech bubble.
    v->addWidget(new HintArrow(info, box), 0, Qt::AlignHCenter);
    auto* bubble = new QFrame(box);
    bubble->setObjectName(QStringLiteral("completeProfileBubble"));
    // Limited by object name, so the two buttons inside do not take on the bubble's background and
    // radius.
    bubble->setStyleSheet(QStringLiteral("QFrame#completeProfileBubble { background: %1; border-radius: 8px; }").arg(info.name()));
    auto* row = new QHBoxLayout(bubble);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(2);
    auto* hint = new QPushButton(MaterialIcons::icon(0xe745, Qt::white, 16), QStringLiteral("Complete info"), bubble);
    hint->setObjectName(QStringLiteral("completeProfileHint"));
    hint->setCursor(Qt::PointingHandCursor);
    hint->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: white; border: none; padding: 4px; "
                                       "font-size: 12px; font-weight: 600; }"));
    connect(hint, &QPushButton::clicked, this, [this] {
        dismissCompleteProfileHint();
        viewCustomerProfile();
    });
    row->addWidget(hint);
    // Its own small button: dismissing opens nothing.
    auto* close = new QToolButton(bubble);
    close->setObjectName(QStringLiteral("completeProfileHintClose"));
    close->setToolTip(inProgramLanguage("Close", "إغلاق"));
    close->setIcon(MaterialIcons::icon(0xe5cd, Qt::white, 12));
    close->setFixedSize(20, 20);
    // An alpha of 51 out of 255 is 20 % white over the bubble; a radius of 10 on the 20 px button
    // makes it round.
    close->setStyleSheet(QStringLiteral("QToolButton { background: rgba(255,255,255,51); border: none; border-radius: 10px; "
                                        "padding: 0px; }"));
    connect(close, &QToolButton::clicked, this, &StudentDetailsPage::dismissCompleteProfileHint);
    row->addWidget(close);
    v->addWidget(bubble);
    // Fades to 40 % and back every 1.6 s while shown.
    auto* effect = new QGraphicsOpacityEffect(box);
    // The box takes ownership of the effect, which covers its children too, so arrow, bubble and
    // buttons fade as one.
    box->setGraphicsEffect(effect);
    // Parented to the box, so the endless loop ends when the hint is deleted and needs no stop of
    // its own.
    auto* blink = new QPropertyAnimation(effect, "opacity", box);
    blink->setDuration(1600);
    blink->setKeyValueAt(0, 1.0);
    blink->setKeyValueAt(0.5, 0.4);
    // Equal to the first key, so the loop starts over without a jump in brightness.
    blink->setKeyValueAt(1, 1.0);
    // The curve bends the progress of the whole loop, not of each half. At 400 ms a quarter of the
    // time has passed but only 0.125 of the progress, giving an opacity of 0.85; 0.4 is reached at
    // 800 ms. The hint thus lingers near full opacity and passes quickly through its faintest
    // point.
    blink->setEasingCurve(QEasingCurve::InOutQuad);
    blink->setLoopCount(-1);
    blink->start();
    return box;
}

}  // namespace orvo
