/*
 * Builds the whole panel once, in the constructor, from top to bottom in one column; later changes
 * to the employee do not reach it. Each contact line goes through `buildQuickInfoItem`, which
 * appends an icon and a text to that column, so the order of the calls is the order on screen.
 * Object names tie the widgets to the style sheet. A last pass over the finished labels sets them
 * to plain text, so a label added after it would not be covered.
 */
#include "app/features/hr/widgets/employee_profile_card.h"

#include "app/features/hr/widgets/employee_avatar.h"
#include "app/theme/muted_ink.h"
#include "app/features/hr/widgets/role_badge_widget.h"
#include "app/features/hr/widgets/status_badge_widget.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/widgets/material_icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

EmployeeProfileCard::EmployeeProfileCard(const Employee& employee, const EmployeeCardFacts& facts,
                                         std::function<void()> onEditProfile, std::function<void()> onViewContact,
                                         QWidget* parent, const QImage& avatarImage)
    : QFrame(parent)
{
    // The sheet selects by this name, which keeps the border on the card: a rule for QFrame would
    // also frame the labels, since QLabel is a QFrame.
    setObjectName(QStringLiteral("employeeProfileCard"));
    setFixedWidth(cardWidth);
    // One sheet for the card and its labels, parsed once.
    setStyleSheet(mutedSheet(QStringLiteral("#employeeProfileCard{border:1px solid palette(mid);border-radius:12px;}"
                                 "QLabel#profileName{font-size:20px;font-weight:700;}"
                                 "QLabel#profileKind,QLabel#profileGlyph{color:palette(placeholder-text);}"
                                 "QFrame#profileLine{color:palette(mid);}"
                                 // Outlined, as secondary actions of the card.
                                 "QPushButton#editProfile,QPushButton#viewContact{background:transparent;"
                                 "color:#2563EB;border:1px solid #2563EB;border-radius:8px;padding:8px;text-align:center;}"
                                 "QPushButton#viewContact:disabled{color:#6B7280;border-color:#D1D5DB;}")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 24, 20, 20);
    auto* avatar = new QLabel(this);
    // The fallback decodes the photo here, on the UI thread, at this screen's pixel ratio. An
    // image handed in is used as it is, with the size and ratio it was made with.
    avatar->setPixmap(avatarImage.isNull() ? EmployeeAvatar::render(employee.photo.value_or(QByteArray()),
                                                                    employee.initials(), avatarSize, devicePixelRatioF())
                                           : QPixmap::fromImage(avatarImage));
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    // Stored texts in their own direction: on an Arabic card a Latin name's
    // leading "<" or "(" was drawn at its far end.
    const bool rtl = isRightToLeft();
    auto* name = new QLabel(textInLine(employee.fullName(), rtl), this);
    name->setObjectName(QStringLiteral("profileName"));
    name->setAlignment(Qt::AlignCenter);
    // The card's width is fixed, so a long name has to grow downwards.
    name->setWordWrap(true);
    column->addWidget(name);
    const bool english = AppLocalizations::of().localeName() == QLatin1String("en");
    // Any language other than "en" gets the Arabic words. The literals go through fromUtf8 because
    // the Arabic ones are not Latin-1.
    const auto say = [english](const char* en, const char* ar) { return QString::fromUtf8(english ? en : ar); };
    auto* kind = new QLabel(say("Employee", "موظف"), this);
    kind->setObjectName(QStringLiteral("profileKind"));
    column->addWidget(kind, 0, Qt::AlignHCenter);
    column->addWidget(new StatusBadgeWidget(employee.employmentStatus, this), 0, Qt::AlignHCenter);
    auto* roles = new QHBoxLayout;
    // Equal stretches on both sides keep the badges centred; without roles the row is simply
    // empty.
    roles->addStretch(1);
    for (const QString& role : facts.roles) roles->addWidget(new RoleBadgeWidget(role, this));
    roles->addStretch(1);
    column->addLayout(roles);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("profileLine"));
    column->addWidget(line);
    buildQuickInfoItem(column, 0xe0be, employee.email ? textInLine(*employee.email, rtl) : say("No email", "لا يوجد بريد إلكتروني"),
                       "profileEmail");
    buildQuickInfoItem(column, 0xe0cd,
                       employee.phone ? figureInLine(*employee.phone, rtl) : say("No phone", "لا يوجد هاتف"),
                       "profilePhone");
    // The department's words are chosen first and then given their direction, so a stored name and
    // a fixed phrase are treated alike.
    buildQuickInfoItem(column, 0xe0af, textInLine(departmentText(employee, facts), rtl), "profileDepartment");
    // Day/month/year digits read left to right inside the Arabic line.
    const QString day = employee.hireDate
                            ? employee.hireDate->toLocal().toQDateTime().date().toString(QStringLiteral("d/M/yyyy"))
                            : QString();
    // The date was taken after conversion to local time, so a moment stored late in the UTC
    // evening may show as the next day. 5 March 2024 reads "5/3/2024", without leading zeros.
    const QString joined = employee.hireDate ? say("Joined ", "انضم في ") + figureInLine(day, !english)
                                             : say("No join date", "لا يوجد تاريخ انضمام");
    buildQuickInfoItem(column, 0xe935, joined, "profileJoined");
    // Takes the spare height, so the two buttons stay at the bottom of a tall card.
    column->addStretch(1);
    auto* edit = new QPushButton(say("Edit Profile", "تعديل الملف الشخصي"), this);
    edit->setObjectName(QStringLiteral("editProfile"));
    edit->setIcon(MaterialIcons::icon(0xe3c9, QColor(0x25, 0x63, 0xEB), 18));  // edit
    // The callback is copied into the connection, so the caller's own may go away. It is tested
    // first because calling an empty std::function throws.
    connect(edit, &QPushButton::clicked, this, [onEditProfile] {
        if (onEditProfile) onEditProfile();
    });
    auto* view = new QPushButton(say("View Contact", "عرض جهة الاتصال"), this);
    view->setObjectName(QStringLiteral("viewContact"));
    view->setIcon(MaterialIcons::icon(MaterialIcons::person, QColor(0x25, 0x63, 0xEB), 18));
    // Without a linked contact there is nothing to open: a missing id and an empty one both
    // disable the button, which the sheet then draws grey.
    view->setEnabled(employee.contactId.has_value() && !employee.contactId->isEmpty());
    connect(view, &QPushButton::clicked, this, [onViewContact] {
        if (onViewContact) onViewContact();
    });
    column->addWidget(edit);
    column->addWidget(view);
    // The name, job and department as typed: tags in them were drawn as markup.
    for (QLabel* label : findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

// English shows the name from `facts` untouched. Otherwise the missing id is tested first, so an
// employee without a department gets that phrase whatever name `facts` carries.
QString EmployeeProfileCard::departmentText(const Employee& employee, const EmployeeCardFacts& facts)
{
    if (AppLocalizations::of().localeName() == QLatin1String("en")) return facts.departmentName;
    if (!employee.departmentId || employee.departmentId->isEmpty()) return QStringLiteral("بلا قسم");
    // These two comparisons rely on the exact English wording put in `facts`; if it changed there,
    // the English words would appear on an Arabic card.
    if (facts.departmentName == QLatin1String("Unknown Department")) return QStringLiteral("قسم غير معروف");
    if (facts.departmentName == QLatin1String("Department")) return QStringLiteral("قسم");
    return facts.departmentName;
}

void EmployeeProfileCard::buildQuickInfoItem(QVBoxLayout* column, char16_t icon, const QString& text, const char* name)
{
    auto* row = new QHBoxLayout;
    auto* glyph = new QLabel(this);
    glyph->setObjectName(QStringLiteral("profileGlyph"));
    glyph->setPixmap(MaterialIcons::pixmap(icon, QColor(0x6B, 0x72, 0x80), 18));
    // The pixmap holds only pixels, so the code point is kept beside it to tell which symbol the
    // label shows.
    glyph->setProperty("glyph", int(icon));
    // Slightly wider than the 18 pixel symbol and the same in every row, so the texts line up.
    glyph->setFixedWidth(20);
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    // A wrapped label aligns by its text: an English value would sit at the
    // far side of an Arabic card, away from its icon.
    label->setAlignment((QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                        Qt::AlignVCenter);
    row->addWidget(glyph);
    // The stretch gives the text all the width left by the icon, which it needs to wrap sensibly.
    row->addWidget(label, 1);
    column->addLayout(row);
}

}  // namespace orvo

#include "moc_employee_profile_card.cpp"
