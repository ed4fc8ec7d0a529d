// The student details page's body: the tabs' fields, the header card of the
// narrow layout and the sidebar of the wide one.
#include "app/features/nursery/pages/student_details_page.h"

#include "app/l10n/program_language.h"
#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/features/contacts/widgets/contact_text.h"
#include "app/features/contacts/widgets/contact_widgets.h"
#include "app/features/nursery/widgets/student_attendance_dialog.h"
#include "app/features/nursery/widgets/student_notes_tab.h"
#include "app/features/nursery/widgets/student_status_sheet.h"
#include "app/features/pos/widgets/customer_selection_dialog.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// A read-only value: a light primary tint with a value, grey for "-".
// A light wash of a chip's tone as its background.
QString tintOfTone(const QColor& tone)
{
    return QColor(tone.red(), tone.green(), tone.blue(), 30).name(QColor::HexArgb);
}

void styleValue(QPushButton* button, bool empty, const QColor& filled = {})
{
    const auto& colors = AppTheme::current().colors;
    const QColor tint = empty ? colors.surfaceVariant : filled.isValid() ? filled : colors.infoPale;
    // The text colour is the page's own: the application's button style writes white (white on light blue).
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; "
                                         "padding: 8px; text-align: left; }")
                              .arg(tint.name(), (empty ? colors.textSecondary : colors.textStrong).name()));
    button->setCursor(Qt::PointingHandCursor);
}

constexpr int kStatCardWidth = 180;

// Keeps a widget centred under another of the same parent's subtree, inside
// the parent's bounds, as the other moves or resizes.
class FollowUnder : public QObject {
public:
    FollowUnder(QWidget* follower, QWidget* anchor) : QObject(follower), follower_(follower), anchor_(anchor)
    {
        anchor->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show) place();
        return QObject::eventFilter(watched, event);
    }

private:
    void place()
    {
        QWidget* host = follower_->parentWidget();
        if (!host || !anchor_) return;
        const QPoint top = anchor_->mapTo(host, QPoint(anchor_->width() / 2, anchor_->height()));
        const int x = std::clamp(top.x() - follower_->width() / 2, 0, std::max(0, host->width() - follower_->width()));
        follower_->move(x, top.y() + 2);
        follower_->raise();
    }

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
        p.drawPolygon(QPolygonF({QPointF(width() / 2.0, 0), QPointF(width(), height()), QPointF(0, height())}));
    }

private:
    QColor colour_;
};

// A read-only value's small icon at its trailing end: the button's own
// direction is turned so the icon goes last while the text keeps its side.
void trailingIcon(QPushButton* button, char16_t icon, Qt::LayoutDirection page)
{
    button->setIcon(MaterialIcons::icon(icon, AppTheme::current().colors.iconMuted, 14));
    button->setLayoutDirection(page == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    // The text still starts where the page reads from: on the right in Arabic.
    if (page == Qt::RightToLeft)
        button->setStyleSheet(button->styleSheet().replace(QStringLiteral("text-align: left"), QStringLiteral("text-align: right")));
}

}  // namespace

void StudentDetailsPage::refresh()
{
    // Keeps the typing place across the rebuild.
    QString focused;
    int cursor = -1;
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && isAncestorOf(edit)) {
        focused = edit->objectName();
        cursor = edit->cursorPosition();
    }
    updateTitleBar();
    rebuildBody();
    const QString target = focusKey_.isEmpty() ? focused : focusKey_;
    if (!target.isEmpty() && editing_) {
        const auto edits = findChildren<QLineEdit*>(target);
        if (!edits.isEmpty()) {
            edits.front()->setFocus();
            if (focusKey_.isEmpty() && cursor >= 0) edits.front()->setCursorPosition(cursor);
        }
    }
}

