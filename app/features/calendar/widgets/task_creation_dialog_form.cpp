// The task creation form's layout: the constructor and the builders of its
// header, schedule, repetition, details and footer sections.
#include "app/features/calendar/widgets/task_creation_dialog.h"

#include "app/features/calendar/services/task_schedule.h"
#include "app/features/calendar/widgets/task_creation_dialog_parts.h"
#include "app/features/calendar/widgets/task_panel_handle.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/bottom_sheet_place.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/typed_sections.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// Builds the form top to bottom as a fixed grip, header and footer around one scrolling column.
// The constructor settles language, start and end day first, because the section builders read
// them or translate through `t()`. The builders hand back a widget for the constructor to place
// and leave the controls needed later in members. User choices go straight from signal handlers
// into the fields a task is made from, so the priority, category and colour controls are not read
// back. Both ways out, Cancel and close, pass through `reject()`.
constexpr task_form::Choice kPriorities[] = {{"low", "Low", "منخفضة"}, {"medium", "Medium", "متوسطة"}, {"high", "High", "عالية"}};
// `value` is what the field stores and the other two are what the user reads, so a label can be
// reworded freely. `category_` starts as "work" and `priority_` as "medium"; each must match a
// `value` in its list or its box opens with nothing chosen.
constexpr task_form::Choice kCategories[] = {{"work", "Work", "عمل"},
                                  {"personal", "Personal", "شخصي"},
                                  {"urgent", "Urgent", "عاجل"},
                                  {"meeting", "Meeting", "اجتماع"}};
// The dots appear in this order. `color_` starts as 0xFF2196F3, the first entry; a starting colour
// absent from here would leave no dot checked.
constexpr QRgb kColours[] = {0xFF2196F3, 0xFF4CAF50, 0xFFFF9800, 0xFFD32F2F,
                             0xFF9C27B0, 0xFF009688, 0xFF9E9E9E, 0xFF3F51B5};

}  // namespace

