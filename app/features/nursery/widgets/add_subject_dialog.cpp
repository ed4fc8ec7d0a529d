/*
 * Lets the user tick contacts, groups, students and subscriptions and add them to an event with a
 * starting date. The controller holds the state: search text, ticks, date and the add itself; the
 * widgets are redrawn from it. A tick travels from the list item, through a kind and id stored on
 * it, to the controller and then to the footer. Search text rebuilds the lists, while date changes
 * refresh just the footer. The date, reason and threshold questions go through replaceable
 * prompts, and code that resumes after one first checks that the dialog still exists.
 */
#include "app/features/nursery/widgets/add_subject_dialog.h"
#include "app/features/nursery/widgets/dialog_parts.h"
#include "app/features/nursery/widgets/school_icons.h"

#include "app/data/app_database.h"
#include "app/features/nursery/services/feature_detector.h"
#include "app/features/nursery/widgets/group_threshold_config_dialog.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/calendar_locale.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/day_picker_dialog.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QApplication>
#include <QStyledItemDelegate>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// The title bar and frame the window manager adds above and around the dialog.
constexpr int kWindowFrameRoom = 40;

}  // namespace

namespace {

// Title and second line share the item's text, split by "\n", which TwoLineRow draws in two
// styles. The item joins the list at once, so the setters below already emit itemChanged; callers
// keep filling_ set meanwhile.
QListWidgetItem* checkItem(QListWidget* list, const QIcon& avatar, const QString& title, const QString& subtitle,
                           bool checked, const QVariant& key)
{
    auto* item = new QListWidgetItem(avatar, subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle, list);
    // Left out on purpose of the flags is ItemIsSelectable: a row is chosen by its check box, not
    // by a highlight.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // The key is a map with "kind" and "id"; the list's itemChanged handler reads it to find which
    // toggle to call.
    item->setData(Qt::UserRole, key);
    return item;
}

// Side of the round avatar in logical pixels. The lists' icon size, the drawn picture and the
// least row height build on it, so they change together.
constexpr int kRowAvatar = 32;

// A row's title over its second line: the title semi-bold, the line smaller
// and in the secondary colour (one text in one style read as two titles).
class TwoLineRow : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the row in two steps: the style paints the background, check box and icon, then the
    // two text lines are painted by hand over the text area. A row without a second line, such as
    // a heading, takes the standard path.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        // Fills opt from the item. Qt turns "\n" into a line separator character here, so a search
        // for "\n" in opt.text would find nothing.
        initStyleOption(&opt, index);
        // The item's "\n", as the option hands it over.
        const int split = opt.text.indexOf(QChar::LineSeparator);
        if (split < 0) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const QString title = opt.text.left(split);
        const QString line = opt.text.mid(split + 1);
        // The text is taken out before the style draws, or it would appear a second time beneath
        // the two lines.
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w).adjusted(2, 0, -2, 0);
        // AlignAbsolute keeps Qt from mirroring left and right by itself; the side is already
        // chosen from the row's direction, and a second swap would undo it.
        const Qt::Alignment lead = Qt::AlignAbsolute | Qt::AlignVCenter |
                                   (opt.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        const QFontMetrics big(titleFont(opt.font)), little(lineFont(opt.font));
        // Centres the two lines as one block. In a 40-pixel row starting at 0 the centre is 19;
        // with heights 18 and 15 the top is 19 - 16 = 3, so the title starts at 3 and the second
        // line at 21.
        const int top = area.center().y() - (big.height() + little.height()) / 2;
        // The view uses one painter for its rows, so font and pen are put back afterwards.
        p->save();
        p->setFont(titleFont(opt.font));
        p->setPen(appColors().textStrong);
        p->drawText(QRect(area.left(), top, area.width(), big.height()), lead, big.elidedText(title, Qt::ElideRight, area.width()));
        p->setFont(lineFont(opt.font));
        p->setPen(appColors().textSecondary);
        p->drawText(QRect(area.left(), top + big.height(), area.width(), little.height()), lead,
                    little.elidedText(line, Qt::ElideRight, area.width()));
        p->restore();
    }
    // Makes room for the taller of avatar and text block, with 8 pixels to spare. Text heights of
    // 18 and 15 need 41, the avatar needs 40, so the row gets at least 41.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The model's raw text still holds "\n" here; the line separator exists just in the style
        // option that paint reads.
        if (index.data().toString().contains(QLatin1Char('\n')))
            size.setHeight(std::max({size.height(), kRowAvatar + 8,
                                     QFontMetrics(titleFont(option.font)).height() + QFontMetrics(lineFont(option.font)).height() + 8}));
        return size;
    }
    // Used by both paint and sizeHint, so the measured height fits the drawn text.
    static QFont titleFont(QFont f)
    {
        f.setWeight(QFont::DemiBold);
        return f;
    }
    // A font set in points reports a pixel size of -1, hence the two branches. 13 pixels give 11,
    // 10 pixels would give 8 and are held at 9; 10 points give 8.5.
    static QFont lineFont(QFont f)
    {
        if (f.pixelSize() > 0) f.setPixelSize(std::max(9, f.pixelSize() * 85 / 100));
        else f.setPointSizeF(f.pointSizeF() * 0.85);
        return f;
    }
};

