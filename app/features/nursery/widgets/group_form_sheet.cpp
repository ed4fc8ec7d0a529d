/*
 * Builds a modal form for a class, checks what was typed and keeps the answer in result_ for the
 * caller to read once the dialog is accepted. The constructor lays out head, picture, fields and
 * buttons in that order, then fill copies an existing class into the widgets. Whether group_ holds
 * a value decides the titles, the Active row and which picture is kept. A picked file passes
 * through choosePicture, which shows a preview and remembers the path; save reads the file again
 * and has GroupPicture reduce it. The widgets hold the state until save succeeds, and result_
 * stays empty if the form is cancelled.
 */
#include "app/features/nursery/widgets/group_form_sheet.h"
#include "app/features/nursery/widgets/dialog_parts.h"

#include "app/features/nursery/services/students_page_reads.h"
#include "app/features/nursery/widgets/group_picture.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/widgets/bottom_sheet_place.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/toggle_switch.h"

#include <cmath>

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTextDocument>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Turns an empty field into "no value", the reverse of the value_or(QString()) calls in fill, so
// an absent teacher stays absent through an edit. Nothing is trimmed: a field holding one space
// counts as typed text.
std::optional<QString> typedOrNone(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

// A given group means editing, none means adding. group_ is set before any widget is built because
// addFields and addButtons ask it which form they are making.
GroupFormSheet::GroupFormSheet(std::optional<db::StudentGroup> group, QWidget* parent)
    : QDialog(parent), group_(std::move(group))
{
    setModal(true);
    // Must come before addHead, which copies windowTitle() into the visible heading.
    setWindowTitle(group_ ? inProgramLanguage("Edit Group", "تعديل المجموعة") : inProgramLanguage("Add Group", "إضافة مجموعة"));
    setMinimumWidth(420);
    auto* col = new QVBoxLayout(this);
    addHead(col);
    // The picture and the fields scroll when the window is too low for them;
    // the head and the buttons stay in sight.
    auto* scroll = new QScrollArea(this);
    // The style sheet set further down finds the scroll area and its body by their object names;
    // renaming either one here alone brings back the theme's background.
    scroll->setObjectName(QStringLiteral("groupSheetScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("groupSheetBody"));
    body->setAutoFillBackground(false);
    auto* bodyCol = new QVBoxLayout(body);
    bodyCol->setContentsMargins(0, 0, 0, 0);
    addPicture(bodyCol);
    addFields(bodyCol);
    // The body gets its layout and contents first: a layout added after setWidget would leave the
    // body without a proper size in the scroll area.
    scroll->setWidget(body);
    // On the sheet's own surface, not the page's grey the theme gives scroll areas.
    scroll->setStyleSheet(QStringLiteral("QScrollArea#groupSheetScroll, QWidget#groupSheetBody { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // The stretch gives spare height to the scroll area alone, so head and buttons keep their own
    // height.
    col->addWidget(scroll, 1);
    addButtons(col);
    // Runs after all the add steps, since it writes into the widgets they create. The height rule
    // below takes the column's wish, removes the scroll area's share and adds the body's full
    // height: 500 - 200 + 450 asks for 750.
    if (group_) fill(*group_);
    // A sheet on the window's bottom edge, its top corners rounded, as tall
    // as the whole form when the window has room for it.
    BottomSheetPlace::keep(
        this, [col, scroll, body](int) { return col->sizeHint().height() - scroll->sizeHint().height() + body->sizeHint().height(); },
        20);
}

void GroupFormSheet::showEvent(QShowEvent* event)
{
    // The base class handles the event first; the heights read below need the field laid out.
    QDialog::showEvent(event);
    // The description is two lines high inside the theme's border and
    // padding, known once the field is laid out: a fixed guess left room
    // for less than one line and a scroll bar in the empty field.
    const int chrome = description_->height() - description_->viewport()->height();
    // Two text lines plus the document's margin above and below, rounded up so that a fraction
    // cuts nothing off. With a line spacing of 17 and a margin of 4 this is 2 * 17 + 2 * 4 = 42; a
    // chrome of 14 then makes the field 56 high.
    const int lines = 2 * QFontMetrics(description_->font()).lineSpacing() +
                      2 * int(std::ceil(description_->document()->documentMargin()));
    // Chrome is a difference of two heights, so showing the sheet again gives the same result and
    // the field does not grow.
    description_->setFixedHeight(chrome + lines);
    layout()->invalidate();  // and the sheet takes its height again
}

void GroupFormSheet::addHead(QVBoxLayout* col)
{
    const auto& theme = AppTheme::current();
    // The sheet's handle, as on the other sheets of the page.
    auto* handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(theme.colors.border.name()));
    col->addWidget(handle, 0, Qt::AlignHCenter);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(windowTitle(), this);
    QFont f = title->font();
    f.setPointSize(14);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    head->addWidget(title, 1);
    head->addWidget(closeCross(this, this, theme.colors.textSecondary, QStringLiteral("groupSheetClose"),
                               inProgramLanguage("Close", "إغلاق")));
    col->addLayout(head);
}

// The round class picture with its edit badge, its caption and its error line.
void GroupFormSheet::addPicture(QVBoxLayout* col)
{
    const auto& theme = AppTheme::current();
    // The button is both the preview and the way to pick a file. Its 96 px side and the 48 px
    // radius below belong together: half the side makes the circle.
    picture_ = new QPushButton(this);
    picture_->setObjectName(QStringLiteral("groupPicture"));
    picture_->setFixedSize(96, 96);
    picture_->setCursor(Qt::PointingHandCursor);
    // The wash is the primary colour at a tenth of its strength. It is written out as HexArgb
    // because the plain name() leaves the alpha out and would give a solid disc.
    QColor wash = theme.scheme.primary;
    wash.setAlphaF(0.1f);
    // A round picture; its own background, or the program-wide button fill would show.
    picture_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 48px; padding: 0px; }")
                                .arg(wash.name(QColor::HexArgb)));
    picture_->setIcon(MaterialIcons::icon(0xe439, theme.scheme.primary, 40));
    picture_->setIconSize({40, 40});
    connect(picture_, &QPushButton::clicked, this, &GroupFormSheet::pickPicture);
    // The edit badge on the picture's lower right, once it shows a picture.
    editBadge_ = new QLabel(picture_);
    editBadge_->setObjectName(QStringLiteral("groupPictureBadge"));
    editBadge_->setFixedSize(28, 28);
    editBadge_->setAlignment(Qt::AlignCenter);
    editBadge_->setPixmap(MaterialIcons::pixmap(0xe3c9, theme.scheme.onPrimary, 14, devicePixelRatioF()));
    editBadge_->setStyleSheet(QStringLiteral("background: %1; border: 2px solid %2; border-radius: 14px;")
                                  .arg(theme.scheme.primary.name(), theme.scheme.surface.name()));
    // The badge lies over the button; without this it would take the clicks meant for the picture
    // beneath it.
    editBadge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The badge is a child of the button, so this is in the button's coordinates: 96 - 28 = 68
    // puts it flush with the right and lower edges.
    editBadge_->move(96 - 28, 96 - 28);
    editBadge_->hide();
    col->addWidget(picture_, 0, Qt::AlignHCenter);
    auto* caption = new QLabel(inProgramLanguage("Tap to add group image", "انقر لإضافة صورة المجموعة"), this);
    caption->setAlignment(Qt::AlignCenter);
    col->addWidget(caption);
    // Has no text yet: save writes the message when a file is refused, and choosePicture hides it
    // at the next choice.
    pictureError_ = new QLabel(this);
    pictureError_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    pictureError_->setAlignment(Qt::AlignCenter);
    pictureError_->hide();
    col->addWidget(pictureError_);
}

void GroupFormSheet::addFields(QVBoxLayout* col)
{
    auto* form = new QFormLayout;
    name_ = new QLineEdit(this);
    // The message is fixed here and save only shows or hides it; the capacity message below works
    // the same way.
    nameError_ = new QLabel(inProgramLanguage("Please enter group name", "يرجى إدخال اسم المجموعة"), this);
    nameError_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    nameError_->hide();
    auto* nameBox = new QVBoxLayout;
    nameBox->addWidget(name_);
    nameBox->addWidget(nameError_);
    form->addRow(inProgramLanguage("Group Name", "اسم المجموعة") + QStringLiteral(" *"), nameBox);
    description_ = new QPlainTextEdit(this);
    description_->setPlaceholderText(inProgramLanguage("Brief description of the group", "وصف موجز للمجموعة"));
    description_->setFixedHeight(56);  // made two lines high as the sheet shows
    form->addRow(inProgramLanguage("Description", "الوصف"), description_);
    teacher_ = new QLineEdit(this);
    teacher_->setPlaceholderText(inProgramLanguage("Primary teacher for this group", "المعلم الرئيسي لهذه المجموعة"));
    form->addRow(inProgramLanguage("Teacher", "المعلم"), teacher_);
    capacity_ = new QLineEdit(this);
    capacity_->setPlaceholderText(inProgramLanguage("Maximum number of students", "الحد الأقصى لعدد الطلاب"));
    capacityError_ = new QLabel(inProgramLanguage("Please enter the capacity as a whole number of students",
                                            "يرجى إدخال السعة كعدد صحيح من الطلاب"),
                                this);
    capacityError_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    capacityError_->hide();
    auto* capacityBox = new QVBoxLayout;
    capacityBox->addWidget(capacity_);
    capacityBox->addWidget(capacityError_);
    form->addRow(inProgramLanguage("Capacity", "السعة"), capacityBox);
    ageRange_ = new QLineEdit(this);
    form->addRow(inProgramLanguage("Age Range", "الفئة العمرية"), ageRange_);
    schedule_ = new QLineEdit(this);
    form->addRow(inProgramLanguage("Schedule", "الجدول"), schedule_);
    col->addLayout(form);
    // The edit form alone: a new class is always active.
    auto* activeRow = new QWidget(this);
    activeRow->setObjectName(QStringLiteral("groupActiveRow"));
    auto* activeLine = new QHBoxLayout(activeRow);
    activeLine->setContentsMargins(0, 0, 0, 0);
    auto* activeLabel = new QLabel(inProgramLanguage("Active", "نشط"), activeRow);
    active_ = new ToggleSwitch(activeRow);
    active_->setAccessibleName(activeLabel->text());
    activeLabel->setBuddy(active_);
    // On before fill runs, so a new class, whose row is hidden, still reports active when save
    // reads the switch.
    active_->setChecked(true);
    activeLine->addWidget(activeLabel);
    activeLine->addStretch();
    activeLine->addWidget(active_);
    activeRow->setVisible(group_.has_value());
    col->addWidget(activeRow);
}

void GroupFormSheet::addButtons(QVBoxLayout* col)
{
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(inProgramLanguage("Cancel", "إلغاء"), this);
    auto* ok = new QPushButton(group_ ? inProgramLanguage("Save", "حفظ") : inProgramLanguage("Add", "إضافة"), this);
    // Enter in a single-line field presses this button, so it takes the same checked path as a
    // click.
    ok->setDefault(true);
    // Goes to save and not straight to accept, so the dialog cannot be accepted from here with
    // fields that fail the checks.
    connect(ok, &QPushButton::clicked, this, &GroupFormSheet::save);
    addCancelConfirm(buttons, this, cancel, ok);
    col->addLayout(buttons);
}

// Absent values become empty fields, which save turns back into absent ones. An absent capacity
// leaves its field blank, not 0, because 0 is a capacity of its own.
void GroupFormSheet::fill(const db::StudentGroup& group)
{
    name_->setText(group.name);
    description_->setPlainText(group.description.value_or(QString()));
    teacher_->setText(group.teacherName.value_or(QString()));
    if (group.capacity) capacity_->setText(QString::number(*group.capacity));
    ageRange_->setText(group.ageRange.value_or(QString()));
    schedule_->setText(group.schedule.value_or(QString()));
    active_->setChecked(group.isActive);
    // Only a preview: chosenFile_ stays empty, so an edit without a new choice keeps the stored
    // bytes and does not compress them again.
    if (group.image) showPicture(*group.image);
}

void GroupFormSheet::pickPicture()
{
    const QString path = QFileDialog::getOpenFileName(this, inProgramLanguage("Choose a picture", "اختر صورة"), {},
                                                      QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    // A cancelled picker answers with an empty path; an earlier choice then stays in force.
    if (!path.isEmpty()) choosePicture(path);
}

// Remembers the path, not the bytes, so the file must still be readable at save. The latest choice
// replaces the one before it.
void GroupFormSheet::choosePicture(const QString& path)
{
    chosenFile_ = path;
    pictureError_->hide();
    QFile file(path);
    // The preview reads at most 8 MiB; save reads the file without this cap.
    if (file.open(QIODevice::ReadOnly)) showPicture(file.read(8 * 1024 * 1024));
}

void GroupFormSheet::showPicture(const QByteArray& bytes)
{
    QImage image;
    // Bytes that do not decode leave the present icon and badge alone. The message about a bad
    // file comes from save.
    if (!image.loadFromData(bytes)) return;
    QPixmap round(92, 92);
    // A new pixmap's contents are undefined; clearing it keeps the corners outside the circle
    // see-through.
    round.fill(Qt::transparent);
    QPainter p(&round);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(0, 0, 92, 92);
    p.setClipPath(clip);
    p.drawImage(QRect(0, 0, 92, 92), image.scaled(92, 92, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    picture_->setIcon(round);
    // 92 px inside the 96 px button leaves a 2 px rim of the wash around the picture.
    picture_->setIconSize({92, 92});
    editBadge_->show();
}

// Checks the fields, then the picture, and fills result_ only when both hold. A return on the way
// leaves the form open with everything typed still in place.
void GroupFormSheet::save()
{
    // A name of blanks is no name; a capacity that is no count of students
    // would be dropped (clearing the class's limit) or stored below zero.
    const bool nameOk = !name_->text().trimmed().isEmpty();
    nameError_->setVisible(!nameOk);
    const auto capacity = StudentsPageReads::parseCapacity(capacity_->text());
    // Blank means no limit and passes, 0 passes, and a negative number is refused even though it
    // parses. Looking at the text as well as the parsed value tells a blank field from an
    // unreadable one.
    const bool capacityOk = capacity_->text().trimmed().isEmpty() || (capacity && *capacity >= 0);
    capacityError_->setVisible(!capacityOk);
    // Waits until both messages are set, so a user with two wrong fields sees both at once.
    if (!nameOk || !capacityOk) return;
    GroupFormResult r;
    // The old picture is the starting value; a chosen file overwrites it below. Without this line,
    // saving an edit of the name alone would hand back a class without its picture.
    if (group_) r.values.image = group_->image;
    if (chosenFile_) {
        QFile file(*chosenFile_);
        if (!file.open(QIODevice::ReadOnly)) return;
        // Only a picture is stored: other bytes would show as a broken image everywhere.
        const auto prepared = GroupPicture::prepare(file.readAll());
        if (!prepared) {
            pictureError_->setText(inProgramLanguage("Error saving group", "خطأ في حفظ المجموعة"));
            pictureError_->show();
            return;
        }
        r.values.image = *prepared;
    }
    // Trimming served the check only; the name is handed over as typed, outer spaces included.
    r.values.name = name_->text();
    r.values.description = typedOrNone(description_->toPlainText());
    r.values.teacherName = typedOrNone(teacher_->text());
    r.values.capacity = capacity;
    r.values.ageRange = typedOrNone(ageRange_->text());
    r.values.schedule = typedOrNone(schedule_->text());
    r.isActive = active_->isChecked();
    // Set before accept, so the values are there for whoever reacts to the dialog closing.
    result_ = std::move(r);
    accept();
}

}  // namespace orvo

#include "moc_group_form_sheet.cpp"
