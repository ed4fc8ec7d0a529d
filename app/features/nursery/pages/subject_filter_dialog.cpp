/*
 * Lets the user tick attendance subjects in a searchable, two-section list and keeps the ticked
 * ids in one vector. The constructor builds the widgets, shows the spinner page and starts a
 * background read; the result fills the subject and name caches, and refresh() builds the rows
 * from them, again on a change of the search text. Rows carry in data roles what the delegate
 * paints. A click or Space takes a lighter path: it changes the vector, then brings check states
 * and footer in line without a rebuild. The vector changes at once, so callers must check the
 * dialog's result before using it.
 */
#include "app/features/nursery/pages/subject_filter_dialog.h"
#include "app/features/nursery/pages/spinner_page.h"
#include "app/features/nursery/widgets/dialog_parts.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/nursery/pages/students_page_jobs.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/student_name_reader.h"
#include "app/l10n/program_language.h"
#include "app/pages/busy_spinner.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QRegion>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// Travels from the worker job to its result handler as one value, so the job never writes to the
// dialog's members.
struct SubjectLoad {
    std::vector<AttendanceSubject> subjects;
    // Keyed by student id, not by subject id.
    QHash<qint64, QString> names;
};

// Only tiles carry the subject id, and its presence is what marks a row as a tile for the
// delegate, the click handler, the Space key and showTicks(). Headers and gaps must therefore
// never get this role.
constexpr int kSubjectIdRole = Qt::UserRole + 1;
constexpr int kRowTextRole = Qt::UserRole + 2;
constexpr int kSubtitleRole = Qt::UserRole + 3;
constexpr int kGlyphRole = Qt::UserRole + 4;
constexpr int kColourRole = Qt::UserRole + 5;
constexpr int kCountRole = Qt::UserRole + 6;

// The student test comes before the subscription test, so a student with an active subscription
// gets the student icon. The subscription icon is left for individuals without a student id.
std::pair<char16_t, QColor> kindIcon(const AttendanceSubject& s)
{
    if (s.type == SubjectType::group) {
        if (s.studentGroup) return {0xe80c, appColors().accentPurple};
        return {0xe7ef, appColors().success};
    }
    if (s.studentId) return {0xeb41, appColors().info};
    if (s.hasActiveSubscription()) return {0xeb43, appColors().warning};
    return {0xe7fd, appColors().textSecondary};
}

// Takes the colour by value, so the theme colour passed in keeps its own alpha.
QColor tinted(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// Draws a section header (icon, name, a badge with its count) or a subject
// tile (check box, the kind's tinted square, name and subtitle); a tile's
// whole row is the tap target.
class SubjectTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Only the spacer row between the sections sets a size of its own, 8 pixels high. The
        // other rows fall through to 52 for a tile or 34 for a header.
        if (const QVariant fixed = index.data(Qt::SizeHintRole); fixed.isValid()) return fixed.toSize();
        return {200, isTile(index) ? 52 : 34};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view paints its rows with one painter, so pen, brush, font and render hint must be
        // put back before the next row.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Tiles carry a glyph as well, so the tile test has to come first. A row with neither an
        // id nor a glyph is the spacer, and nothing is drawn for it.
        if (isTile(index))
            paintTile(p, option, index);
        else if (index.data(kGlyphRole).isValid())
            paintHeader(p, option, index);
        p->restore();
    }