// A round avatar: a symbol or a letter on a pale circle, or a picture.
QIcon rowAvatar(const QImage& picture, char16_t symbol, const QString& letter)
{
    // Drawn at twice the logical size, 64 by 64 device pixels for 32, so the avatar stays sharp on
    // a high-density screen.
    const qreal dpr = 2;
    QPixmap pixmap(QSize(kRowAvatar, kRowAvatar) * dpr);
    // With the ratio set before the painter starts, the coordinates below are logical ones, from 0
    // to 32.
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents; the corners outside the circle must be cleared to show
    // the row behind them.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, kRowAvatar, kRowAvatar);
    QPainterPath clip;
    clip.addEllipse(circle);
    // A picture wins over a letter, and a letter over the symbol. The clip path gives the picture
    // its round edge.
    if (!picture.isNull()) {
        p.setClipPath(clip);
        p.drawImage(circle, picture.scaled(QSize(kRowAvatar, kRowAvatar) * dpr, Qt::KeepAspectRatioByExpanding,
                                           Qt::SmoothTransformation));
        return QIcon(pixmap);
    }
    const AppColors& colors = appColors();
    // A wash of the primary over the list's own fill: the list's fill alone
    // left the circle invisible on the dark theme, the letter floating.
    QColor wash = AppTheme::current().scheme.primary;
    wash.setAlphaF(0.18f);
    p.fillPath(clip, toneOver(wash, colors.surfaceContainer));
    if (!letter.isEmpty()) {
        QFont f = p.font();
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(colors.textStrong);
        p.drawText(circle, Qt::AlignCenter, letter);
    } else {
        // The symbol is centred by its margin: (32 - 18) / 2 = 7 pixels on each side.
        const int size = 18;
        p.drawPixmap(QPointF((kRowAvatar - size) / 2.0, (kRowAvatar - size) / 2.0),
                     MaterialIcons::icon(symbol, colors.textSecondary, size).pixmap(size, size));
    }
    return QIcon(pixmap);
}

// No bytes, empty bytes and bytes that Qt cannot decode give a null image, which rowAvatar takes
// as "no picture" and draws the symbol or letter instead.
QImage rowPicture(const std::optional<QByteArray>& bytes)
{
    QImage picture;
    if (bytes && !bytes->isEmpty()) picture.loadFromData(*bytes);
    return picture;
}

// A heading is an ordinary item without the checkable flag, so it shows no check box and the
// itemChanged handler passes over it.
void heading(QListWidget* list, const QString& text)
{
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsEnabled);
    QFont f = item->font();
    f.setBold(true);
    item->setFont(f);
}

