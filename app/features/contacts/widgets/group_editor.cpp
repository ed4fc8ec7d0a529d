/*
 * Builds the form for a contact group, checks what was typed and hands the values to the group
 * service. The group passed in decides the mode: with one the fields are prefilled, and if it has
 * an id the save is an update; otherwise a new group is created. A picked file is kept as a path
 * and converted during the save, while the stored picture's bytes wait beside it as the fallback.
 * Failures in that conversion or in the service travel as exceptions to a single handler in
 * save(), which makes the form usable again. The dialog is accepted by the button's handler, after
 * save() reports success.
 */
#include "app/features/contacts/widgets/group_editor.h"

#include "app/core/app_logger.h"
#include "app/features/contacts/services/group_service.h"
#include "app/features/shared_contacts/widgets/contact_photo.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/theme/app_theme.h"
#include "app/utils/search_text.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr int kPictureSize = 96;

// Draws the image through an elliptical clip, so what lies outside the circle keeps the pixmap's
// background.
QPixmap roundPicture(const QImage& image)
{
    QPixmap out(kPictureSize, kPictureSize);
    // A new pixmap has undefined contents. Without this fill the corners outside the circle could
    // show garbage.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(0, 0, kPictureSize, kPictureSize);
    p.setClipPath(clip);
    p.drawImage(QRect(0, 0, kPictureSize, kPictureSize),
                image.scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return out;
}

// The picker used when the caller gives none. The file dialog returns an empty string on cancel,
// which pickImage() takes as "no change".
QString pickFromGallery(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                        QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
}

}  // namespace