void StudentDetailsPage::rebuildBody()
{
    const int tab = tabs_->currentIndex();
    const QSignalBlocker block(tabs_);
    for (int i = overviewTab; i <= medicalTab; ++i) {
        const QString text = tabs_->tabText(i);
        QWidget* old = tabs_->widget(i);
        tabs_->removeTab(i);
        old->deleteLater();
        QWidget* fresh = i == overviewTab ? buildOverviewTab() : i == parentTab ? buildParentTab() : buildMedicalTab();
        tabs_->insertTab(i, fresh, text);
    }
    tabs_->setCurrentIndex(tab);
    tabs_->setParent(this);  // kept out of the layout that is cleared next
    ContactWidgets::clearLayout(body_);
    auto* row = static_cast<QHBoxLayout*>(body_->layout());
    if (wide_) {
        row->addWidget(tabs_, 1);
        auto* scroll = new QScrollArea(body_);
        scroll->setObjectName(QStringLiteral("studentSidebar"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFixedWidth(280);
        // Its content always fits the width; a sideways bar stayed behind after edit mode grew it.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(buildSidebar());
        row->addWidget(scroll);
    } else {
        auto* column = new QWidget(body_);
        auto* v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(buildHeaderCard());
        v->addWidget(tabs_, 1);
        row->addWidget(column, 1);
    }
    tabs_->show();
}

QWidget* StudentDetailsPage::buildHeaderCard()
{
    const auto& theme = AppTheme::current();
    QFrame* card = ContactWidgets::card(body_, QStringLiteral("studentHeaderCard"));
    auto* row = new QHBoxLayout(card);
    const QString initials = current_.firstName.left(1).toUpper() + current_.lastName.left(1).toUpper();
    QLabel* photo = ContactWidgets::avatar(pickedImage_ ? pickedImage_ : current_.photo, 0xe7fd, 56, card, initials);
    photo->setObjectName(QStringLiteral("headerPhoto"));
    if (editing_) photo->setCursor(Qt::PointingHandCursor);
    row->addWidget(photo);
    auto* text = new QVBoxLayout;
    if (editing_) {
        auto* names = new QHBoxLayout;
        names->addWidget(textField(QStringLiteral("firstName"), contactText("First Name", "الاسم الأول"), &values_.firstName));
        names->addWidget(textField(QStringLiteral("lastName"), contactText("Last Name", "اسم العائلة"), &values_.lastName));
        text->addLayout(names);
        auto* pick = new QPushButton(MaterialIcons::icon(0xe412, theme.scheme.primary, 16), contactText("Photo", "صورة"), card);
        pick->setFlat(true);
        connect(pick, &QPushButton::clicked, this, &StudentDetailsPage::pickImage);
        text->addWidget(pick, 0, Qt::AlignLeading);
    } else {
        auto* name = new QPushButton(current_.firstName + QLatin1Char(' ') + current_.lastName, card);
        name->setObjectName(QStringLiteral("headerName"));
        name->setFlat(true);
        name->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; text-align: left;"));
        connect(name, &QPushButton::clicked, this, [this] { enableEditing(QStringLiteral("firstName")); });
        text->addWidget(name);
        if (groupName_) text->addWidget(new QLabel(*groupName_, card));
    }
    row->addLayout(text, 1);
    return card;
}

QWidget* StudentDetailsPage::buildSidebar()
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(12, 16, 16, 16);
    v->setSpacing(16);
    v->addWidget(buildProfileCard());
    v->addWidget(buildCustomerProfileSection());
    v->addStretch();
    return box;
}

QWidget* StudentDetailsPage::buildProfileCard()
{
    const auto& theme = AppTheme::current();
    QColor editOutline = theme.scheme.primary;
    editOutline.setAlphaF(0.3f);
    QFrame* card = ContactWidgets::card(nullptr, QStringLiteral("studentProfileCard"),
                                        editing_ ? editOutline : QColor(), editing_ ? 2 : 1);
    auto* v = new QVBoxLayout(card);
    v->setAlignment(Qt::AlignHCenter);
    const QString initials = current_.firstName.left(1).toUpper() + current_.lastName.left(1).toUpper();
    auto* circle = new QWidget(card);
    circle->setFixedSize(100, 100);
    auto* photo = new QToolButton(circle);
    photo->setObjectName(QStringLiteral("profilePhoto"));
    photo->setToolTip(inProgramLanguage("Student photo", "صورة الطالب"));
    photo->setAutoRaise(true);
    photo->setGeometry(0, 0, 100, 100);
    photo->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; border: none; background: transparent; }"));
    photo->setIconSize(QSize(100, 100));
    photo->setIcon(QIcon(ContactWidgets::avatarPixmap(pickedImage_ ? pickedImage_ : current_.photo, 0xe7fd, 100, initials)));
    connect(photo, &QToolButton::clicked, this, &StudentDetailsPage::pickImage);
    if (editing_) {
        photo->setCursor(Qt::PointingHandCursor);
        // The camera badge on the circle's lower trailing edge says a tap picks a photo.
        QLabel* camera = ContactWidgets::icon(0xe3b0, theme.scheme.onPrimary, 16, circle);
        camera->setObjectName(QStringLiteral("photoBadge"));
        camera->setFixedSize(28, 28);
        camera->setAlignment(Qt::AlignCenter);
        camera->setAttribute(Qt::WA_TransparentForMouseEvents);
        camera->setStyleSheet(QStringLiteral("background:%1;border:2px solid %2;border-radius:14px")
                                  .arg(theme.scheme.primary.name(), theme.cardColor.name()));
        camera->move(layoutDirection() == Qt::RightToLeft ? 0 : 72, 72);
    }
    v->addWidget(circle, 0, Qt::AlignHCenter);
    if (editing_) {
        v->addWidget(textField(QStringLiteral("firstName"), contactText("First Name", "الاسم الأول"), &values_.firstName));
        v->addWidget(textField(QStringLiteral("lastName"), contactText("Last Name", "اسم العائلة"), &values_.lastName));
    } else {
        auto* name = new QPushButton(current_.firstName + QLatin1Char(' ') + current_.lastName, card);
        name->setObjectName(QStringLiteral("profileName"));
        name->setFlat(true);
        name->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold;"));
        connect(name, &QPushButton::clicked, this, [this] { enableEditing(QStringLiteral("firstName")); });
        v->addWidget(name, 0, Qt::AlignHCenter);
    }
    if (groupName_) {
        auto* group = new QLabel(*groupName_, card);
        group->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.textSecondary.name()));
        v->addWidget(group, 0, Qt::AlignHCenter);
    }
    const QString status = values_.status.value_or(QStringLiteral("active"));
    const QColor tone = status == QLatin1String("active")      ? theme.colors.success
                        : status == QLatin1String("graduated") ? theme.colors.info
                                                               : theme.colors.neutral;
    const QString shownStatus = status == QLatin1String("active")      ? contactText("ACTIVE", "نشط")
                                : status == QLatin1String("graduated") ? contactText("GRADUATED", "متخرج")
                                : status == QLatin1String("inactive")  ? contactText("INACTIVE", "غير نشط")
                                                                       : status.toUpper();
    auto* statusButton = new QPushButton(shownStatus + QStringLiteral(" ▾"), card);
    statusButton->setObjectName(QStringLiteral("statusBadge"));
    statusButton->setCursor(Qt::PointingHandCursor);
    QColor outline = tone;
    outline.setAlphaF(0.3f);
    statusButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                                               "border-radius: 12px; padding: 3px 12px; }")
                                    .arg(readableTone(tone, toneOver(QColor(tintOfTone(tone)), theme.scheme.surface)).name(),
                                         tintOfTone(tone), outline.name(QColor::HexArgb)));
    connect(statusButton, &QPushButton::clicked, this, &StudentDetailsPage::showStatusPicker);
    v->addWidget(statusButton, 0, Qt::AlignHCenter);
    auto* roles = new QHBoxLayout;
    roles->addStretch();
    // Role badges read upper-cased (Arabic has no case and stays as written).
    QLabel* student = ContactWidgets::chip(contactText("Student", "طالب").toUpper(), theme.colors.info, card);
    student->setObjectName(QStringLiteral("studentRoleBadge"));
    roles->addWidget(student);
    if (linkedContact_) {
        QLabel* contact = ContactWidgets::chip(contactText("Contact", "جهة الاتصال").toUpper(), theme.colors.success, card);
        contact->setObjectName(QStringLiteral("contactRoleBadge"));
        roles->addWidget(contact);
    }
    roles->addStretch();
    v->addLayout(roles);
    const bool facts = values_.dateOfBirth || !current_.parentPhone.isEmpty();
    if (facts) {
        auto* line = new QFrame(card);
        line->setObjectName(QStringLiteral("factsDivider"));
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme.colors.divider.name()));
        v->addWidget(line);
    }
    const auto fact = [&](char16_t icon, const QString& text) {
        auto* line = new QHBoxLayout;
        line->addWidget(ContactWidgets::icon(icon, theme.colors.textSecondary, 16, card));
        auto* label = new QLabel(card);
        label->setObjectName(QStringLiteral("profileFact"));
        // One line: a long value is cut with an ellipsis, its whole text in the tooltip.
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 280 - 24 - 16 - 48));
        if (label->text() != text) label->setToolTip(text);
        line->addWidget(label, 1);
        v->addLayout(line);
    };
    if (values_.dateOfBirth) fact(0xe7e9, student_details::dayMonthYear(*values_.dateOfBirth));
    if (!current_.parentPhone.isEmpty()) fact(0xe0cd, current_.parentPhone);
    if (linkedContact_) {
        auto* view = new QPushButton(MaterialIcons::icon(0xe7fd, theme.scheme.primary, 16),
                                     contactText("View Contact", "عرض جهة الاتصال"), card);
        view->setObjectName(QStringLiteral("viewLinkedContact"));
        // Outlined: a border with no background of its own would take the application's filled look.
        view->setStyleSheet(QStringLiteral("QPushButton { color: %1; background-color: transparent; border: 1px solid %2;"
                                           " border-radius: 8px; padding: 6px; }")
                                .arg(readableTone(theme.scheme.primary, theme.cardColor).name(), theme.colors.border.name()));
        connect(view, &QPushButton::clicked, this, &StudentDetailsPage::viewLinkedContact);
        v->addWidget(view);
    }
    return card;
}