// Asks for the reason in a modal dialog of its own. Gives the trimmed text, which is never empty,
// or none when the user cancels.
std::optional<QString> defaultReason(QWidget* parent, bool english)
{
    // The texts are UTF-8 literals; fromUtf8 is needed for the Arabic ones, which Latin-1 would
    // garble.
    const auto pick = [english](const char* e, const char* a) { return english ? QString::fromUtf8(e) : QString::fromUtf8(a); };
    QDialog dialog(parent);
    dialog.setWindowTitle(pick("Backdating Reason", "سبب التأريخ المسبق"));
    auto* column = new QVBoxLayout(&dialog);
    auto* titleRow = new QHBoxLayout;
    auto* titleIcon = new QLabel(&dialog);
    titleIcon->setObjectName(QStringLiteral("backdatingTitleIcon"));
    titleIcon->setPixmap(MaterialIcons::icon(school_icon::history, appColors().warningDark, 22).pixmap(22, 22));
    titleRow->addWidget(titleIcon);
    auto* title = new QLabel(pick("Backdating Reason", "سبب التأريخ المسبق"), &dialog);
    title->setObjectName(QStringLiteral("backdatingTitle"));
    TextLook::apply(title, 16, QFont::Bold, appColors().textStrong);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    auto* text = new QLabel(pick("You have selected a date before the auto-calculated starting date. Please "
                                 "provide a reason for backdating.",
                                 "اخترت تاريخاً يسبق تاريخ البدء المحسوب تلقائياً. يرجى ذكر سبب التأريخ المسبق."),
                            &dialog);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* field = new QPlainTextEdit(&dialog);
    field->setPlaceholderText(pick("Enter reason for backdating...", "أدخل سبب التأريخ المسبق..."));
    // Room for three lines of text, plus 12 pixels for the frame and margins.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 12);
    column->addWidget(field);
    auto* error = new QLabel(&dialog);
    TextLook::apply(error, 11, QFont::Normal, appColors().error);
    error->hide();
    column->addWidget(error);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(english ? QStringLiteral("Cancel") : QStringLiteral("إلغاء"), QDialogButtonBox::RejectRole);
    buttons->addButton(english ? QStringLiteral("Confirm") : QStringLiteral("تأكيد"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Confirm does not close the dialog by itself: text of nothing but spaces shows the error and
    // leaves it open. The captures by reference hold because the dialog runs and ends within this
    // function.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (field->toPlainText().trimmed().isEmpty()) {
            error->setText(pick("Reason is required", "السبب مطلوب"));
            error->show();
            return;
        }
        dialog.accept();
    });
    column->addWidget(buttons);
    field->setFocus();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Trimmed the same way as in the check above, so what passed there is what is returned.
    return field->toPlainText().trimmed();
}

}  // namespace