// Trims, replaces digits one by one, then converts. " ٢٠ " becomes "20" and gives 20; "-5" gives
// -5, and it is save() that refuses negatives. Empty text, "12a", "2.5" and numbers too large for
// 64 bits give no value, so a caller that must tell empty from mistyped has to look at the text as
// well.
std::optional<qint64> groupCapacityFromText(const QString& text)
{
    // The Arabic keyboard's digits count as the same digits.
    QString latin = text.trimmed();
    // A null result from latinDigit() leaves the character alone, so signs and letters reach the
    // conversion unchanged. The replacement is needed because toLongLong() reads by the C locale,
    // which knows the digits 0 to 9.
    for (QChar& c : latin)
        if (const QChar digit = latinDigit(c); !digit.isNull()) c = digit;
    bool ok = false;
    const qint64 value = latin.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The switch has no default branch, so a compiler can warn when an enumerator is added without a
// label. The return after it covers a value outside the enumeration, such as one cast from a
// stored integer.
QString groupTypeLabel(GroupType type)
{
    switch (type) {
    case GroupType::gymClass: return QStringLiteral("Gym Class");
    case GroupType::department: return QStringLiteral("Department");
    case GroupType::club: return QStringLiteral("Club");
    case GroupType::custom: return QStringLiteral("Custom");
    case GroupType::contactGroup: return QStringLiteral("Contact Group");
    }
    return QStringLiteral("Custom");
}

// An empty picker falls back to the file dialog; passing one in lets a caller supply the path
// without a window. The body creates the widgets top to bottom, and the member pointers stay null
// until their block has run, which fixes the place of the showPicture() call at the end.
GroupEditor::GroupEditor(GroupService& service, std::optional<Group> group, QWidget* parent, ImagePicker picker)
    : QDialog(parent), service_(service), group_(std::move(group)), picker_(picker ? std::move(picker) : pickFromGallery)
{
    setObjectName(QStringLiteral("groupEditor"));
    setWindowTitle(group_ ? contactText("Edit Group", "تعديل المجموعة") : contactText("Create Group", "إنشاء مجموعة"));
    setMinimumWidth(480);
    const auto& theme = AppTheme::current();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 16, 24, 24);
    v->setSpacing(10);

    auto* top = new QHBoxLayout;
    auto* title = new QLabel(windowTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, theme.scheme.onSurface, 20));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    top->addWidget(title, 1);
    top->addWidget(close);
    v->addLayout(top);

    picture_ = new QToolButton(this);
    picture_->setObjectName(QStringLiteral("groupPicture"));
    // The button is 96 + 8 = 104 px square, and the radius below is half of that, 52 px, so the
    // border forms a circle around the 96 px picture. Both follow from kPictureSize and change
    // together with it.
    picture_->setFixedSize(kPictureSize + 8, kPictureSize + 8);
    picture_->setIconSize(QSize(kPictureSize, kPictureSize));
    picture_->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid %1; border-radius: %2px; }")
                                .arg(theme.scheme.primary.name())
                                .arg((kPictureSize + 8) / 2));
    connect(picture_, &QToolButton::clicked, this, &GroupEditor::pickImage);
    v->addWidget(picture_, 0, Qt::AlignHCenter);
    auto* hint = new QLabel(contactText("Tap to add group image", "انقر لإضافة صورة المجموعة"), this);
    hint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(theme.colors.textSecondary.name()));
    v->addWidget(hint, 0, Qt::AlignHCenter);

    v->addWidget(new QLabel(contactText("Group Name", "اسم المجموعة") + QStringLiteral(" *"), this));
    name_ = new QLineEdit(group_ ? group_->name : QString(), this);
    name_->setObjectName(QStringLiteral("nameField"));
    v->addWidget(name_);
    nameError_ = new QLabel(contactText("Please enter group name", "يرجى إدخال اسم المجموعة"), this);
    nameError_->setObjectName(QStringLiteral("nameError"));
    nameError_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme.scheme.error.name()));
    // Created hidden and toggled by save(), so an untouched form opens without an error.
    nameError_->hide();
    v->addWidget(nameError_);

    v->addWidget(new QLabel(contactText("Description", "الوصف"), this));
    description_ = new QPlainTextEdit(group_ ? group_->description.value_or(QString()) : QString(), this);
    description_->setObjectName(QStringLiteral("descriptionField"));
    description_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    description_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Height for three lines of the field's font plus 16 px for frame and margins; longer text
    // scrolls vertically.
    description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 3 + 16);
    v->addWidget(description_);

    v->addWidget(new QLabel(contactText("group", "مجموعة"), this));
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("typeBox"));
    // Each entry carries its enum value as item data. save() reads that data and not the index, so
    // the order here can change without altering what is stored.
    for (GroupType t : {GroupType::gymClass, GroupType::department, GroupType::club, GroupType::custom,
                        GroupType::contactGroup})
        type_->addItem(groupTypeLabel(t), int(t));
    // A new group starts as custom; an edited one is found by its enum value.
    type_->setCurrentIndex(type_->findData(int(group_ ? group_->groupType : GroupType::custom)));
    v->addWidget(type_);

    v->addWidget(new QLabel(contactText("Capacity (Optional)", "السعة (اختياري)"), this));
    // A group without a capacity shows an empty field, which save() turns back into "no capacity".
    // Opening and saving unchanged therefore keeps it unlimited.
    capacity_ = new QLineEdit(group_ && group_->capacity ? QString::number(*group_->capacity) : QString(), this);
    capacity_->setObjectName(QStringLiteral("capacityField"));
    // This is a hint for on-screen keyboards and restricts nothing: letters can still be typed or
    // pasted, so save() has to check the text.
    capacity_->setInputMethodHints(Qt::ImhDigitsOnly);
    v->addWidget(capacity_);
    auto* capacityHint = new QLabel(contactText("Leave empty for unlimited", "اتركه فارغاً للجلسات غير المحدودة"), this);
    capacityHint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(theme.colors.textSecondary.name()));
    v->addWidget(capacityHint);

    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(contactText("Cancel", "إلغاء"), this);
    save_ = new QPushButton(group_ ? contactText("Update", "تحديث") : contactText("Create", "إنشاء"), this);
    save_->setObjectName(QStringLiteral("saveButton"));
    // Cancel outlined, the save filled, both at the program's button height:
    // a padding of the save's own made it 18 px lower than Cancel, and in the
    // dark theme the two read alike. The save's edge matches Cancel's outline.
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setProperty("variant", QStringLiteral("outlined"));
    save_->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; }").arg(theme.scheme.primary.name()));
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // A refused or failed save leaves the dialog open with the entries intact, so the user can
    // correct them and try again. save() does not close the dialog by itself.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (save()) accept();
    });
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(save_, 1);
    v->addSpacing(8);
    v->addLayout(buttons);

    // The stored bytes are set before showPicture(), which reads them for the first display.
    if (group_) existingImage_ = group_->image;
    showPicture();
}

