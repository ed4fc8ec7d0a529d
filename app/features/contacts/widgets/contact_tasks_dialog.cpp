/*
 * Loads one contact's open tasks and shows them as a scrolling column of clickable cards. The
 * static entry point runs the query before any dialog exists, so a missing contact id, a failed
 * query or an empty result ends in a null return and no window. Otherwise the constructor turns
 * the task vector into cards and keeps nothing of it but the ids held by the click handlers. A
 * click closes the dialog first and then opens the details route on the parent widget, which is
 * why handler and callback carry copies instead of reaching back into the dialog. Colours are read
 * from the current theme while the widgets are built and stay as they were for the dialog's life.
 */
#include "app/features/contacts/widgets/contact_tasks_dialog.h"

#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/data_service/model_conversions.h"
#include "app/features/shared_contacts/widgets/contact_formats.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

QColor ContactTasksDialog::accent() { return AppTheme::current().colors.accentOrange; }

// Matches without regard to case, so "High" and "HIGH" both give the error colour. A missing
// priority becomes an empty string and falls through to neutral, as does a word other than the
// three listed.
QColor ContactTasksDialog::priorityColor(const std::optional<QString>& priority)
{
    const auto& c = AppTheme::current().colors;
    const QString p = priority.value_or(QString()).toLower();
    if (p == QLatin1String("high")) return c.error;
    if (p == QLatin1String("medium")) return c.warning;
    if (p == QLatin1String("low")) return c.success;
    return c.neutral;
}

// Builds the whole window in one pass: tinted header, then the scroll area with the cards. The
// tasks arrive by value and are gone when the constructor returns, so nothing connected here may
// keep a reference into them.
ContactTasksDialog::ContactTasksDialog(const QString& contactName, std::vector<db::Task> tasks, bool localized,
                                       std::function<void()> onChanged, QWidget* parent)
    : QDialog(parent), onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("contactTasksDialog"));
    // The dialog deletes itself once closed, so a pointer returned by open() must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMaximumSize(500, 600);
    // The height grows by 72 px per task up to the 600 px maximum: 3 tasks give 110 + 216 = 326,
    // while 7 would give 614 and are held at 600, where the scroll area takes over. The cast to
    // int lets std::min see two arguments of one type.
    resize(500, std::min(600, 110 + int(tasks.size()) * 72));
    const auto& theme = AppTheme::current();
    const QString title = localized ? contactText("Open Tasks", "المهام المفتوحة") : QStringLiteral("Open Tasks");
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("tasksHeader"));
    QColor tint = accent(), edge = accent();
    tint.setAlphaF(0.1);
    edge.setAlphaF(0.3);
    // HexArgb writes the colour as #AARRGGBB. The plain name() form drops the alpha, which would
    // turn the 10% tint and the 30% edge into solid orange.
    header->setStyleSheet(QStringLiteral("QFrame#tasksHeader { background: %1; border-bottom: 2px solid %2; }")
                              .arg(tint.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    auto* h = new QHBoxLayout(header);
    h->addWidget(ScreenParts::icon(0xe2e6, accent(), 24, header));
    // The label is rich text, so the contact's name is escaped: a name such as "A <b>" shows
    // literally instead of being read as markup.
    auto* texts = new QLabel(QStringLiteral("<b style=\"font-size: 16px;\">%1</b><br><span style=\"color: %2;\">%3</span>")
                                 .arg(title, theme.colors.textSecondary.name(), contactName.toHtmlEscaped()),
                             header);
    texts->setObjectName(QStringLiteral("tasksTitle"));
    // Beside the icon at the reading start: the English title and a Latin
    // name aligned by their own direction to the far side on the Arabic page.
    const Qt::Alignment readingStart =
        Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    texts->setAlignment(readingStart);
    h->addWidget(texts, 1);
    auto* close = new QToolButton(header);
    // Drawn at the size shown: a larger theme-coloured glyph came out cut.
    close->setIcon(MaterialIcons::icon(0xe5cd, theme.colors.textSecondary, 20));
    close->setIconSize(QSize(20, 20));
    connect(close, &QToolButton::clicked, this, &QDialog::close);
    h->addWidget(close);
    column->addWidget(header);
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(8);
    for (const auto& task : tasks) list->addWidget(buildCard(task));
    // The stretch takes up spare height, so that a short list keeps its cards together at the top.
    list->addStretch();
    area->setWidget(content);
    column->addWidget(area, 1);
}

// Returns a card without a parent; adding it to the list layout in the constructor gives it one.
// Until then the card has no inherited direction, so the layout direction is asked of the dialog,
// not of the card.
QWidget* ContactTasksDialog::buildCard(const db::Task& task)
{
    const auto& theme = AppTheme::current();
    auto* card = new QPushButton;
    card->setObjectName(QStringLiteral("taskCard"));
    // A push button takes its size hint from its own text and icon, and this one has neither. The
    // minimum height is what keeps room for the labels laid out inside it.
    card->setMinimumHeight(60);
    card->setStyleSheet(QStringLiteral("QPushButton#taskCard { text-align: left; border: 1px solid %1; border-radius: 8px; "
                                       "background: %2; }")
                            .arg(theme.colors.border.name(), theme.cardColor.name()));
    auto* row = new QHBoxLayout(card);
    auto* bar = new QFrame(card);
    bar->setFixedSize(4, 40);
    // The stored number is cut to 32 bits and read as ARGB. name() then leaves out the alpha, so
    // the bar is painted opaque: 0x80FF0000 gives #ff0000.
    bar->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(QColor::fromRgba(QRgb(task.color)).name()));
    row->addWidget(bar);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(task.title, card);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("taskTitle"));
    // AlignAbsolute stops Qt from mirroring left and right in a right-to-left layout. Without it
    // the AlignRight chosen here would be flipped back to the left.
    title->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    title->setStyleSheet(QStringLiteral("font-weight: 600; border: none;"));
    texts->addWidget(title);
    auto* line = new QHBoxLayout;
    line->addWidget(ScreenParts::icon(0xe935, theme.colors.textSecondary, 12, card));
    auto* when = new QLabel(ContactFormats::taskDateTime(convert::toQ(task.taskDateTime), contactScreensAreArabic()), card);
    when->setObjectName(QStringLiteral("taskWhen"));
    when->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; border: none;").arg(theme.colors.textSecondary.name()));
    line->addWidget(when);
    // A missing or empty priority gets no badge and no spacing. An unknown word still gets one, in
    // the neutral colour.
    if (task.priority && !task.priority->isEmpty()) {
        line->addSpacing(12);
        const QColor color = priorityColor(task.priority);
        QColor tint = color;
        tint.setAlphaF(0.2);
        auto* badge = new QLabel(task.priority->toUpper(), card);
        badge->setObjectName(QStringLiteral("priorityBadge"));
        badge->setStyleSheet(QStringLiteral("color: %1; background: %2; font-size: 10px; font-weight: bold; padding: 1px 6px; "
                                            "border-radius: 4px;")
                                 .arg(color.name(), tint.name(QColor::HexArgb)));
        line->addWidget(badge);
    }
    line->addStretch();
    texts->addLayout(line);
    row->addLayout(texts, 1);
    // The forward chevron points the way the dialog reads.
    const char16_t forward = layoutDirection() == Qt::RightToLeft ? 0xe5cb : 0xe5cc;
    QLabel* chevron = ScreenParts::icon(forward, theme.colors.iconMuted, 18, card);
    chevron->setObjectName(QStringLiteral("taskChevron"));
    // Keeps the code of the drawn glyph on the label, where it can be read back through
    // property().
    chevron->setProperty("glyph", int(forward));
    row->addWidget(chevron);
    // The id is copied out because the task reference does not outlive the constructor, while the
    // click comes later.
    const qint64 id = task.id;
    connect(card, &QPushButton::clicked, this, [this, id] {
        // Parent and callback are taken into locals before close(), which schedules the dialog's
        // deletion. The inner lambda captures the callback itself and not `this`, since it runs
        // when the dialog may be long gone. The QPointer turns null if the opener is destroyed,
        // and then no route is opened.
        QPointer<QWidget> opener = parentWidget();
        const auto onChanged = onChanged_;
        close();
        // The opener's figures are read again when the task page goes, after
        // whatever was done to the task there.
        if (opener)
            ScreenParts::openRoute(opener, routes::taskDetails, routes::TaskDetailsArgs{id}, [onChanged] {
                if (onChanged) onChanged();
            });
    });
    return card;
}