// Sets up the prompts first, then the widgets from top to bottom, and last the data. The loading
// comes at the end since refreshLists and refreshFooter write to widgets made before it.
AddSubjectDialog::AddSubjectDialog(AppDatabase& db, qint64 eventId, std::vector<AttendanceSubject> existingSubjects,
                                   AddSubjectController::Options options, Prompts prompts, QWidget* parent)
    : QDialog(parent), db_(db), controller_(db, eventId, std::move(existingSubjects), options), prompts_(std::move(prompts))
{
    // A prompt the caller supplied is kept; an empty one gets the real dialog. The lambdas hold
    // this, and live in prompts_, a member of the same object.
    if (!prompts_.pickDate)
        prompts_.pickDate = [this](QDate initial) {
            return DayPickerDialog::ask(this, {.current = initial,
                                               .earliest = QDate(2020, 1, 1),
                                               .latest = QDate(2100, 1, 1),
                                               .locale = calendarLocale(controller_.options().english)});
        };
    if (!prompts_.askReason) prompts_.askReason = [this] { return defaultReason(this, controller_.options().english); };
    if (!prompts_.askThreshold)
        prompts_.askThreshold = [this](const QString& name) { return GroupThresholdConfigDialog::ask(name, this); };
    const bool en = options.english;
    const auto pick = [en](const char* e, const char* a) { return en ? QString::fromUtf8(e) : QString::fromUtf8(a); };
    setWindowTitle(pick("Add Subjects to Event", "إضافة مشتركين للفعالية"));
    // 600 by 700, within the screen: on a 600-pixel-high one the footer with
    // its Add button stayed below the screen's edge. The lists give way.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without a screen to ask, 1280 by 720 is assumed, which gives a dialog of 600 by 680.
    setFixedSize(sizeWithin(screen ? screen->availableGeometry().size() : QSize(1280, 720)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("dialogHeader"));
    // The name selector limits the background to the header; a bare rule would pass down to the
    // labels and the button inside it.
    header->setStyleSheet(QStringLiteral("#dialogHeader { background: %1; border-top-left-radius: 12px; border-top-right-radius: 12px; }")
                              .arg(palette().color(QPalette::Highlight).name()));
    auto* headRow = new QHBoxLayout(header);
    auto* symbol = new QLabel(header);
    symbol->setObjectName(QStringLiteral("headerIcon"));
    symbol->setPixmap(MaterialIcons::icon(school_icon::personAdd, Qt::white, 22).pixmap(22, 22));
    headRow->addWidget(symbol);
    auto* title = new QLabel(pick("Add Subjects to Event", "إضافة مشتركين للفعالية"), header);
    TextLook::apply(title, 16, QFont::Bold, Qt::white);
    headRow->addWidget(title, 1);
    headRow->addWidget(closeCross(this, header, Qt::white, QStringLiteral("closeButton")));
    column->addWidget(header);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setPlaceholderText(pick("Search", "بحث"));
    search_->setClearButtonEnabled(true);
    search_->addAction(MaterialIcons::icon(school_icon::search, appColors().textSecondary, 18), QLineEdit::LeadingPosition);
    // The controller gets the text before the lists are rebuilt, as refreshLists asks it for the
    // filtered rows.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        controller_.setSearchQuery(text);
        refreshLists();
    });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 0);
    searchRow->addWidget(search_);
    column->addLayout(searchRow);

    tabs_ = new QTabWidget(this);
    contacts_ = newList("contactsList");
    // Each tab carries the icon of what it lists.
    const auto tabIcon = [](char16_t glyph) { return MaterialIcons::icon(glyph, appColors().textSecondary, 18); };
    tabs_->addTab(contacts_, tabIcon(MaterialIcons::person), pick("Contacts", "جهات الاتصال"));
    groups_ = newList("groupsList");
    tabs_->addTab(groups_, tabIcon(school_icon::group), pick("Groups", "المجموعات"));
    // Without the nursery feature students_ stays null, and refreshLists tests for that. The
    // subscriptions tab below works the same way with the recurring option.
    if (options.nursery) {
        students_ = newList("studentsList");
        tabs_->addTab(students_, tabIcon(school_icon::school), pick("Students", "الطلاب"));
    }
    if (options.recurring) {
        subscriptions_ = newList("subscriptionsList");
        tabs_->addTab(subscriptions_, tabIcon(school_icon::subscriptions), pick("Subscriptions", "الاشتراكات"));
    }
    column->addWidget(tabs_, 1);
    // Creates the date labels, the count and the Add button, so it must run before the first
    // refreshFooter.
    column->addWidget(buildFooter());
    // The search takes what is typed as the dialog opens.
    search_->setFocus(Qt::OtherFocusReason);

    // A load error is shown but does not close the dialog; the lists are then filled with whatever
    // the controller holds.
    if (const auto error = controller_.load()) EnhancedSnackBar::showError(this, *error);
    controller_.calculateDefaultStartingDate();
    refreshLists();
    refreshFooter();
}

// Makes one tab's list. The object name matters, as list() finds it by that name, and the item
// layout comes from TwoLineRow, which the list owns.
QListWidget* AddSubjectDialog::newList(const char* name)
{
    auto* list = new QListWidget(this);
    list->setObjectName(QLatin1String(name));
    list->setIconSize(QSize(kRowAvatar, kRowAvatar));
    list->setItemDelegate(new TwoLineRow(list));
    connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem* item) {
        // itemChanged fires for changes of text, font or icon too. Rebuilding is shut out by
        // filling_, and headings and empty lines by the missing checkable flag.
        if (filling_ || !(item->flags() & Qt::ItemIsUserCheckable)) return;
        const QVariant key = item->data(Qt::UserRole);
        const QString kind = key.toMap().value(QStringLiteral("kind")).toString();
        const QVariant id = key.toMap().value(QStringLiteral("id"));
        // The toggle calls get an id and no check state, so one stray signal would leave the box
        // and the controller at odds. Contacts have text ids, the other kinds whole numbers.
        if (kind == QLatin1String("contact")) controller_.toggleContact(id.toString());
        else if (kind == QLatin1String("group")) controller_.toggleGroup(id.toLongLong());
        else if (kind == QLatin1String("studentGroup")) controller_.toggleStudentGroup(id.toLongLong());
        else if (kind == QLatin1String("student")) controller_.toggleStudent(id.toLongLong());
        else if (kind == QLatin1String("subscription")) controller_.toggleSubscription(id.toLongLong());
        (void)list;
        // A tick changes the count in the footer; the lists stay as they are, which keeps the
        // scroll position.
        refreshFooter();
    });
    return list;
}