private:
    static bool isTile(const QModelIndex& index) { return index.data(kSubjectIdRole).isValid(); }

    // x of a box of `width` that starts `offset` from the row's leading edge.
    static int lead(const QRect& r, int offset, int width, bool rtl) { return rtl ? r.right() - offset - width + 1 : r.left() + offset; }

    static void paintHeader(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        const QRect r = option.rect;
        const bool rtl = option.direction == Qt::RightToLeft;
        const QColor ink = AppTheme::current().scheme.onSurface;
        const auto glyph = char16_t(index.data(kGlyphRole).toInt());
        p->drawPixmap(QPoint(lead(r, 8, 18, rtl), r.center().y() - 9), MaterialIcons::cachedPixmap(glyph, appColors().textSecondary, 18));
        QFont f = option.font;
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        p->setFont(f);
        const QString name = index.data(Qt::DisplayRole).toString();
        // Measured while the 13 pixel font is set. The badge's place depends on this width, and
        // the font shrinks to 11 before the badge is laid out.
        const int nameWidth = p->fontMetrics().horizontalAdvance(name);
        p->setPen(ink);
        p->drawText(QRect(lead(r, 32, nameWidth, rtl), r.top(), nameWidth, r.height()), Qt::AlignVCenter, name);
        const QString count = QString::number(index.data(kCountRole).toInt());
        f.setPixelSize(11);
        p->setFont(f);
        // Six pixels of padding on both sides, but never narrower than 20: a digit 6 wide would
        // give 18 and is raised to 20, while a text 21 wide gives 33.
        const int badgeWidth = std::max(20, p->fontMetrics().horizontalAdvance(count) + 12);
        // The name starts 32 from the leading edge and the badge follows 8 after it, so a name 70
        // wide puts the badge at 110. In a right-to-left row lead() counts the same distance from
        // the right edge.
        const QRect badge(lead(r, 32 + nameWidth + 8, badgeWidth, rtl), r.center().y() - 9, badgeWidth, 18);
        const QColor primary = AppTheme::current().scheme.primary;
        p->setPen(Qt::NoPen);
        p->setBrush(tinted(primary, 0.12));
        p->drawRoundedRect(badge, 9, 9);
        p->setPen(primary);
        p->drawText(badge, Qt::AlignCenter, count);
    }

    static void paintTile(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        const auto& scheme = AppTheme::current().scheme;
        const QRect r = option.rect.adjusted(2, 2, -2, -2);
        const bool rtl = option.direction == Qt::RightToLeft;
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        if (ticked || option.state.testFlag(QStyle::State_MouseOver)) {
            p->setPen(Qt::NoPen);
            // A tick outranks the hover: a ticked tile under the mouse keeps the stronger 0.08
            // tint.
            p->setBrush(tinted(scheme.primary, ticked ? 0.08 : 0.04));
            p->drawRoundedRect(r, 8, 8);
        }
        if (option.state.testFlag(QStyle::State_HasFocus)) {
            // The keyboard's place: Space ticks this tile.
            p->setPen(QPen(tinted(scheme.primary, 0.6), 1));
            // The tint above may have left its brush set, and the outline would then be filled
            // with it.
            p->setBrush(Qt::NoBrush);
            // The half pixel inset puts the one pixel line on pixel centres, so antialiasing
            // doesn't smear it over two.
            p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
        // The box is 20 wide, centred in a slot of 22. In a left-to-right row from x 2 to 101 it
        // starts at 2 + 10 + 1 = 13. Right-to-left, the slot starts at 101 - 10 - 22 + 1 = 70 and
        // the box at 71. The + 1 in lead() is needed because QRect::right() is the last pixel
        // inside the rectangle.
        const QRectF box(lead(r, 10, 22, rtl) + 1, r.center().y() - 10, 20, 20);
        p->setPen(QPen(ticked ? scheme.primary : appColors().border, 2));
        p->setBrush(ticked ? scheme.primary : QColor(Qt::transparent));
        p->drawRoundedRect(box, 4, 4);
        if (ticked) p->drawPixmap(box.topLeft().toPoint() + QPoint(2, 2), MaterialIcons::cachedPixmap(0xe5ca, scheme.onPrimary, 16));

        const QColor colour = index.data(kColourRole).value<QColor>();
        // The square covers 44 to 80 from the leading edge, which leaves 12 before the text at 92.
        // Its 36 pixels of height fit in the 48 that remain of a 52 pixel row after the trim.
        const QRect square(lead(r, 44, 36, rtl), r.center().y() - 18, 36, 36);
        p->setPen(Qt::NoPen);
        p->setBrush(tinted(colour, 0.1));
        p->drawRoundedRect(square, 8, 8);
        p->drawPixmap(square.topLeft() + QPoint(8, 8), MaterialIcons::cachedPixmap(char16_t(index.data(kGlyphRole).toInt()), colour, 20));

        const int textStart = 92;
        // Width is what remains after the start offset and a margin of 8: a trimmed row of 436
        // leaves 336. A row narrower than 100 gives 0 instead of a negative width.
        const QRect text(lead(r, textStart, std::max(0, r.width() - textStart - 8), rtl), r.top(), std::max(0, r.width() - textStart - 8), r.height());
        const QString title = index.data(Qt::DisplayRole).toString();
        const QString subtitle = index.data(kSubtitleRole).toString();
        QFont name = option.font;
        name.setPixelSize(14);
        name.setWeight(ticked ? QFont::DemiBold : QFont::Medium);
        p->setFont(name);
        p->setPen(scheme.onSurface);
        // AlignAbsolute stops Qt from swapping left and right by itself in a right-to-left layout.
        // The side is already chosen here, and a second swap would undo it.
        const Qt::Alignment side = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        // Without a subtitle the name is centred over the full height. With one, the name takes 7
        // to 27 and the subtitle 26 to 44 of the 48 pixels.
        const QRect nameRect = subtitle.isEmpty() ? text : QRect(text.left(), text.top() + 7, text.width(), 20);
        // The metrics are those of the font set just above, so a ticked, heavier name is shortened
        // by its real width.
        p->drawText(nameRect, side | Qt::AlignVCenter, p->fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
        if (subtitle.isEmpty()) return;
        QFont small = option.font;
        small.setPixelSize(12);
        p->setFont(small);
        p->setPen(appColors().textSecondary);
        p->drawText(QRect(text.left(), text.top() + 26, text.width(), 18), side | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(subtitle, Qt::ElideRight, text.width()));
    }
};

}  // namespace