QWidget* StudentDetailsPage::buildCustomerProfileSection()
{
    const auto& theme = AppTheme::current();
    QFrame* card = ContactWidgets::card(nullptr, QStringLiteral("customerProfileSection"));
    auto* v = new QVBoxLayout(card);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(ContactWidgets::icon(0xea67, theme.scheme.primary, 18, card));  // badge
    auto* caption = new QLabel(contactText("Customer Profile", "ملف العميل"), card);
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    head->addWidget(caption, 1);
    v->addLayout(head);
    if (!profileContact_) {
        auto* text = new QLabel(contactText("When enabled, this student can appear in customer selection lists, have orders "
                                            "and subscriptions in their name, and be invoiced directly.",
                                            "عند التمكين، يمكن أن يظهر هذا الطالب في قوائم اختيار العملاء، وله طلبات "
                                            "واشتراكات باسمه، ويتم فوترته مباشرة."),
                                card);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(theme.colors.textSecondary.name()));
        v->addWidget(text);
        auto* create = new QPushButton(MaterialIcons::icon(0xe145, theme.colors.success, 18),
                                       contactText("Create Profile", "إنشاء ملف"), card);
        create->setObjectName(QStringLiteral("createProfile"));
        // An outlined button on the card: its green deepened to read as text there.
        create->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 8px; padding: 6px;"
                                             " background-color: transparent;")
                                  .arg(readableTone(theme.colors.success, theme.components.card.color).name()));
        create->setEnabled(!creatingProfile_);
        connect(create, &QPushButton::clicked, this, &StudentDetailsPage::createCustomerProfile);
        v->addWidget(create);
        return card;
    }
    auto* linkedRow = new QHBoxLayout;
    linkedRow->setSpacing(4);
    linkedRow->addWidget(ContactWidgets::icon(0xe86c, theme.colors.success, 14, card));  // check circle
    auto* linked = ContactWidgets::chip(contactText("LINKED", "مربوط"), theme.colors.success, card);
    linked->setObjectName(QStringLiteral("linkedChip"));
    linkedRow->addWidget(linked);
    linkedRow->addStretch(1);
    v->addLayout(linkedRow);
    auto* who = new QHBoxLayout;
    const QString name = profileContact_->name;
    who->addWidget(ContactWidgets::avatar(profileContact_->avatar, 0xe7fd, 36, card,
                                          name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper()));
    auto* names = new QVBoxLayout;
    auto* nameLabel = new QLabel(name, card);
    nameLabel->setObjectName(QStringLiteral("profileContactName"));
    nameLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
    names->addWidget(nameLabel);
    if (const auto& phone = profileContact_->phoneNumber) names->addWidget(new QLabel(figureInLine(*phone, card->isRightToLeft()), card));
    who->addLayout(names, 1);
    v->addLayout(who);
    auto* buttons = new QHBoxLayout;
    auto* view = new QPushButton(MaterialIcons::icon(0xe7fd, theme.colors.info, 16), contactText("Profile", "الملف الشخصي"), card);
    view->setObjectName(QStringLiteral("viewProfile"));
    // Outlined in the information colour; without a background of its own it would take the filled look.
    view->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1; "
                                       "border-radius: 6px; padding: 6px; }")
                            .arg(readableTone(theme.colors.info, theme.cardColor).name()));
    connect(view, &QPushButton::clicked, this, [this] {
        dismissCompleteProfileHint();
        viewCustomerProfile();
    });
    auto* unlink = new QPushButton(MaterialIcons::icon(0xe16f, theme.colors.error, 16), contactText("Unlink", "إلغاء الربط"), card);
    unlink->setObjectName(QStringLiteral("unlinkProfile"));
    unlink->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1; "
                                         "border-radius: 6px; padding: 6px; }")
                              .arg(readableTone(theme.colors.error, theme.cardColor, 5.0).name()));
    connect(unlink, &QPushButton::clicked, this, &StudentDetailsPage::unlinkCustomerProfile);
    buttons->addWidget(view, 1);
    buttons->addWidget(unlink, 1);
    v->addLayout(buttons);
    if (showHint_) {
        // The hint hangs under the Profile button, centred on it, in room kept for it.
        QWidget* hint = buildCompleteProfileHint(card);
        hint->adjustSize();
        v->addSpacing(hint->sizeHint().height());
        new FollowUnder(hint, view);
    }
    return card;
}