// Gives null for a tab that was not built, such as "studentsList" without the nursery option.
QListWidget* AddSubjectDialog::list(const QString& name) const { return findChild<QListWidget*>(name); }

// Rebuilds the lists from the controller's filtered rows and takes each check mark from there too,
// so ticks outlive a search that hides their rows.
void AddSubjectDialog::refreshLists()
{
    // Set for the whole rebuild: the check states set below would otherwise run the toggles and
    // flip the stored choice.
    filling_ = true;
    const bool en = controller_.options().english;
    const auto pick = [en](const char* e, const char* a) { return en ? QString::fromUtf8(e) : QString::fromUtf8(a); };
    const bool searching = !controller_.searchQuery().isEmpty();
    // The kind is needed beside the id because the groups tab mixes two tables: contact group 3
    // and student group 3 can both be listed.
    const auto key = [](const char* kind, const QVariant& id) {
        return QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kind)}, {QStringLiteral("id"), id}};
    };
    const auto emptyLine = [](QListWidget* list, const QString& text) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsEnabled);
        item->setTextAlignment(Qt::AlignCenter);
    };

    contacts_->clear();
    // A contact without an id falls back to an empty text, in the tick lookup and in the key
    // alike, so both speak of the same entry.
    for (const Contact& c : controller_.filteredContacts())
        checkItem(contacts_, rowAvatar(rowPicture(c.image), school_icon::person, {}), c.name, c.position.value_or(QString()),
                  controller_.contactTicked(c.id.value_or(QString())),
                  key("contact", c.id.value_or(QString())));
    if (contacts_->count() == 0)
        emptyLine(contacts_, searching ? pick("No contacts found", "لم يتم العثور على جهات اتصال")
                                       : pick("No contacts available", "لا توجد جهات اتصال متاحة"));

    groups_->clear();
    const auto groups = controller_.filteredGroups();
    const auto classes = controller_.filteredStudentGroups();
    // A heading appears just when its section has rows, so a search that hits student groups alone
    // shows a single heading.
    if (!groups.empty()) heading(groups_, pick("Contact Groups", "مجموعات جهات الاتصال"));
    for (const Group& g : groups)
        checkItem(groups_, rowAvatar({}, school_icon::group, {}), g.name, g.description.value_or(QString()),
                  controller_.groupTicked(g.id.value_or(0)),
                  key("group", g.id.value_or(0)));
    if (!classes.empty()) heading(groups_, pick("Student Groups", "مجموعات الطلاب"));
    for (const StudentGroup& g : classes)
        checkItem(groups_, rowAvatar({}, school_icon::school, {}), g.name, g.description.value_or(QString()),
                  controller_.studentGroupTicked(g.id),
                  key("studentGroup", g.id));
    // Tests the two sources and not the item count used for the other tabs, as one line serves
    // both sections.
    if (groups.empty() && classes.empty())
        emptyLine(groups_, searching ? pick("No groups found", "لم يتم العثور على مجموعات")
                                     : pick("No groups available", "لا توجد مجموعات متاحة"));

    if (students_) {
        students_->clear();
        // The avatar shows the upper-cased first letter of the first name; an empty first name
        // gives an empty letter and so the person symbol.
        for (const CandidateStudent& s : controller_.filteredStudents()) {
            // The second line names the linked parent, or says that there is none when the
            // controller finds no name.
            const auto parent = controller_.contactNameForStudent(s.parentContactId);
            checkItem(students_, rowAvatar({}, school_icon::person, s.firstName.left(1).toUpper()), s.fullName(),
                      parent ? pick("Parent: ", "ولي الأمر: ") + *parent : pick("No parent linked", "لا يوجد ولي أمر مرتبط"),
                      controller_.studentTicked(s.id), key("student", s.id));
        }
        if (students_->count() == 0)
            emptyLine(students_, searching ? pick("No students found", "لم يتم العثور على طلاب")
                                           : pick("No students available", "لا يوجد طلاب متاحون"));
    }
    if (subscriptions_) {
        subscriptions_->clear();
        for (const Subscription& s : controller_.filteredSubscriptions())
            checkItem(subscriptions_, rowAvatar({}, school_icon::subscriptions, {}),
                      pick("Subscription #", "اشتراك #") + QString::number(s.id),
                      en ? QStringLiteral("Customer ID: %1, Product ID: %2").arg(s.customerId, s.productId)
                         : QStringLiteral("رقم العميل: %1، رقم المنتج: %2").arg(s.customerId, s.productId),
                      controller_.subscriptionTicked(s.id), key("subscription", s.id));
        if (subscriptions_->count() == 0)
            emptyLine(subscriptions_, searching ? pick("No subscriptions found", "لم يتم العثور على اشتراكات")
                                                : pick("No active subscriptions available", "لا توجد اشتراكات نشطة متاحة"));
    }
    // Cleared last, after the final item is in place; from here on an itemChanged counts as a
    // click again.
    filling_ = false;
}