// The mask is a fixed region in window coordinates, so it has to be cut again for each new size. A
// stale one would clip a window that has grown.
void SubjectFilterDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Corners of 16, cut out of the window itself (no compositor rounds them).
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

// The order here matters: refresh() and showFooter() use the header's clear button, the stacked
// pages and the count label without null checks, so these must exist before the first refresh().
SubjectFilterDialog::SubjectFilterDialog(std::vector<qint64> selected, WorkerDatabase workerDatabase, QWidget* parent)
    : QDialog(parent), selected_(std::move(selected))
{
    setObjectName(QStringLiteral("subjectFilterDialog"));
    setWindowTitle(inProgramLanguage("Filter by Subject", "تصفية حسب الموضوع"));
    setMaximumSize(500, 600);
    resize(480, 560);
    auto* column = new QVBoxLayout(this);
    column->addLayout(buildHeader());

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(inProgramLanguage("Search subjects...", "بحث في المواضيع..."));
    search_->addAction(MaterialIcons::icon(0xe8b6, appColors().textSecondary, 18), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, &SubjectFilterDialog::refresh);
    column->addWidget(search_);

    // refresh() switches pages by number: 0 is the spinner, 1 the empty message and 2 the list.
    // The pages must be added in this order.
    body_ = new QStackedWidget(this);
    spinner_ = addSpinnerPage(body_, 28);
    auto* empty = new QWidget(body_);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyIcon_ = new QLabel(empty);
    emptyIcon_->setPixmap(MaterialIcons::icon(0xe7fb, appColors().textHint, 48).pixmap(48, 48));
    emptyIcon_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon_);
    empty_ = new QLabel(empty);
    empty_->setObjectName(QStringLiteral("subjectsEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    QPalette muted = empty_->palette();
    muted.setColor(QPalette::WindowText, appColors().textSecondary);
    empty_->setPalette(muted);
    emptyColumn->addWidget(empty_);
    emptyColumn->addStretch(1);
    body_->addWidget(empty);
    list_ = new QListWidget(body_);
    // The view doesn't take ownership of a delegate, so the list is made its parent.
    list_->setItemDelegate(new SubjectTileDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    // The view's own selection is unused: what is chosen lives in selected_, and the rows only
    // mirror it as check states.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->installEventFilter(this);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Headers are enabled and can be clicked too, but they have no subject id, so a click on one
    // does nothing.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QVariant id = item->data(kSubjectIdRole);
        if (id.isValid()) toggle(id.toLongLong());
    });
    body_->addWidget(list_);
    column->addWidget(body_, 1);

    auto* footer = new QHBoxLayout;
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("selectedCount"));
    count_->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:10px;padding:2px 10px;font-weight:600;}")
                              .arg(tinted(AppTheme::current().scheme.primary, 0.12).name(QColor::HexArgb),
                                   AppTheme::current().scheme.primary.name()));
    footer->addWidget(count_);
    footer->addStretch(1);
    auto* cancel = new QPushButton(inProgramLanguage("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* apply = new QPushButton(inProgramLanguage("Apply", "تطبيق"), this);
    apply->setObjectName(QStringLiteral("apply"));
    // Return in the search box triggers the default button, so it applies the current ticks.
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    addCancelConfirm(footer, this, cancel, apply);
    column->addLayout(footer);
    // loading_ is still true, so this shows the spinner and sets the footer for the ids passed in,
    // before a single subject is known.
    refresh();
    search_->setFocus();

    // Comes last because the result handler ends in refresh(), which needs the widgets built
    // above.
    load(std::move(workerDatabase));
}

// Also creates clear_, so it has to run before the first showFooter(). The layout is returned
// without a parent and belongs to the dialog's layout once the constructor adds it, while the
// widgets in it are children of the dialog from the start.
QHBoxLayout* SubjectFilterDialog::buildHeader()
{
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(MaterialIcons::icon(0xe152, AppTheme::current().scheme.primary, 22).pixmap(22, 22));
    icon->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:10px;}")
                            .arg(tinted(AppTheme::current().scheme.primary, 0.1).name(QColor::HexArgb)));
    header->addWidget(icon);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(inProgramLanguage("Filter by Subject", "تصفية حسب الموضوع"), this);
    QFont f = title->font();
    f.setPointSize(12);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    titles->addWidget(title);
    titles->addWidget(new QLabel(inProgramLanguage("Select subjects to filter events", "حدد المواضيع لتصفية الأحداث"), this));
    header->addLayout(titles, 1);
    clear_ = new QPushButton(inProgramLanguage("Clear All", "مسح الكل"), this);
    clear_->setObjectName(QStringLiteral("clearAll"));
    clear_->setFlat(true);
    connect(clear_, &QPushButton::clicked, this, &SubjectFilterDialog::clearAll);
    header->addWidget(clear_);
    header->addWidget(closeCross(this, this, AppTheme::current().scheme.onSurface, QStringLiteral("closeDialog")));
    return header;
}