// A picked file takes precedence over the stored picture. No picture, a file that cannot be read
// and bytes that do not decode all leave the image null and show the placeholder glyph. An
// unreadable pick stays in pickedFile_, so the save still tries that file.
void GroupEditor::showPicture()
{
    QImage image;
    if (!pickedFile_.isEmpty())
        image.load(pickedFile_);
    else if (existingImage_)
        image.loadFromData(*existingImage_);
    const QColor primary = AppTheme::current().scheme.primary;
    if (image.isNull())
        picture_->setIcon(MaterialIcons::icon(0xe439, primary, 40));  // add_a_photo
    else
        picture_->setIcon(QIcon(roundPicture(image)));
}

// A cancelled choice changes nothing, so an earlier pick remains. The file is loaded here for
// display and read again by save(), so it must still exist at that point.
void GroupEditor::pickImage()
{
    const QString path = picker_(this);
    if (path.isEmpty()) return;
    pickedFile_ = path;
    showPicture();
}

// Cancel is locked along with the save button while storing. The normal label repeats the
// constructor's choice of "Update" or "Create"; the two places must stay alike.
void GroupEditor::setSaving(bool saving)
{
    cancel_->setEnabled(!saving);
    save_->setEnabled(!saving);
    save_->setText(saving ? QStringLiteral("…")
                          : (group_ ? contactText("Update", "تحديث") : contactText("Create", "إنشاء")));
}

// Checks the name, then the capacity, then stores; the first failure ends the call with nothing
// sent to the service. After success the buttons stay disabled, since the dialog is expected to
// close.
bool GroupEditor::save()
{
    // Trimming serves the emptiness test alone: "   " is refused, while the text handed on is the
    // one typed. The error label is set on each attempt, so it disappears once a name is present.
    const QString name = name_->text();
    nameError_->setVisible(name.trimmed().isEmpty());
    if (name.trimmed().isEmpty()) return false;
    // A mistyped capacity is said, not stored as "unlimited" over the one kept.
    const std::optional<qint64> capacity = groupCapacityFromText(capacity_->text());
    // Blank text passes and means unlimited. "abc" gives no value and "-5" a negative one, and
    // both are refused; "0" is accepted.
    if (!capacity_->text().trimmed().isEmpty() && (!capacity || *capacity < 0)) {
        EnhancedSnackBar::showError(this, contactText("Capacity must be a whole number, or empty for unlimited",
                                                      "يجب أن تكون السعة عدداً صحيحاً، أو فارغة لعدد غير محدود"));
        return false;
    }
    setSaving(true);
    try {
        Group values;
        values.name = name;
        const QString description = description_->toPlainText();
        if (!description.isEmpty()) values.description = description;
        values.groupType = GroupType(type_->currentData().toInt());
        values.capacity = capacity;
        if (!pickedFile_.isEmpty()) {
            auto picture = ContactPhoto::fromFile(pickedFile_);
            // The conversion returns either the picture bytes or a text with the reason for
            // refusal. Throwing that text sends it down the same path as a service failure: it
            // goes to the log, while the user sees the general message.
            if (auto* refused = std::get_if<QString>(&picture)) throw std::runtime_error(refused->toStdString());
            values.image = std::get<QByteArray>(picture);
        } else {
            // Without a new pick the stored bytes are passed along again, so that an edit of the
            // name alone still hands the service the present picture.
            values.image = existingImage_;
        }
        storeGroup(values);
        values.createdAt = QDateTime::currentDateTime();
        values.isPushed = false;
        // Set after the store has gone through, so a failed attempt leaves saved() as it was.
        saved_ = values;
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error saving group"), error);
        // Needed before returning, or both buttons would stay disabled and the user could not
        // retry.
        setSaving(false);
        EnhancedSnackBar::showError(this, contactText("Error saving group", "خطأ في حفظ المجموعة"));
        return false;
    }
}

// Chooses between creating and updating by the id, so a prefilled group that was never stored is
// created. Failure is reported by throwing; save() is where it is caught.
void GroupEditor::storeGroup(const Group& values)
{
    // The result of the creation is discarded, which is why the values in saved() carry no id.
    if (!group_ || !group_->id) {
        (void)service_.createGroup(values.name, values.description, values.groupType, values.capacity, values.image);
        return;
    }
    // An emptied description or capacity clears the stored one ("Leave empty for unlimited").
    if (!service_.updateGroup(*group_->id, values.name, values.description, values.groupType, values.capacity,
                              values.image, GroupService::Absent::clear))
        throw std::runtime_error("The group is no longer stored");
}

}  // namespace orvo

#include "moc_group_editor.cpp"