// Builds the unfolded form of the starting date: label, date line, a button for the picker and one
// to fold the panel away. The date text and the mark's visibility are left to refreshFooter.
QWidget* AddSubjectDialog::buildDatePanel(QWidget* parent)
{
    const bool en = controller_.options().english;
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("startingDatePanel"));
    frame->setFrameShape(QFrame::StyledPanel);
    datePanel_ = frame;
    auto* dateRow = new QHBoxLayout(datePanel_);
    dateRow->setContentsMargins(8, 4, 4, 4);
    auto* symbol = new QLabel(datePanel_);
    symbol->setPixmap(MaterialIcons::icon(school_icon::calendarToday, palette().color(QPalette::Highlight), 18).pixmap(18, 18));
    dateRow->addWidget(symbol);
    auto* label = new QLabel(en ? QStringLiteral("Starting date for attendance tracking")
                                : QStringLiteral("تاريخ بدء تتبع الحضور"),
                             datePanel_);
    TextLook::apply(label, 11, QFont::Normal, appColors().textSecondary);
    startingDate_ = new QLabel(datePanel_);
    startingDate_->setObjectName(QStringLiteral("startingDate"));
    // A day before the calculated one is marked before the date itself.
    backdatedMark_ = new QLabel(datePanel_);
    backdatedMark_->setObjectName(QStringLiteral("backdatedMark"));
    backdatedMark_->setPixmap(MaterialIcons::icon(school_icon::history, appColors().warningDark, 16).pixmap(16, 16));
    backdatedMark_->setToolTip(en ? QStringLiteral("This date is before the auto-calculated starting date")
                                  : QStringLiteral("هذا التاريخ يسبق تاريخ البدء المحسوب تلقائياً"));
    // Hidden until refreshFooter finds the date backdated.
    backdatedMark_->hide();
    // The whole line is the way to the day picker, as the button beside it;
    // made before the buttons, so Tab meets the line first.
    dateTap_ = new QWidget(datePanel_);
    dateTap_->setObjectName(QStringLiteral("startingDateTap"));
    dateTap_->setCursor(Qt::PointingHandCursor);
    // A plain QWidget has no clicked signal, so the dialog watches its mouse events in
    // eventFilter.
    dateTap_->installEventFilter(this);
    // The mark and the date become children of the tap area, so a click on them, which a plain
    // label ignores, passes up to it.
    backdatedMark_->setParent(dateTap_);
    startingDate_->setParent(dateTap_);
    auto* dateLine = new QHBoxLayout(dateTap_);
    dateLine->setContentsMargins(0, 0, 0, 0);
    dateLine->setSpacing(4);
    dateLine->addWidget(backdatedMark_);
    dateLine->addWidget(startingDate_, 1);
    auto* change = new QToolButton(datePanel_);
    change->setObjectName(QStringLiteral("startingDateButton"));
    change->setText(QStringLiteral("…"));
    connect(change, &QToolButton::clicked, this, [this] { chooseStartingDate(); });
    auto* hide = new QToolButton(datePanel_);
    hide->setObjectName(QStringLiteral("hideStartingDateButton"));
    hide->setIcon(MaterialIcons::icon(MaterialIcons::close, appColors().textSecondary, 18));
    hide->setToolTip(en ? QStringLiteral("Hide starting date picker") : QStringLiteral("إخفاء اختيار تاريخ البدء"));
    // The button shows just an icon, so a screen reader needs the name given here.
    hide->setAccessibleName(hide->toolTip());
    connect(hide, &QToolButton::clicked, this, [this] { showStartingDatePicker(false); });
    auto* labels = new QVBoxLayout;
    labels->addWidget(label);
    labels->addWidget(dateTap_);
    dateRow->addLayout(labels, 1);
    dateRow->addWidget(change);
    dateRow->addWidget(hide);
    return datePanel_;
}