QWidget* StudentDetailsPage::buildCompleteProfileHint(QWidget* parent)
{
    const auto& theme = AppTheme::current();
    const QColor info = theme.colors.info;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("completeProfileHintBox"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new HintArrow(info, box), 0, Qt::AlignHCenter);
    auto* bubble = new QFrame(box);
    bubble->setObjectName(QStringLiteral("completeProfileBubble"));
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
    close->setToolTip(contactText("Close", "إغلاق"));
    close->setIcon(MaterialIcons::icon(0xe5cd, Qt::white, 12));
    close->setFixedSize(20, 20);
    close->setStyleSheet(QStringLiteral("QToolButton { background: rgba(255,255,255,51); border: none; border-radius: 10px; "
                                        "padding: 0px; }"));
    connect(close, &QToolButton::clicked, this, &StudentDetailsPage::dismissCompleteProfileHint);
    row->addWidget(close);
    v->addWidget(bubble);
    // Fades to 40 % and back every 1.6 s while shown.
    auto* effect = new QGraphicsOpacityEffect(box);
    box->setGraphicsEffect(effect);
    auto* blink = new QPropertyAnimation(effect, "opacity", box);
    blink->setDuration(1600);
    blink->setKeyValueAt(0, 1.0);
    blink->setKeyValueAt(0.5, 0.4);
    blink->setKeyValueAt(1, 1.0);
    blink->setEasingCurve(QEasingCurve::InOutQuad);
    blink->setLoopCount(-1);
    blink->start();
    return box;
}