// Order matters: `arabic_` before any `t()`, `start_` and `endDate_` before the sections, the
// footer before `create_` is used, and `refresh()` once the widgets exist.
TaskCreationDialog::TaskCreationDialog(AppDatabase& db, const QDateTime& initialDateTime,
                                       std::optional<qint64> calendarId, QWidget* parent)
    : QDialog(parent), db_(db), calendarId_(calendarId)
{
    // Any locale name other than exactly "en" gives the Arabic texts and the right-to-left layout
    // together.
    arabic_ = AppLocalizations::of(parent).localeName() != QLatin1String("en");
    setLayoutDirection(arabic_ ? Qt::RightToLeft : Qt::LeftToRight);
    setWindowTitle(t("Create New Task", "إنشاء مهمة جديدة"));
    const QDateTime now = QDateTime::currentDateTime();
    start_ = TaskSchedule::initialStart(initialDateTime, now);
    // The proposed last day of a series is 30 days ahead (30 x 86400 s), stretched to that day's
    // end: opened on 10 March at 14:00, it becomes 9 April 23:59:59.
    endDate_ = task_form::lastMomentOf(now.addSecs(2592000).date());
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Pulling the grip down slides the whole panel down with it.
    auto* handle = new TaskPanelHandle;
    // The offset becomes the root layout's top margin, pushing down everything below it. `root`
    // can be captured raw because the dialog owns both the layout and the grip.
    handle->onOffset = [root](qreal offset) { root->setContentsMargins(0, qRound(offset), 0, 0); };
    handle->onDismiss = [this] { reject(); };
    root->addWidget(handle);
    root->addWidget(buildHeader());
    auto* form = new QWidget;
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(16, 8, 16, 8);
    v->setSpacing(10);
    v->addWidget(task_form::caption(t("Task Title", "عنوان المهمة")));
    title_ = new QLineEdit;
    title_->setObjectName(QStringLiteral("title"));
    title_->setPlaceholderText(t("What needs to be done?", "ما الذي يجب إنجازه؟"));
    title_->addAction(MaterialIcons::icon(0xe745, task_form::kMuted), QLineEdit::LeadingPosition);
    v->addWidget(title_);
    titleError_ = new QLabel(t("Please enter a task title", "يرجى إدخال عنوان المهمة"));
    titleError_->setStyleSheet(QStringLiteral("color:%1;").arg(task_form::kFormError.name()));
    titleError_->setObjectName(QStringLiteral("titleError"));
    // Hidden explicitly, since a child label would otherwise appear along with the dialog.
    titleError_->hide();
    v->addWidget(titleError_);
    v->addWidget(task_form::caption(t("Description", "الوصف")));
    // One framed box: the text on top, the attachment bar with its clip under it.
    auto* descriptionBox = new QFrame;
    descriptionBox->setObjectName(QStringLiteral("descriptionBox"));
    // The theme's own field fill and border: fixed light greys made a white box on the dark dialog.
    const AppColors& colors = AppTheme::current().colors;
    // The selector names this one frame; a bare `QFrame` rule would also reach the labels and
    // scroll area inside, which are frames too.
    descriptionBox->setStyleSheet(QStringLiteral("QFrame#descriptionBox{border:1px solid %1;border-radius:12px;background:%2;}")
                                      .arg(colors.border.name(), colors.surfaceVariant.name()));
    auto* dv = new QVBoxLayout(descriptionBox);
    dv->setContentsMargins(8, 8, 8, 4);
    dv->setSpacing(4);
    description_ = new QPlainTextEdit;
    description_->setObjectName(QStringLiteral("description"));
    description_->setPlaceholderText(
        t("Add more details about this task...", "أضف المزيد من التفاصيل حول هذه المهمة..."));
    description_->setFixedHeight(80);
    dv->addWidget(description_);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    noAttachments_ = new QLabel(t("No attachments", "لا توجد مرفقات"));
    noAttachments_->setObjectName(QStringLiteral("noAttachments"));
    noAttachments_->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(colors.textSecondary.name()));
    bar->addWidget(noAttachments_, 1);
    chips_ = new QWidget;
    chips_->setObjectName(QStringLiteral("attachmentChips"));
    // The layout is not kept in a variable: `chips_` owns it and gives it back through `layout()`.
    // It has to be installed before `setWidget()` below, or the scroll area would not show what is
    // added to it.
    new QHBoxLayout(chips_);
    auto* chipScroll = new QScrollArea;
    chipScroll->setObjectName(QStringLiteral("attachmentScroll"));
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidget(chips_);
    chipScroll->setFixedHeight(44);
    bar->addWidget(chipScroll, 1);
    clip_ = new QToolButton;
    clip_->setObjectName(QStringLiteral("attach"));
    clip_->setAutoRaise(true);
    clip_->setToolTip(t("Attach files", "إرفاق ملفات"));
    connect(clip_, &QToolButton::clicked, this, &TaskCreationDialog::pickAttachments);
    bar->addWidget(clip_);
    dv->addLayout(bar);
    v->addWidget(descriptionBox);
    v->addWidget(buildSchedule());
    v->addWidget(buildRepeat());
    v->addWidget(buildDetails());
    v->addWidget(buildAssignees());
    // Spare height collects under the last section instead of spreading the sections apart.
    v->addStretch(1);
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(form);
    // Only this item stretches, so a short window shrinks the form and keeps the header and
    // buttons in view.
    root->addWidget(scroll_, 1);
    root->addWidget(buildFooter());
    // Enter in a field creates the task: Cancel, the first button, took it
    // and closed the form with everything typed in it. Set once the button
    // is the dialog's own, or the dialog makes Cancel its default when shown.
    create_->setDefault(true);
    rebuildAttachmentChips();
    refresh();
    // A panel at the bottom centre of the window it opens over, kept there as
    // that window or the form changes.
    BottomSheetPlace::keep(this, [this](int) { return contentHeight(); });
    // The title takes what is typed as the dialog opens.
    title_->setFocus(Qt::OtherFocusReason);
}

