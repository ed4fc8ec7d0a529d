/*
 * Draws each employee as a card, mirrored on right-to-left pages, without holding up the UI thread
 * for photos. paint reads the employee and the card facts from the model and asks avatar for a
 * picture, which is the cached photo or, until there is one, the initials. decodeLater makes the
 * photo on the worker pool, puts it into the same cache that addAvatars fills ahead of time, and
 * emits avatarReady; the row has to be painted again to show it. Caches and the set of running
 * decodes are used on the delegate's thread, while the worker gets only copies.
 */
#include "app/features/hr/pages/employee_list_delegate.h"

#include "app/theme/app_theme.h"
#include "app/features/hr/models/recruiting_records.h"
#include "app/features/hr/pages/employee_list_model.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/widgets/employee_avatar.h"
#include "app/features/hr/widgets/employee_profile_card.h"
#include "app/features/hr/widgets/role_badge_widget.h"
#include "app/features/hr/widgets/status_badge_widget.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/readable_tone.h"
#include "base/workers/worker_pool.h"
#include "app/widgets/cards_on_page.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

EmployeeListDelegate::EmployeeListDelegate(const EmployeeListModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model)
{
}

QSize EmployeeListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The fixed height must stay the one firstScreenRows divides by: a list 720 pixels high asks
    // for 720 / 72 + 2 = 12 avatars.
    return {option.rect.width(), rowHeight};
}

namespace {

QString avatarKey(const QString& id, qreal dpr) { return id + QLatin1Char('@') + QString::number(dpr); }

}  // namespace

void EmployeeListDelegate::addAvatars(const QHash<QString, QImage>& avatars, qreal dpr)
{
    for (auto it = avatars.begin(); it != avatars.end(); ++it) {
        auto* pixmap = new QPixmap(QPixmap::fromImage(it.value()));
        // The cost is in kilobytes at 4 bytes a pixel: 88 x 88 x 4 / 1024 gives 30, so about 546
        // such avatars fit in the 16384 allowed. At least 1 is charged, so tiny images count as
        // well. The cache owns the pixmap from here on and may delete it at once, so it must not
        // be used afterwards.
        avatars_.insert(avatarKey(it.key(), dpr), pixmap,
                        qMax(1, int(qint64(pixmap->width()) * pixmap->height() * 4 / 1024)));
    }
}

QPixmap EmployeeListDelegate::avatar(int row, qreal dpr) const
{
    const Employee& e = model_->employeeAt(row);
    const QString key = avatarKey(e.id, dpr);
    // Returned as a copy, which stays valid when the cache later drops its own.
    if (QPixmap* cached = avatars_.object(key)) return *cached;
    const QString initials = e.initials();
    if (e.photo && !e.photo->isEmpty()) decodeLater(key, *e.photo, initials, dpr);
    // Initials are drawn in a moment and shared by everyone with the same.
    const QString initialsKey = initials + QLatin1Char('@') + QString::number(dpr);
    auto it = initials_.find(initialsKey);
    if (it == initials_.end()) it = initials_.insert(initialsKey, EmployeeAvatar::render({}, initials, avatarSize, dpr));
    return *it;
}

void EmployeeListDelegate::decodeLater(const QString& key, const QByteArray& photo, const QString& initials,
                                       qreal dpr) const
{
    // A photo takes milliseconds to decode: never on the UI thread.
    if (decoding_.contains(key)) return;
    decoding_.insert(key);
    auto* self = const_cast<EmployeeListDelegate*>(this);
    auto* watcher = new QFutureWatcher<QImage>(self);
    // With self as the context the slot runs on the delegate's thread, where pixmaps may be made,
    // and is not called once the delegate is gone. The watcher is a child of the delegate and goes
    // with it.
    connect(watcher, &QFutureWatcherBase::finished, self, [self, watcher, key] {
        watcher->deleteLater();
        const QImage image = watcher->result();
        // Freed on completion, so a picture the cache has since dropped can be decoded anew.
        self->decoding_.remove(key);
        auto* pixmap = new QPixmap(QPixmap::fromImage(image));
        self->avatars_.insert(key, pixmap, qMax(1, int(qint64(pixmap->width()) * pixmap->height() * 4 / 1024)));
        emit self->avatarReady();
    });
    // Set after the connection, so a quick job's finish is not missed. The job captures values and
    // not the delegate, so it may outlive it.
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(),
        [photo, initials, dpr] { return EmployeeAvatar::renderImage(photo, initials, avatarSize, dpr); }));
}

namespace {

// The job title typed for the person, else the kind of employment.
QString kindShown(const Employee& e, const EmployeeCardFacts& facts, const HrPageWords& w)
{
    if (!facts.jobTitle.isEmpty()) return facts.jobTitle;
    // English shows the stored type as it is, Arabic goes through its label; both fall back to the
    // word for an employee.
    if (w.english) return e.employmentType.value_or(QStringLiteral("Employee"));
    return e.employmentType ? w.label(Offer::employmentTypeLabel(*e.employmentType)) : QStringLiteral("موظف");
}

}  // namespace

QString EmployeeListDelegate::shownInCard(const QString& text, bool rightToLeft)
{
    return textInLine(text, rightToLeft && !text.isEmpty());
}