// Takes 16 pixels from the width and the frame's 40 from the height, then caps at 600 by 700. An
// area of 1920 by 1040 gives 600 by 700; one of 1024 by 560 gives 600 by 520.
QSize AddSubjectDialog::sizeWithin(const QSize& available)
{
    return QSize(600, 700).boundedTo(available - QSize(16, kWindowFrameRoom));
}

// Opens the date picker on a left-button release over the date line and ends the event there.
// Other events go on to QDialog, which may need them.
bool AddSubjectDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dateTap_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        chooseStartingDate();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The panel and the one-line button are two forms of the same setting, so one is shown exactly
// when the other is hidden.
void AddSubjectDialog::showStartingDatePicker(bool shown)
{
    datePanel_->setVisible(shown);
    dateLine_->setVisible(!shown);
    refreshFooter();
}

// Reads the panel's own hidden flag. isVisible would also be false while the dialog itself is not
// yet on the screen.
bool AddSubjectDialog::startingDatePickerShown() const { return !datePanel_->isHidden(); }

QString AddSubjectDialog::startingDateLineText() const { return dateLine_->text(); }

// Builds the date panel, its folded one-line form and the row with count, Cancel and Add. The
// widgets get their changing texts from refreshFooter.
QWidget* AddSubjectDialog::buildFooter()
{
    const bool en = controller_.options().english;
    auto* footer = new QWidget(this);
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(12, 4, 12, 0);
    column->addWidget(buildDatePanel(footer));
    // Folded away, the chosen day still shows on one line that unfolds it.
    dateLine_ = new QPushButton(footer);
    dateLine_->setObjectName(QStringLiteral("startingDateLine"));
    dateLine_->setFlat(true);
    dateLine_->setIcon(MaterialIcons::icon(school_icon::calendarToday, palette().color(QPalette::Highlight), 18));
    connect(dateLine_, &QPushButton::clicked, this, [this] { showStartingDatePicker(true); });
    // Aligned to the reading side, left for English and right for Arabic, and so not stretched
    // over the full width.
    column->addWidget(dateLine_, 0, en ? Qt::AlignLeft : Qt::AlignRight);
    // The panel starts unfolded, so its folded form starts hidden.
    dateLine_->hide();

    auto* row = new QHBoxLayout;
    selected_ = new QLabel(footer);
    selected_->setObjectName(QStringLiteral("selectedCount"));
    auto* cancel = new QPushButton(en ? QStringLiteral("Cancel") : QStringLiteral("إلغاء"), footer);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    add_ = new QPushButton(en ? QStringLiteral("Add Selected") : QStringLiteral("إضافة المحدد"), footer);
    add_->setObjectName(QStringLiteral("addSelectedButton"));
    // As the default button, Add also answers the Enter key pressed in the search field.
    add_->setDefault(true);
    connect(add_, &QPushButton::clicked, this, [this] { addSelected(); });
    row->addWidget(selected_, 1);
    row->addWidget(cancel);
    row->addWidget(add_);
    column->addLayout(row);
    return footer;
}

QString AddSubjectDialog::selectedText() const { return selected_->text(); }
QString AddSubjectDialog::startingDateText() const { return startingDate_->text(); }