// The child widgets outlive this body: the `QWidget` base destructor deletes them after this
// class's members are destroyed. The casts give the list one element type, as the two boxes are of
// different classes.
TaskCreationDialog::~TaskCreationDialog()
{
    // A box losing the keys as the dialog goes finishes its editing: by then
    // this part of the dialog is gone, and no start is to be set.
    for (QObject* box : {static_cast<QObject*>(startDate_), static_cast<QObject*>(startTime_)})
        if (box) box->disconnect(this);
}

// Texts are chosen when a widget is built, so a later language change does not reach an open
// dialog. Both arguments must be UTF-8.
QString TaskCreationDialog::t(const char* en, const char* ar) const
{
    return arabic_ ? QString::fromUtf8(ar) : QString::fromUtf8(en);
}

QWidget* TaskCreationDialog::buildHeader()
{
    auto* header = new QWidget;
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(16, 0, 8, 4);
    auto* icon = new QLabel;
    icon->setPixmap(MaterialIcons::pixmap(0xe85d, QColor(0xFF2196F3), 28));
    h->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new QLabel(t("Create New Task", "إنشاء مهمة جديدة"));
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    texts->addWidget(title);
    // The start's day as a small chip under the title.
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("dateChipFrame"));
    // The theme's primary on a light tint of it: fixed light blues made a white chip on the dark panel.
    const QColor primary = AppTheme::current().scheme.primary;
    QColor tint = primary;
    tint.setAlphaF(0.15);
    // `HexArgb` keeps the transparency, which plain `name()` drops: #2196F3 at 0.15 is written
    // #262196f3, while #2196f3 would paint a solid chip.
    chip->setStyleSheet(QStringLiteral("QFrame#dateChipFrame{background:%1;border-radius:10px;}")
                            .arg(tint.name(QColor::HexArgb)));
    auto* ch = new QHBoxLayout(chip);
    ch->setContentsMargins(8, 2, 8, 2);
    ch->setSpacing(4);
    auto* calendarIcon = new QLabel;
    calendarIcon->setPixmap(MaterialIcons::pixmap(0xe935, primary, 14));
    ch->addWidget(calendarIcon);
    // Created without text, unlike the title above it, because the day it shows follows `start_`.
    dateChip_ = new QLabel;
    dateChip_->setObjectName(QStringLiteral("dateChip"));
    dateChip_->setStyleSheet(QStringLiteral("color:%1;font-size:12px;font-weight:500;").arg(primary.name()));
    ch->addWidget(dateChip_);
    // The alignment keeps the chip as wide as its content and mirrors with the layout: left in
    // English, right in Arabic.
    texts->addWidget(chip, 0, Qt::AlignLeading);
    h->addLayout(texts, 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("closeButton"));
    close->setToolTip(t("Close", "إغلاق"));
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, QColor(0xFF757575)));
    close->setAutoRaise(true);
    // `reject()` is virtual, so this reaches the dialog's override, which holds closing off during
    // a store.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    h->addWidget(close);
    return header;
}