// The job captures only the function that opens the database, not the dialog. It opens its own
// database, uses it and lets it go before it returns.
void SubjectFilterDialog::load(WorkerDatabase workerDatabase)
{
    runStudentsJob(this, [open = std::move(workerDatabase)] {
        SubjectLoad load;
        try {
            const std::unique_ptr<AppDatabase> db = open();
            load.subjects = AttendanceSubjectService(*db).getAllSubjects();
            std::vector<qint64> students;
            // Collected before duplicates are folded, so an id can occur twice here. Subjects
            // without a student add nothing.
            for (const AttendanceSubject& s : load.subjects)
                if (s.studentId) students.push_back(*s.studentId);
            load.names = StudentNameReader::read(*db, students);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading subjects for the filter"), error);
            // Drops subjects that were read before the names failed, so a failed load shows the
            // empty page and not a list with some names missing.
            load = {};
        }
        return load;
    }, [this](SubjectLoad load) {
        subjects_ = std::move(load.subjects);
        names_ = std::move(load.names);
        // Must be cleared before refresh(), which otherwise returns at the spinner page.
        loading_ = false;
        refresh();
    });
}

// The prefix keeps a student, a contact and a group with the same number apart. The student is
// tested before the contact, so siblings 4 and 5 who share a parent contact become "student_4" and
// "student_5" and keep a tile each.
QString SubjectFilterDialog::subjectKey(const AttendanceSubject& s)
{
    if (s.type == SubjectType::group) {
        if (s.group && s.group->id) return QStringLiteral("group_%1").arg(*s.group->id);
        if (s.studentGroup) return QStringLiteral("studentGroup_%1").arg(s.studentGroup->id);
        // The subject's own id makes this key differ between subjects, so a group that can't be
        // identified isn't folded into another one.
        return QStringLiteral("unknown_group_%1").arg(s.id);
    }
    if (s.studentId) return QStringLiteral("student_%1").arg(*s.studentId);
    if (s.individualContact && s.individualContact->id) return QStringLiteral("contact_") + *s.individualContact->id;
    return QStringLiteral("unknown_%1").arg(s.id);
}

