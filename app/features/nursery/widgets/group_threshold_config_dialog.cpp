/*
 * Asks how many members of a group must attend for the group to count as present, and hands the
 * answer back as a ThresholdChoice. The radio buttons, the slider and the count field each write
 * one member (type_, percentage_, minimumCount_) and then call refresh, which redraws what depends
 * on them. choice reads those members, not the widgets, except for the recurring box. ask runs the
 * whole exchange: it shows the dialog, waits, and gives nothing unless save accepted it.
 */
#include "app/features/nursery/widgets/group_threshold_config_dialog.h"
#include "app/features/nursery/widgets/dialog_parts.h"
#include "app/features/nursery/widgets/school_icons.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/app_theme.h"
#include "app/utils/search_text.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QVBoxLayout>

namespace orvo {

namespace {

// One radio button: the value that is stored and compared, then the wording in both languages.
struct TypeChoice {
    const char* value;
    const char* title;
    const char* subtitle;
    const char* arabicTitle;
    const char* arabicSubtitle;
};

// The first string of each row is the key that hasPercentage, hasCount, previewText and the radio
// object names work with, so a changed key must change there too. The array order is the order on
// screen.
constexpr TypeChoice kTypes[] = {
    {"none", "No Threshold", "Track individual attendance only", "بدون حد أدنى", "تتبع الحضور الفردي فقط"},
    {"percentage", "Percentage Threshold", "Require a percentage of members to attend", "حد النسبة المئوية",
     "اشتراط حضور نسبة من الأعضاء"},
    {"minimum_count", "Minimum Count Threshold", "Require a minimum number of members to attend", "حد العدد الأدنى",
     "اشتراط حضور عدد أدنى من الأعضاء"},
    {"both", "Both (Percentage AND Count)", "Require both conditions to be met", "كلاهما (النسبة والعدد)",
     "اشتراط تحقق الشرطين معاً"},
};

// The English text on an English program, the Arabic one otherwise.
QString thresholdWords(const char* english, const char* arabic)
{
    return QString::fromUtf8(AppLocalizations::of().localeName() == QLatin1String("en") ? english : arabic);
}

// "both" answers yes here and in hasCount, so showing, checking and handing out each part needs no
// separate case for it.
bool hasPercentage(const QString& type) { return type == QLatin1String("percentage") || type == QLatin1String("both"); }
bool hasCount(const QString& type) { return type == QLatin1String("minimum_count") || type == QLatin1String("both"); }


}  // namespace

// The column layout must exist before buildTypes, which appends to it through layout(); the order
// of these calls is therefore the order on screen.
GroupThresholdConfigDialog::GroupThresholdConfigDialog(const QString& groupName, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(thresholdWords("Group Attendance Threshold", "حد حضور المجموعة"));
    setFixedWidth(500);
    const AppColors& colors = appColors();
    auto* column = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* icon = glyphLabel(this, school_icon::settings, colors.info, 24);
    icon->setObjectName(QStringLiteral("titleIcon"));
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(thresholdWords("Group Attendance Threshold", "حد حضور المجموعة"), this);
    TextLook::apply(title, 18, QFont::Bold, colors.textStrong);
    auto* name = new QLabel(groupName, this);
    name->setObjectName(QStringLiteral("groupName"));
    name->setTextFormat(Qt::PlainText);  // the group's typed name
    TextLook::apply(name, 12, QFont::Normal, colors.textSecondary);
    titles->addWidget(title);
    titles->addWidget(name);
    header->addWidget(icon, 0, Qt::AlignTop);
    header->addLayout(titles, 1);
    header->addWidget(closeCross(this, this, colors.textSecondary, QStringLiteral("closeButton")), 0, Qt::AlignTop);
    column->addLayout(header);

    buildTypes(this);

    recurring_ = new QCheckBox(thresholdWords("Apply to recurring event instances", "تطبيق على جميع مرات تكرار الفعالية"), this);
    recurring_->setObjectName(QStringLiteral("applyToRecurring"));
    auto* recurringHint = new QLabel(thresholdWords("Use same threshold for all recurring sessions", "استخدام الحد نفسه لجميع الجلسات المتكررة"), this);
    TextLook::apply(recurringHint, 11, QFont::Normal, colors.textSecondary);
    column->addWidget(recurring_);
    column->addWidget(recurringHint);

    auto* cancel = new QPushButton(thresholdWords("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* saveButton = new QPushButton(thresholdWords("Save Threshold", "حفظ الحد"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    // Through save, so the limits are checked before the dialog is accepted.
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    column->addLayout(cancelConfirmRow(this, cancel, saveButton));
    // Comes last because it touches widgets from every part above; it also hides the boxes that
    // the starting type does not use.
    refresh();
}

void GroupThresholdConfigDialog::buildTypes(QWidget* body)
{
    const AppColors& colors = appColors();
    // The cast is unchecked: it relies on the constructor having installed a QVBoxLayout on this
    // dialog.
    auto* column = static_cast<QVBoxLayout*>(layout());
    auto* heading = new QLabel(thresholdWords("Threshold Type", "نوع الحد"), body);
    TextLook::apply(heading, 13, QFont::DemiBold, colors.textStrong);
    column->addWidget(heading);
    // Makes the radio buttons exclusive and lets setThresholdType go through them.
    types_ = new QButtonGroup(this);
    for (const TypeChoice& t : kTypes) {
        auto* radio = new QRadioButton(thresholdWords(t.title, t.arabicTitle), body);
        radio->setObjectName(QStringLiteral("type_") + QLatin1String(t.value));
        // Checked before the signal is connected. Otherwise the starting choice would call refresh
        // while the slider, count and preview widgets do not exist yet.
        radio->setChecked(type_ == QLatin1String(t.value));
        auto* subtitle = new QLabel(thresholdWords(t.subtitle, t.arabicSubtitle), body);
        subtitle->setContentsMargins(24, 0, 0, 4);
        TextLook::apply(subtitle, 11, QFont::Normal, colors.textSecondary);
        types_->addButton(radio);
        const QString value = QLatin1String(t.value);
        // A change of choice fires toggled twice, once for the button going off and once for the
        // one going on; only the latter carries the new type.
        connect(radio, &QRadioButton::toggled, this, [this, value](bool on) {
            if (on) setThresholdType(value);
        });
        column->addWidget(radio);
        column->addWidget(subtitle);
    }

    percentageBox_ = new QWidget(body);
    auto* percentage = titledColumn(percentageBox_, thresholdWords("Percentage Required", "النسبة المطلوبة"));
    auto* row = new QHBoxLayout;
    slider_ = new QSlider(Qt::Horizontal, percentageBox_);
    slider_->setObjectName(QStringLiteral("percentageSlider"));
    // Twenty steps of five.
    slider_->setRange(0, 20);
    // The slider counts steps, not percent: 50 % is step 10. It is set before connecting, as
    // refresh needs the preview built further down.
    slider_->setValue(static_cast<int>(percentage_ / 5));
    percentLabel_ = new QLabel(percentageBox_);
    TextLook::apply(percentLabel_, 20, QFont::Bold, colors.info);
    // The way back from step to percent: step 15 gives 15 * 5.0 = 75. The slider can therefore
    // yield only multiples of five from 0 to 100.
    connect(slider_, &QSlider::valueChanged, this, [this](int step) {
        percentage_ = step * 5.0;
        refresh();
    });
    row->addWidget(slider_, 1);
    row->addWidget(percentLabel_);
    percentage->addLayout(row);
    column->addWidget(percentageBox_);

    countBox_ = new QWidget(body);
    auto* count = titledColumn(countBox_, thresholdWords("Minimum Members Required", "الحد الأدنى من الأعضاء"));
    auto* countRow = new QHBoxLayout;
    // This text is set before the handler is connected and so never reaches minimumCount_; it has
    // to agree with that member's starting value.
    count_ = new QLineEdit(QStringLiteral("5"), countBox_);
    count_->setObjectName(QStringLiteral("countField"));
    count_->setPlaceholderText(thresholdWords("Enter minimum count", "أدخل العدد الأدنى"));
    count_->setInputMethodHints(Qt::ImhDigitsOnly);
    count_->addAction(MaterialIcons::icon(school_icon::people, colors.textSecondary, 18), QLineEdit::LeadingPosition);
    // Accepts Latin, Arabic-Indic and Persian digits, nine at most, so the largest count is
    // 999,999,999 and the conversion cannot overflow. An empty field is allowed while typing.
    count_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9\u0660-\u0669\u06F0-\u06F9]{0,9}")), count_));
    connect(count_, &QLineEdit::textChanged, this, [this](const QString& text) {
        bool ok = false;
        // The digits are made Latin first because toLongLong does not read the Arabic forms.
        // Deleting "12" one digit at a time passes through "1", so the count kept for the empty
        // field is 1, not 12.
        const qint64 n = latinNumberText(text).toLongLong(&ok);
        // An empty field or 0 keeps the last count.
        if (ok && n > 0) minimumCount_ = n;
        refresh();
    });
    countRow->addWidget(count_, 1);
    countRow->addWidget(new QLabel(thresholdWords("members", "أعضاء"), countBox_));
    count->addLayout(countRow);
    column->addWidget(countBox_);

    previewBox_ = new QWidget(body);
    previewBox_->setObjectName(QStringLiteral("previewBox"));
    // The selector names the box, so the icon and label inside do not get a border of their own.
    previewBox_->setStyleSheet(QStringLiteral("#previewBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                   .arg(colors.infoBackground.name(QColor::HexArgb), colors.infoBorder.name(QColor::HexArgb)));
    auto* previewRow = new QHBoxLayout(previewBox_);
    auto* previewIcon = glyphLabel(previewBox_, MaterialIcons::info, colors.info, 18);
    preview_ = new QLabel(previewBox_);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setWordWrap(true);
    previewRow->addWidget(previewIcon);
    previewRow->addWidget(preview_, 1);
    column->addWidget(previewBox_);
}

// Serves both a click and a call from code. For a call, checking the matching button fires
// toggled, which enters this method again with the same type; that button is now checked, so the
// inner call only refreshes and the recursion ends there.
void GroupThresholdConfigDialog::setThresholdType(const QString& type)
{
    // Set before the buttons are touched, so the inner call and its refresh already see the new
    // type.
    type_ = type;
    for (QAbstractButton* b : types_->buttons())
        if (b->objectName() == QStringLiteral("type_") + type && !b->isChecked()) b->setChecked(true);
    refresh();
}

// Brings every dependent widget in line with the three members. It changes none of those members,
// so the handlers can call it freely.
void GroupThresholdConfigDialog::refresh()
{
    percentageBox_->setVisible(hasPercentage(type_));
    countBox_->setVisible(hasCount(type_));
    previewBox_->setVisible(type_ != QLatin1String("none"));
    // Shown without decimals, in the same form as in previewText.
    percentLabel_->setText(QString::number(percentage_, 'f', 0) + QLatin1Char('%'));
    slider_->setToolTip(percentLabel_->text());
    preview_->setText(previewText());
    // Takes the height again after boxes appear or go; the width is fixed.
    adjustSize();
}

// Puts the current rule into one sentence. With "both", 75 and 10 the English text reads "Group is
// marked present if 75% AND 10 members attend".
QString GroupThresholdConfigDialog::previewText() const
{
    const bool english = AppLocalizations::of().localeName() == QLatin1String("en");
    // Figures read left to right among Arabic words.
    const QString p = figureInLine(QString::number(percentage_, 'f', 0) + QLatin1Char('%'), !english);
    const QString c = figureInLine(QString::number(minimumCount_), !english);
    if (type_ == QLatin1String("percentage"))
        return thresholdWords("Group is marked present if %1 or more members attend", "تُعتبر المجموعة حاضرة إذا حضر %1 أو أكثر من الأعضاء").arg(p);
    if (type_ == QLatin1String("minimum_count"))
        return thresholdWords("Group is marked present if %1 or more members attend", "تُعتبر المجموعة حاضرة إذا حضر %1 عضواً أو أكثر").arg(c);
    // Both figures go in with a single arg call, so the percent sign inside the first is not
    // searched for a place marker.
    if (type_ == QLatin1String("both"))
        return thresholdWords("Group is marked present if %1 AND %2 members attend", "تُعتبر المجموعة حاضرة إذا حضر %1 و%2 من الأعضاء").arg(p, c);
    // "none" has no sentence; refresh hides the box in that case.
    return {};
}

// Hands out only the figures the type uses. After 75 % was set and the type changed to
// "minimum_count", percentage_ still holds 75 for a change back, but the answer leaves
// percentageThreshold untouched.
ThresholdChoice GroupThresholdConfigDialog::choice() const
{
    ThresholdChoice c;
    c.thresholdType = type_;
    if (hasPercentage(type_)) c.percentageThreshold = percentage_;
    if (hasCount(type_)) c.minimumCountThreshold = minimumCount_;
    c.applyToRecurring = recurring_->isChecked();
    return c;
}

// Checks only the figures that the chosen type uses, so a hidden one cannot block saving. Both
// ends of the percentage range pass. A failed check shows its message and leaves the dialog open.
void GroupThresholdConfigDialog::save()
{
    if (hasPercentage(type_) && (percentage_ < 0 || percentage_ > 100)) {
        EnhancedSnackBar::showError(this, thresholdWords("Percentage must be between 0 and 100", "يجب أن تكون النسبة بين 0 و100"));
        return;
    }
    if (hasCount(type_) && minimumCount_ < 1) {
        EnhancedSnackBar::showError(this, thresholdWords("Minimum count must be at least 1", "يجب ألا يقل العدد الأدنى عن 1"));
        return;
    }
    accept();
}

// Blocks until the dialog closes. No value means it was dismissed, which differs from a saved
// choice of type "none"; callers should keep the two apart.
std::optional<ThresholdChoice> GroupThresholdConfigDialog::ask(const QString& groupName, QWidget* parent)
{
    GroupThresholdConfigDialog dialog(groupName, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The choice is a value, taken while the dialog and its recurring box still exist.
    return dialog.choice();
}

}  // namespace orvo