QWidget* StudentDetailsPage::fieldBox(const QString& label, QWidget* value)
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* l = new QLabel(label, box);
    l->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 500; color: %1;")
                         .arg(AppTheme::current().colors.textSecondary.name()));
    v->addWidget(l);
    value->setParent(box);
    v->addWidget(value);
    return box;
}

QWidget* StudentDetailsPage::readOnlyField(const QString& label, const QString& value)
{
    auto* text = new QLabel(value.trimmed().isEmpty() ? QStringLiteral("-") : value);
    text->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; padding: 8px;")
                            .arg(AppTheme::current().colors.surfaceVariant.name()));
    return fieldBox(label + QStringLiteral("  🔒"), text);
}

QWidget* StudentDetailsPage::textField(const QString& key, const QString& label, QString* value, bool multiLine)
{
    const auto& theme = AppTheme::current();
    if (editing_) {
        if (multiLine) {
            auto* edit = new QPlainTextEdit(*value);
            edit->setObjectName(key);
            edit->setPlaceholderText(label);
            edit->setMaximumHeight(100);
            connect(edit, &QPlainTextEdit::textChanged, this, [edit, value] { *value = edit->toPlainText(); });
            if (focusKey_ == key) QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
            return fieldBox(label, edit);
        }
        auto* edit = new QLineEdit(*value);
        edit->setObjectName(key);
        connect(edit, &QLineEdit::textEdited, this, [value](const QString& t) { *value = t; });
        return fieldBox(label, edit);
    }
    const bool empty = value->trimmed().isEmpty();
    auto* button = new QPushButton(empty ? QStringLiteral("-") : *value);
    button->setObjectName(key + QStringLiteral("View"));
    styleValue(button, empty, key == QLatin1String("medicalInfo") ? theme.colors.warningBackground : QColor());
    if (key == QLatin1String("medicalInfo")) {
        // Filled notes stand out in the warning tint and border; empty ones sit on the neutral surface.
        button->setStyleSheet(button->styleSheet().replace(
            QStringLiteral("border: none;"),
            QStringLiteral("border: 1px solid %1;").arg((empty ? theme.colors.border : theme.colors.warningBorder).name(QColor::HexArgb))));
    }
    trailingIcon(button, 0xe3c9, layoutDirection());
    connect(button, &QPushButton::clicked, this, [this, key] { enableEditing(key); });
    return fieldBox(label, button);
}