// The first subject with a key wins and the order is kept. If subjects 3 and 8 both stand for
// student 4, the tile carries id 3, and that is the id a click passes to toggle().
std::vector<AttendanceSubject> SubjectFilterDialog::deduplicate(const std::vector<AttendanceSubject>& subjects)
{
    QSet<QString> seen;
    std::vector<AttendanceSubject> kept;
    for (const AttendanceSubject& s : subjects) {
        const QString key = subjectKey(s);
        if (seen.contains(key)) continue;
        seen.insert(key);
        kept.push_back(s);
    }
    return kept;
}

QString SubjectFilterDialog::displayName(const AttendanceSubject& s, const QHash<qint64, QString>& names)
{
    // A student missing from the names, for instance because none was read, falls back to the
    // subject's own name.
    if (s.studentId && names.contains(*s.studentId)) return names.value(*s.studentId);
    return s.displayName();
}

QString SubjectFilterDialog::subtitle(const AttendanceSubject& s, const QHash<qint64, QString>& names)
{
    // The parent line appears only when the title is the student's name. Without that name the
    // title comes from the subject itself, and the later cases decide.
    if (s.studentId && names.contains(*s.studentId) && s.individualContact)
        return QStringLiteral("Parent: ") + s.individualContact->name;
    if (s.type == SubjectType::group && s.studentGroup) return QStringLiteral("Student Class");
    if (s.type == SubjectType::group && s.group) return QStringLiteral("Contact Group");
    return {};
}

std::vector<AttendanceSubject> SubjectFilterDialog::filter(const std::vector<AttendanceSubject>& subjects,
                                                           const QHash<qint64, QString>& names, const QString& search)
{
    std::vector<AttendanceSubject> kept = deduplicate(subjects);
    if (search.isEmpty()) return kept;
    const QString query = search.toLower();
    // The subtitle is searched as shown, fixed English words included, so "class" finds each tile
    // marked "Student Class". A subject goes only when both texts miss.
    std::erase_if(kept, [&](const AttendanceSubject& s) {
        return !displayName(s, names).toLower().contains(query) && !subtitle(s, names).toLower().contains(query);
    });
    return kept;
}

// Adds the id at the end or takes it out. The id isn't checked against the rows, so one hidden by
// the search can be toggled as well.
void SubjectFilterDialog::toggle(qint64 subjectId)
{
    const auto it = std::find(selected_.begin(), selected_.end(), subjectId);
    if (it == selected_.end())
        selected_.push_back(subjectId);
    else
        selected_.erase(it);
    showTicks();
}

bool SubjectFilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, because only a key press event may be treated as a
    // QKeyEvent.
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && list_->currentItem()) {
        const QVariant id = list_->currentItem()->data(kSubjectIdRole);
        if (id.isValid()) toggle(id.toLongLong());
        // Space is swallowed on a header too, so the list's own key handling doesn't see it while
        // a row is current.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Empties the whole choice, including ids whose tiles the search hides at the moment.
void SubjectFilterDialog::clearAll()
{
    selected_.clear();
    showTicks();
}

// Only the ticks and the footer change: the list is not rebuilt under the
// click that toggled it.
void SubjectFilterDialog::showTicks()
{
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        const QVariant id = item->data(kSubjectIdRole);
        // Headers and the spacer have no id and must not be given a check state.
        if (!id.isValid()) continue;
        const bool ticked = std::find(selected_.begin(), selected_.end(), id.toLongLong()) != selected_.end();
        item->setData(Qt::CheckStateRole, ticked ? Qt::Checked : Qt::Unchecked);
    }
    showFooter();
}