QWidget* TaskCreationDialog::buildDetails()
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    QBoxLayout* lists = widthFollowingRow(lists_, "priorityCategory", QBoxLayout::LeftToRight);
    // Pass only members as `field`: the connection made here keeps referring to it long after the
    // lambda has returned.
    const auto list = [this](const QString& label, const auto& choices, QString& field) {
        auto* col = new QVBoxLayout;
        col->addWidget(task_form::caption(label));
        auto* combo = new QComboBox;
        combo->setObjectName(&field == &priority_ ? QStringLiteral("priority") : QStringLiteral("category"));
        for (const task_form::Choice& c : choices) combo->addItem(t(c.en, c.ar), QString::fromLatin1(c.value));
        // Looks the default up by stored value, not label: "medium" selects index 1 in either
        // language. A value not in the list gives -1, an empty box.
        combo->setCurrentIndex(combo->findData(field));
        // `activated` fires only for a user's choice. Selecting an index from code leaves the
        // field as it was.
        connect(combo, &QComboBox::activated, this, [combo, &field](int i) { field = combo->itemData(i).toString(); });
        col->addWidget(combo);
        return col;
    };
    lists->addLayout(list(t("Priority", "الأولوية"), kPriorities, priority_));
    lists->addLayout(list(t("Category", "الفئة"), kCategories, category_));
    v->addWidget(lists_);
    v->addWidget(task_form::caption(t("Color", "اللون")));
    auto* colours = new QHBoxLayout;
    // A button group is exclusive by default, so checking one dot unchecks the previous one.
    auto* group = new QButtonGroup(box);
    for (QRgb c : kColours) {
        auto* dot = new QToolButton;
        dot->setObjectName(QStringLiteral("colour"));
        // The dot is not in the row yet, hence the + 1: the first is "Color 1", the last "Color
        // 8".
        dot->setAccessibleName(t("Color", "اللون") + QLatin1Char(' ') + QString::number(colours->count() + 1));
        dot->setCheckable(true);
        dot->setChecked(c == color_);
        dot->setFixedSize(30, 30);
        // The chosen circle carries a white check mark inside its ring.
        QIcon check;
        // Without a pixmap for the unchecked state, `QIcon` would fall back to the checked one and
        // put a mark on every dot.
        QPixmap blank(18, 18);
        blank.fill(Qt::transparent);
        check.addPixmap(blank, QIcon::Normal, QIcon::Off);
        check.addPixmap(MaterialIcons::pixmap(0xe5ca, Qt::white, 18), QIcon::Normal, QIcon::On);
        dot->setIcon(check);
        dot->setIconSize(QSize(18, 18));
        // A radius of 15 is half the fixed 30 px side, which makes the square button a circle.
        dot->setStyleSheet(QStringLiteral("QToolButton{background:%1;border-radius:15px;border:2px solid transparent;}"
                                          "QToolButton:checked{border:3px solid #212121;}")
                               .arg(QColor::fromRgba(c).name()));
        group->addButton(dot);
        connect(dot, &QToolButton::clicked, this, [this, c] { color_ = c; });
        colours->addWidget(dot);
    }
    colours->addStretch(1);
    auto* colourRow = new QWidget;
    // The row was filled before it had a widget; this makes the dots children of `colourRow`,
    // ready for the scroll area to take over.
    colourRow->setLayout(colours);
    colours->setContentsMargins(0, 0, 0, 0);
    auto* colourScroll = new QScrollArea;
    colourScroll->setObjectName(QStringLiteral("colours"));
    colourScroll->setWidgetResizable(true);
    colourScroll->setFrameShape(QFrame::NoFrame);
    // Only the vertical bar is off: in a narrow dialog the dots scroll sideways.
    colourScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    colourScroll->setWidget(colourRow);
    colourScroll->setFixedHeight(48);
    v->addWidget(colourScroll);
    return box;
}

QWidget* TaskCreationDialog::buildFooter()
{
    QBoxLayout* h = widthFollowingRow(footer_, "footer", QBoxLayout::LeftToRight);
    h->setContentsMargins(16, 8, 16, 12);
    auto* cancel = new QPushButton(t("Cancel", "إلغاء"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // The way back is outlined; only Create Task is filled.
    cancel->setProperty("variant", QStringLiteral("outlined"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    create_ = new QPushButton(MaterialIcons::icon(0xe85d, Qt::white), t("Create Task", "إنشاء المهمة"));
    create_->setObjectName(QStringLiteral("create"));
    create_->setStyleSheet(QStringLiteral("QPushButton{background:#1976D2;color:white;border-radius:8px;padding:8px;}"
                                          "QPushButton:disabled{background:#90CAF9;}"));
    // The result is dropped because the form itself shows a refusal or accepts the dialog.
    connect(create_, &QPushButton::clicked, this, [this] { (void)createTask(); });
    h->addWidget(cancel, 1);
    h->addWidget(create_, 2);
    // One height for the two: Create Task's own padding made it 16 px lower than Cancel.
    cancel->ensurePolished();
    // Both styles must be in force before measuring. With hints of 34 and 50, both buttons get a
    // minimum of 50.
    create_->ensurePolished();
    const int height = std::max(cancel->sizeHint().height(), create_->sizeHint().height());
    cancel->setMinimumHeight(height);
    create_->setMinimumHeight(height);
    return footer_;
}

}  // namespace orvo