QWidget* StudentDetailsPage::choiceField(const QString& key, const QString& label, std::optional<QString>* value,
                                         const QStringList& choices, const QStringList& shown)
{
    int match = -1;
    if (*value && !(*value)->isEmpty())
        for (int i = 0; i < choices.size() && match < 0; ++i)
            if (choices[i].toLower() == (*value)->toLower()) match = i;
    if (editing_) {
        auto* combo = new QComboBox;
        combo->setObjectName(key);
        combo->addItem(QStringLiteral("-"));
        combo->addItems(shown);
        combo->setCurrentIndex(match + 1);
        connect(combo, &QComboBox::activated, this, [this, value, choices](int index) {
            *value = index <= 0 ? std::nullopt : std::optional<QString>(choices[index - 1]);
            QTimer::singleShot(0, this, [this] { refresh(); });
        });
        return fieldBox(label, combo);
    }
    QString text = match >= 0 ? shown[match] : value->value_or(QString()).trimmed();
    auto* button = new QPushButton(text.isEmpty() ? QStringLiteral("-") : text);
    button->setObjectName(key + QStringLiteral("View"));
    styleValue(button, text.isEmpty());
    trailingIcon(button, 0xe5c5, layoutDirection());  // drop-down arrow: a list opens in edit mode
    connect(button, &QPushButton::clicked, this, [this] { enableEditing(); });
    return fieldBox(label, button);
}

QWidget* StudentDetailsPage::groupField()
{
    const QString label = contactText("Class/Group", "الصف/المجموعة");
    if (editing_) {
        if (loadingGroups_) return fieldBox(label, new QLabel(contactText("Loading...", "جاري التحميل...")));
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("classGroup"));
        combo->addItem(QStringLiteral("-"));
        for (const auto& g : groups_) {
            combo->addItem(g.name, g.id);
            if (values_.classGroupId == g.id) combo->setCurrentIndex(combo->count() - 1);
        }
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
            if (index <= 0) {
                values_.classGroupId.reset();
                groupName_.reset();
            } else {
                values_.classGroupId = combo->itemData(index).toLongLong();
                groupName_ = combo->itemText(index);
            }
            QTimer::singleShot(0, this, [this] { refresh(); });
        });
        return fieldBox(label, combo);
    }
    const QString text = groupName_.value_or(QString()).trimmed();
    auto* button = new QPushButton(text.isEmpty() ? QStringLiteral("-") : text);
    button->setObjectName(QStringLiteral("classGroupView"));
    styleValue(button, text.isEmpty());
    trailingIcon(button, 0xe5c5, layoutDirection());
    connect(button, &QPushButton::clicked, this, [this] { enableEditing(); });
    return fieldBox(label, button);
}