// Counts the whole choice, not the visible ticks: with three ids chosen and a search that shows
// one tile, it still says 3. With nothing chosen, the label and the clear button disappear.
void SubjectFilterDialog::showFooter()
{
    const bool any = !selected_.empty();
    clear_->setVisible(any);
    count_->setVisible(any);
    count_->setText(inProgramLanguage("%1 selected", "%1 محدد").arg(selected_.size()));
}

QStringList SubjectFilterDialog::rowTexts() const
{
    QStringList rows;
    for (int i = 0; i < list_->count(); ++i) {
        const QString text = list_->item(i)->data(kRowTextRole).toString();
        // The spacer has no row text and is left out.
        if (!text.isEmpty()) rows << text;
    }
    return rows;
}

// Rebuilds the rows from the caches, the search text and selected_. The footer is set first, so it
// is right on each of the early returns below.
void SubjectFilterDialog::refresh()
{
    showFooter();
    if (loading_) return body_->setCurrentIndex(0);
    if (subjects_.empty()) {
        empty_->setText(inProgramLanguage("No subjects found", "لا توجد مواضيع"));
        emptyIcon_->show();
        return body_->setCurrentIndex(1);
    }
    const std::vector<AttendanceSubject> shown = filter(subjects_, names_, search_->text());
    // Read before clear(), which removes the rows the position refers to.
    const int scroll = list_->verticalScrollBar() ? list_->verticalScrollBar()->value() : 0;
    list_->clear();
    for (const SubjectType type : {SubjectType::individual, SubjectType::group}) {
        // These pointers point into the local vector `shown`, which must not change while the
        // sections are built. The items copy what they need and keep no pointer.
        std::vector<const AttendanceSubject*> section;
        for (const AttendanceSubject& s : shown)
            if (s.type == type) section.push_back(&s);
        if (section.empty()) continue;
        const bool individuals = type == SubjectType::individual;
        const QString name = individuals ? inProgramLanguage("Individuals", "أفراد") : inProgramLanguage("Groups", "المجموعات");
        // The spacer goes in only when a section stands above, so a list with groups alone starts
        // with its header.
        if (list_->count() > 0) {
            auto* gap = new QListWidgetItem(list_);
            gap->setFlags(Qt::NoItemFlags);
            gap->setSizeHint(QSize(1, 8));
        }
        auto* head = new QListWidgetItem(name, list_);
        head->setFlags(Qt::ItemIsEnabled);
        head->setData(kGlyphRole, int(individuals ? 0xe7fd : 0xe7ef));
        head->setData(kCountRole, int(section.size()));
        head->setData(kRowTextRole, QStringLiteral("# %1 (%2)").arg(name).arg(section.size()));
        for (const AttendanceSubject* s : section) {
            const QString title = displayName(*s, names_);
            const QString sub = subtitle(*s, names_);
            // Ticks are looked up again in selected_, so a subject that was filtered out comes
            // back ticked.
            const bool ticked = std::find(selected_.begin(), selected_.end(), s->id) != selected_.end();
            const auto [glyph, colour] = kindIcon(*s);
            auto* item = new QListWidgetItem(title, list_);
            item->setFlags(Qt::ItemIsEnabled);
            item->setData(Qt::CheckStateRole, ticked ? Qt::Checked : Qt::Unchecked);
            item->setData(kSubjectIdRole, s->id);
            item->setData(kSubtitleRole, sub);
            item->setData(kGlyphRole, int(glyph));
            item->setData(kColourRole, colour);
            item->setData(kRowTextRole, title + QLatin1Char('|') + sub);
        }
    }
    // Subjects exist but none matched. This is told apart from the empty database above by its
    // text and by the hidden icon.
    if (list_->count() == 0) {
        empty_->setText(inProgramLanguage("No subjects match your search", "لا توجد مواضيع مطابقة للبحث"));
        emptyIcon_->hide();
        return body_->setCurrentIndex(1);
    }
    body_->setCurrentIndex(2);
    list_->verticalScrollBar()->setValue(scroll);
}

}  // namespace orvo