// Brings the footer in line with the controller: count, both forms of the date, the backdating
// colour, mark and tooltip, and the Add button. Call it after a change to any of these; it can be
// repeated freely.
void AddSubjectDialog::refreshFooter()
{
    const bool en = controller_.options().english;
    selected_->setText((en ? QStringLiteral("Selected: %1") : QStringLiteral("المحدد: %1")).arg(controller_.selectedCount()));
    const auto date = controller_.startingDate();
    // The panel shows the long form with the weekday, the folded line below a short one; without a
    // date both invite the user to set it.
    startingDate_->setText(date ? cardDay(en, *date, QStringLiteral("dddd, MMMM d, yyyy"))
                                : (en ? QStringLiteral("Select date") : QStringLiteral("اختر التاريخ")));
    // A backdated day is shown in the warning colour, another in the highlight colour; the mark
    // and the tooltip follow the same test.
    const QColor color = controller_.isBackdated() ? appColors().warningDark : palette().color(QPalette::Highlight);
    TextLook::apply(startingDate_, 13, QFont::DemiBold, color);
    backdatedMark_->setVisible(controller_.isBackdated());
    // The empty text removes a tooltip left from an earlier backdated choice.
    startingDate_->setToolTip(controller_.isBackdated()
                                  ? (en ? QStringLiteral("This date is before the auto-calculated starting date")
                                        : QStringLiteral("هذا التاريخ يسبق تاريخ البدء المحسوب تلقائياً"))
                                  : QString());
    dateLine_->setText(date ? (en ? QStringLiteral("Starting date for attendance tracking: %1")
                                  : QStringLiteral("تاريخ بدء تتبع الحضور: %1"))
                                  .arg(cardDay(en, *date, QStringLiteral("MMM d, yyyy")))
                            : (en ? QStringLiteral("Set starting date") : QStringLiteral("تعيين تاريخ البدء")));
    // Stays disabled while an add is running, even if something else refreshes the footer in
    // between.
    add_->setEnabled(!controller_.adding());
}

// Asks for a day and, if the controller does not take it as it is, for a reason. Cancelling either
// question leaves before the footer is refreshed.
void AddSubjectDialog::chooseStartingDate()
{
    // The prompts can run an event loop of their own, in which the dialog may be destroyed; the
    // QPointer then turns null and no member is touched afterwards.
    QPointer<AddSubjectDialog> self(this);
    // The picker opens on the current starting date, or on today when none is set.
    const auto picked = prompts_.pickDate(controller_.startingDate().value_or(QDate::currentDate()));
    if (!self || !picked) return;
    // False means that the day needs a reason first; it is then handed over together with that
    // reason.
    if (!controller_.pickStartingDate(*picked)) {
        const auto reason = prompts_.askReason();
        if (!self || !reason) return;
        controller_.pickBackdatedDate(*picked, *reason);
    }
    refreshFooter();
}

// Runs the add and closes the dialog on success. In the other outcomes it stays open, with the Add
// button enabled again.
void AddSubjectDialog::addSelected()
{
    // A threshold prompt lets events through while the add is still running, so a second call can
    // arrive here; it must not start another one.
    if (controller_.adding()) return;
    add_->setEnabled(false);
    QPointer<AddSubjectDialog> self(this);
    // Handed to the controller, which calls it with a name when it needs a threshold choice. With
    // the dialog gone it answers none and leaves the prompts alone.
    const auto ask = [self, this](const QString& name) -> std::optional<ThresholdChoice> {
        if (!self) return std::nullopt;
        return prompts_.askThreshold(name);
    };
    const auto result = controller_.addSelected(ask);
    // Comes before the button is touched, since the prompts shown during the add may have outlived
    // the dialog.
    if (!self) return;
    add_->setEnabled(true);
    // Without a result there is no message to show; the ticks are still there for another try.
    if (!result) return;
    // A result with nothing selected is shown as a warning, and the user can go on choosing.
    if (controller_.selectedCount() == 0) {
        EnhancedSnackBar::showWarning(this, result->message);
        return;
    }
    // accept hides this dialog, so the success message goes on the parent window, and on the
    // dialog itself just when there is no parent.
    QWidget* host = parentWidget();
    accept();
    EnhancedSnackBar::showSuccessOnceDurable(host ? host : this, db_.connection().whenDurable(), result->message);
}

// Runs the dialog modally from start to end. True means that addSelected accepted it; Cancel and
// the close cross give false.
bool AddSubjectDialog::open(AppDatabase& db, qint64 eventId, const std::vector<AttendanceSubject>& existing,
                            const std::function<bool(const QString&)>& featureOn, QWidget* parent)
{
    AddSubjectController::Options options;
    options.nursery = FeatureDetector::isNurseryInstalled(featureOn);
    options.recurring = FeatureDetector::isRecurringInstalled(featureOn);
    // The dialog has two languages: the locale "en" takes the English texts, another locale the
    // Arabic ones.
    options.english = AppLocalizations::of(parent).localeName() == QLatin1String("en");
    // The empty braces leave the prompts unset, so the constructor fills in the real dialogs.
    AddSubjectDialog dialog(db, eventId, existing, options, {}, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace orvo