// Returns null in three cases: the contact has no id, loading throws, or there are no open tasks.
// The last two also show a snack bar on the page. The callback is dropped in these cases, and
// otherwise runs after the details page opened from a card has gone.
ContactTasksDialog* ContactTasksDialog::open(QWidget* page, AppDatabase& db, const Contact& contact, bool localized,
                                             std::function<void()> onChanged)
{
    if (!contact.id) return nullptr;
    std::vector<db::Task> tasks;
    try {
        tasks = ContactDataService(db).getContactUnclosedTasks(*contact.id);
    } catch (const std::exception& error) {
        EnhancedSnackBar::showError(page, (localized ? contactText("Error loading tasks: ", "خطأ في تحميل المهام: ")
                                                     : QStringLiteral("Error loading tasks: ")) +
                                              QString::fromUtf8(error.what()));
        return nullptr;
    }
    if (tasks.empty()) {
        EnhancedSnackBar::showInfo(page, contactText("No open tasks for ", "لا توجد مهام مفتوحة لـ ") + contact.name);
        return nullptr;
    }
    auto* dialog = new ContactTasksDialog(contact.name, std::move(tasks), localized, std::move(onChanged), page);
    // The qualified call is needed because the static open() of this class hides QDialog's. It
    // shows the dialog modally and returns at once, so the caller gets the pointer while the list
    // is still on screen.
    dialog->QDialog::open();
    return dialog;
}

}  // namespace orvo

#include "moc_contact_tasks_dialog.cpp"