QWidget* StudentDetailsPage::dateField()
{
    const QString label = contactText("Date of Birth", "تاريخ الميلاد");
    auto* button = new QPushButton(values_.dateOfBirth ? student_details::dayMonthYear(*values_.dateOfBirth) : QStringLiteral("-"));
    button->setObjectName(QStringLiteral("dateOfBirth"));
    styleValue(button, !values_.dateOfBirth);
    trailingIcon(button, editing_ ? 0xe935 : 0xe3c9, layoutDirection());
    connect(button, &QPushButton::clicked, this, [this] {
        if (!editing_) {
            enableEditing();
            return;
        }
        QDialog dialog(this);
        auto* v = new QVBoxLayout(&dialog);
        auto* calendar = new QCalendarWidget(&dialog);
        const QDate today = QDate::currentDate();
        calendar->setDateRange(today.addDays(-6570), today);
        calendar->setSelectedDate(values_.dateOfBirth ? values_.dateOfBirth->date() : today.addDays(-1095));
        connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
        // One click takes a day, as Enter and a double click do.
        connect(calendar, &QCalendarWidget::clicked, &dialog, &QDialog::accept);
        v->addWidget(calendar);
        if (dialog.exec() != QDialog::Accepted) return;
        values_.dateOfBirth = calendar->selectedDate().startOfDay();
        refresh();
    });
    return fieldBox(label, button);
}

QWidget* StudentDetailsPage::parentContactField()
{
    const QString label = contactText("Primary Parent/Guardian", "ولي الأمر الأساسي");
    auto* button = new QPushButton(linkedContact_ ? linkedContact_->name : QStringLiteral("-"));
    button->setObjectName(QStringLiteral("parentContact"));
    styleValue(button, !linkedContact_);
    button->setIcon(MaterialIcons::icon(editing_ ? 0xf02e : 0xe3c9, AppTheme::current().colors.iconMuted, 14));
    connect(button, &QPushButton::clicked, this, [this] {
        if (editing_) pickParentContact();
        else enableEditing();
    });
    return fieldBox(label, button);
}

void StudentDetailsPage::showStatusPicker()
{
    QPointer<StudentDetailsPage> self(this);
    StudentStatusSheet::open(this, values_.status, [self](const QString& status) {
        if (self) self->pickStatus(status);
    });
}

void StudentDetailsPage::showNotesDialog()
{
    notesTab_->showNotesDialog(current_.firstName + QLatin1Char(' ') + current_.lastName);
}

void StudentDetailsPage::viewLinkedContact()
{
    if (!linkedContact_) return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("linkedContactDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(linkedContact_->name);
    auto* v = new QVBoxLayout(dialog);
    auto* title = new QLabel(linkedContact_->name, dialog);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    v->addWidget(title);
    const auto& theme = AppTheme::current();
    for (const auto& [icon, value] : {std::pair{char16_t(0xe0cd), linkedContact_->phoneNumber},
                                      std::pair{char16_t(0xe0be), linkedContact_->email},
                                      std::pair{char16_t(0xe0c8), linkedContact_->address}}) {
        if (!value) continue;
        auto* row = new QHBoxLayout;
        row->addWidget(ContactWidgets::icon(icon, theme.colors.textSecondary, 16, dialog));
        row->addWidget(new QLabel(*value, dialog), 1);
        v->addLayout(row);
    }
    auto* close = new QPushButton(contactText("Close", "إغلاق"), dialog);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    v->addWidget(close, 0, Qt::AlignTrailing);
    dialog->open();
}

void StudentDetailsPage::pickParentContact()
{
    std::vector<Contact> contacts;
    try {
        for (const auto& row : db_.contacts().select()) contacts.push_back(convert::contact(row));
    } catch (const std::exception&) {
        return;
    }
    std::optional<Contact> selected;
    for (const auto& c : contacts)
        if (linkedContact_ && c.id == linkedContact_->id) selected = c;
    QPointer<StudentDetailsPage> self(this);
    auto* dialog = new CustomerSelectionDialog(std::move(contacts), selected, db_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [self, dialog] {
        if (!self || dialog->outcome() != CustomerSelectionDialog::Outcome::chosen || !dialog->contact()) return;
        const auto id = dialog->contact()->id;
        if (!id) return;
        self->linkedContact_ = self->db_.contacts().selectOne(QStringLiteral("WHERE id = ?"), {*id});
        self->values_.parentContactId = self->linkedContact_ ? std::optional<QString>(self->linkedContact_->id) : std::nullopt;
        self->refresh();
    });
    dialog->open();
}

}  // namespace orvo