// x is the edge where the badge starts: its left on a left-to-right card, its right otherwise. The
// width is returned so the caller can place the next badge. Font, pen and brush stay changed, so
// callers set their own before drawing on.
int EmployeeListDelegate::paintBadge(QPainter* p, int x, int centerY, const QString& text, const QColor& fg,
                                     const QColor& bg, int radius, bool rtl) const
{
    QFont font = p->font();
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    p->setFont(font);
    // Six pixels of room on each side: a text 40 wide gives a badge of 52.
    const int w = QFontMetrics(font).horizontalAdvance(text) + 12;
    const QRect box(rtl ? x - w : x, centerY - 9, w, 18);
    p->setPen(Qt::NoPen);
    p->setBrush(bg);
    p->drawRoundedRect(box, radius, radius);
    // The badge's tone in the shade that reads on its own tinted fill.
    p->setPen(readableTone(fg, toneOver(bg, QGuiApplication::palette().color(QPalette::Base))));
    p->drawText(box, Qt::AlignCenter, text);
    return w;
}

void EmployeeListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // employeeAt does not check the row, so the index must be a current one of model_.
    const int row = index.row();
    const Employee& e = model_->employeeAt(row);
    const EmployeeCardFacts facts = model_->factsAt(row);
    const bool rtl = option.direction == Qt::RightToLeft;
    const HrPageWords words;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Four pixels off the top and bottom leave a card of 64 in a row of 72, with 8 between
    // neighbours.
    const QRect card = option.rect.adjusted(2, 4, -2, -4);
    frames_.paint(p, QRectF(card), 10,
                  option.state & QStyle::State_MouseOver ? cardHoverFill(option.palette) : cardFill(),
                  option.palette.color(QPalette::Mid));
    const int cy = card.center().y();
    const int pad = 12;
    const QRect avatarBox(rtl ? card.right() - pad - avatarSize : card.left() + pad, cy - avatarSize / 2, avatarSize,
                          avatarSize);
    p->drawPixmap(avatarBox, avatar(row, p->device()->devicePixelRatioF()));
    // Trailing columns: department, then status.
    const QRect statusBox(rtl ? card.left() + pad : card.right() - pad - statusWidth, card.top(), statusWidth,
                          card.height());
    const QRect departmentBox(rtl ? statusBox.right() + 8 : statusBox.left() - 8 - departmentWidth, card.top(),
                              departmentWidth, card.height());
    QFont base = option.font;
    p->setFont(base);
    p->setPen(option.palette.color(QPalette::Text));
    // Absolute: a painter mirrors a plain left or right on a right-to-left page.
    // Stored texts keep their own direction on an Arabic card: "<b>Omar</b>
    // Khalil" was drawn "b>Omar</b> Khalil>".
    p->drawText(departmentBox, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                shownInCard(QFontMetrics(base).elidedText(EmployeeProfileCard::departmentText(e, facts), Qt::ElideRight,
                                                          departmentWidth),
                            rtl));
    const QString status = shownInCard(StatusBadgeWidget::displayText(e.employmentStatus), rtl);
    paintBadge(p, rtl ? statusBox.right() : statusBox.left(), cy, status, StatusBadgeWidget::textColor(e.employmentStatus),
               StatusBadgeWidget::backgroundColor(e.employmentStatus), 9, rtl);
    // The middle column: name and badges, then the job title.
    const int textStart = rtl ? avatarBox.left() - 12 : avatarBox.right() + 12;
    const int textEnd = rtl ? departmentBox.right() + 12 : departmentBox.left() - 12;
    // On a right-to-left card the start lies to the right of the end, hence the absolute value.
    // For a left-to-right row 800 wide, the text runs from 69 to 505, which is 436.
    const int textWidth = qAbs(textEnd - textStart);
    QFont nameFont = base;
    nameFont.setWeight(QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont);
    int badgesWidth = 0;
    // An estimate in the row's font, not the badge's own; 18 covers the padding of 12, the gap of
    // 4 and 2 to spare. Roles 50 and 60 wide reserve 146, leaving 290 of 436 for the name.
    for (const QString& role : facts.roles)
        badgesWidth += QFontMetrics(base).horizontalAdvance(RoleBadgeWidget::shownText(role)) + 18;
    // The name keeps at least 40 pixels, however many badges there are.
    const QString name =
        shownInCard(nameMetrics.elidedText(e.fullName(), Qt::ElideRight, qMax(40, textWidth - badgesWidth)), rtl);
    // Measured after shortening, so the badges follow right behind the visible name.
    const int nameWidth = nameMetrics.horizontalAdvance(name);
    p->setFont(nameFont);
    // The theme's title colour: a list's own text colour is the muted one of data rows.
    p->setPen(AppTheme::current().text.titleMedium.color);
    const QRect nameBox(rtl ? textStart - nameWidth : textStart, cy - 22, nameWidth, 22);
    p->drawText(nameBox, Qt::AlignVCenter, name);
    int x = rtl ? nameBox.left() - 6 : nameBox.right() + 6;
    for (const QString& role : facts.roles) {
        const int w = paintBadge(p, x, nameBox.center().y(), RoleBadgeWidget::shownText(role), RoleBadgeWidget::textColor(role),
                                 RoleBadgeWidget::backgroundColor(role), 4, rtl);
        x += rtl ? -(w + 4) : w + 4;
    }
    p->setFont(base);
    p->setPen(option.palette.color(QPalette::PlaceholderText));
    // A rectangle starts at its left edge, which on a right-to-left card is textEnd.
    const QRect typeBox(rtl ? textEnd : textStart, cy + 2, textWidth, 20);
    const QString kind =
        shownInCard(QFontMetrics(base).elidedText(kindShown(e, facts, words), Qt::ElideRight, textWidth), rtl);
    p->drawText(typeBox, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), kind);
    p->restore();
}

}  // namespace orvo

#include "moc_employee_list_delegate.cpp"
