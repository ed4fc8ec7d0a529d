#include "app/features/nursery/widgets/student_side_panel.h"

#include "app/features/contacts/services/note_attachments.h"
#include "app/features/contacts/widgets/contact_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/utils/phone_number_utils.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

QString studentFullName(const db::Student& s) { return s.firstName + QLatin1Char(' ') + s.lastName; }

QLabel* panelLabel(const QString& text, QWidget* parent, int pointSize = 10, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(pointSize);
    if (bold) f.setWeight(QFont::DemiBold);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

QFrame* panelCard(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("studentPanelCard"));
    f->setStyleSheet(QStringLiteral("#studentPanelCard { border: 1px solid rgba(0,0,0,30); border-radius: 10px; }"));
    return f;
}

QLabel* panelAvatar(const QString& letters, QWidget* parent, const QByteArray* photo = nullptr)
{
    auto* a = new QLabel(parent);
    a->setFixedSize(48, 48);
    a->setAlignment(Qt::AlignCenter);
    QImage image;
    if (photo && !photo->isEmpty()) image.loadFromData(*photo);
    if (!image.isNull()) {
        a->setPixmap(QPixmap::fromImage(image.scaled(48, 48, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
    } else {
        a->setText(letters);
        a->setStyleSheet(QStringLiteral("background: rgba(33,150,243,40); border-radius: 24px; font-weight: bold;"));
    }
    return a;
}

}  // namespace

StudentSidePanel::StudentSidePanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    views_ = new QStackedWidget(this);
    detailsScroll_ = new QScrollArea(views_);
    detailsScroll_->setWidgetResizable(true);
    detailsScroll_->setFrameShape(QFrame::NoFrame);
    detailsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statementScroll_ = new QScrollArea(views_);
    statementScroll_->setWidgetResizable(true);
    statementScroll_->setFrameShape(QFrame::NoFrame);
    statementScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    views_->addWidget(detailsScroll_);
    views_->addWidget(statementScroll_);
    layout->addWidget(views_);
}

QString StudentSidePanel::balanceText(double balanceUsd)
{
    return CurrencyService::formatMainCurrency(CurrencyService::convertFromUSD(balanceUsd));
}

QString StudentSidePanel::attendanceText(const QMap<QString, int>& stats, bool loading)
{
    const QString dash = QStringLiteral("\u2014");
    const int total = stats.value(QStringLiteral("total"));
    if (loading || total <= 0) return dash;
    return QStringLiteral("%1/%2").arg(stats.value(QStringLiteral("present"))).arg(total);
}

QString StudentSidePanel::viewAllText(int noteCount)
{
    if (noteCount <= kShownNotes) return {};
    return contactText("View All", "عرض الكل") + QStringLiteral(" (+%1)").arg(noteCount - kShownNotes);
}

QString StudentSidePanel::chipLabel(const QString& name)
{
    return name.size() > 12 ? name.left(9) + QStringLiteral("...") : name;
}

std::vector<NoteChip> StudentSidePanel::chipsOf(const db::StudentNote& note)
{
    if (!note.attachmentNames || note.attachmentNames->isEmpty() || !note.attachmentData ||
        note.attachmentData->isEmpty())
        return {};
    const NoteAttachments a = NoteAttachmentCodec::decode(note.attachmentNames, note.attachmentData,
                                                          note.attachmentTypes,
                                                          QStringLiteral("Error parsing note attachments"));
    std::vector<NoteChip> chips;
    for (int i = 0; i < a.size() && i < int(a.data.size()); ++i) {
        const QString type = i < a.types.size() ? a.types[i] : QString::fromLatin1(kOctetStream);
        chips.push_back({chipLabel(a.names[i]), a.names[i], type, a.data[i]});
    }
    return chips;
}

bool StudentSidePanel::hasBalance(const db::Student& s)
{
    return (s.contactId && !s.contactId->isEmpty()) || (s.parentContactId && !s.parentContactId->isEmpty());
}

void StudentSidePanel::setData(const StudentPanelData& data)
{
    data_ = data;
    rebuildDetails();
    if (statementShown()) rebuildStatement();
}

void StudentSidePanel::showStatement(bool shown)
{
    if (shown) rebuildStatement();
    views_->setCurrentWidget(shown ? statementScroll_ : detailsScroll_);
}

bool StudentSidePanel::statementShown() const { return views_->currentWidget() == statementScroll_; }

QStringList StudentSidePanel::shownTexts() const { return visibleTexts(views_->currentWidget()); }

QStringList StudentSidePanel::visibleTexts(const QWidget* root)
{
    QStringList out;
    for (const QObject* child : root->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (!w || w->isHidden()) continue;
        if (const auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty()) out << l->text();
        if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty()) out << b->text();
        out << visibleTexts(w);
    }
    return out;
}

void StudentSidePanel::rebuildDetails()
{
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(12, 8, 12, 12);
    col->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->addStretch();
    auto* full = new QPushButton(QStringLiteral("\u2197 ") + contactText("Full View", "عرض كامل"), body);
    full->setToolTip(contactText("Full View", "عرض كامل"));
    connect(full, &QPushButton::clicked, this, [this] { emit fullViewRequested(0); });
    auto* close = new QToolButton(body);
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(contactText("Close", "إغلاق"));
    connect(close, &QToolButton::clicked, this, &StudentSidePanel::closeRequested);
    header->addWidget(full);
    header->addWidget(close);
    col->addLayout(header);

    col->addWidget(profileCard());
    if (data_.linkedContact) col->addWidget(primaryCard(*data_.linkedContact));
    if (!data_.student.parentName.isEmpty() || !data_.student.parentPhone.isEmpty()) col->addWidget(secondaryCard());
    col->addWidget(figuresRow());
    col->addWidget(notesSection());
    col->addStretch();
    delete detailsScroll_->takeWidget();
    detailsScroll_->setWidget(body);
}

QWidget* StudentSidePanel::profileCard()
{
    const db::Student& s = data_.student;
    auto* c = panelCard(this);
    auto* col = new QVBoxLayout(c);
    col->setAlignment(Qt::AlignHCenter);
    QString letters;
    if (!s.firstName.isEmpty()) letters += s.firstName.left(1).toUpper();
    if (!s.lastName.isEmpty()) letters += s.lastName.left(1).toUpper();
    col->addWidget(panelAvatar(letters, c, s.photo ? &*s.photo : nullptr), 0, Qt::AlignHCenter);
    auto* name = panelLabel(studentFullName(s), c, 13, true);
    name->setAlignment(Qt::AlignHCenter);
    col->addWidget(name);
    auto* chips = new QHBoxLayout;
    chips->addStretch();
    auto* status = panelLabel(s.status.toUpper(), c, 8, true);
    status->setWordWrap(false);
    chips->addWidget(status);
    if (data_.groupName) chips->addWidget(panelLabel(*data_.groupName, c, 8));
    chips->addStretch();
    col->addLayout(chips);
    return c;
}

QWidget* StudentSidePanel::primaryCard(const Contact& contact)
{
    auto* c = panelCard(this);
    auto* row = new QHBoxLayout(c);
    row->addWidget(panelAvatar(contact.name.isEmpty() ? QStringLiteral("?") : contact.name.left(1).toUpper(), c));
    auto* text = new QVBoxLayout;
    text->addWidget(panelLabel(contact.name, c, 11, true));
    if (contact.phoneNumber && !contact.phoneNumber->isEmpty()) text->addWidget(panelLabel(*contact.phoneNumber, c, 9));
    text->addWidget(panelLabel(QStringLiteral("Primary Parent/Guardian"), c, 8));
    row->addLayout(text, 1);
    if (contact.username && !contact.username->isEmpty()) {
        auto* message = new QToolButton(c);
        message->setText(QStringLiteral("\u2709"));
        message->setToolTip(contactText("Message", "رسالة"));
        connect(message, &QToolButton::clicked, this, [this, contact] { emit chatRequested(contact); });
        row->addWidget(message);
    }
    return c;
}

QWidget* StudentSidePanel::secondaryCard()
{
    const db::Student& s = data_.student;
    auto* c = panelCard(this);
    auto* row = new QHBoxLayout(c);
    row->addWidget(panelAvatar(s.parentName.isEmpty() ? QStringLiteral("S") : s.parentName.left(1).toUpper(), c));
    auto* text = new QVBoxLayout;
    if (!s.parentName.isEmpty()) text->addWidget(panelLabel(s.parentName, c, 11, true));
    if (!s.parentPhone.isEmpty()) text->addWidget(panelLabel(formatPhoneWithFlag(s.parentPhone), c, 9));
    text->addWidget(panelLabel(QStringLiteral("Secondary Parent/Guardian"), c, 8));
    row->addLayout(text, 1);
    if (!s.parentPhone.isEmpty()) {
        auto* call = new QToolButton(c);
        call->setText(QStringLiteral("\u260E"));
        call->setToolTip(QStringLiteral("Call"));
        connect(call, &QToolButton::clicked, this, [this, phone = s.parentPhone] { emit callRequested(phone); });
        row->addWidget(call);
    }
    return c;
}

QWidget* StudentSidePanel::figuresRow()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto tile = [box](const QString& icon, const QString& caption, const QString& value) {
        auto* b = new QPushButton(box);
        auto* l = new QVBoxLayout(b);
        l->addWidget(panelLabel(icon + QLatin1Char(' ') + caption, b, 9));
        auto* v = panelLabel(value, b, 13, true);
        v->setObjectName(QStringLiteral("value"));
        l->addWidget(v);
        b->setMinimumHeight(70);
        return b;
    };
    auto* attendance = tile(QStringLiteral("\u2714"), contactText("Attendance", "الحضور"),
                            attendanceText(data_.attendance, data_.attendanceLoading));
    connect(attendance, &QPushButton::clicked, this, &StudentSidePanel::attendanceRequested);
    row->addWidget(attendance, 1);
    if (hasBalance(data_.student)) {
        auto* balance = tile(QStringLiteral("\u25A3"), contactText("Balance", "الرصيد"),
                             data_.balanceLoading ? QStringLiteral("...") : balanceText(data_.statement.balanceUsd));
        connect(balance, &QPushButton::clicked, this, &StudentSidePanel::statementRequested);
        row->addWidget(balance, 1);
    }
    return box;
}

QWidget* StudentSidePanel::notesSection()
{
    auto* c = panelCard(this);
    auto* col = new QVBoxLayout(c);
    auto* header = new QHBoxLayout;
    header->addWidget(panelLabel(contactText("Notes", "ملاحظات"), c, 11, true));
    if (!data_.notes.empty()) header->addWidget(panelLabel(QString::number(data_.notes.size()), c, 8, true));
    header->addStretch();
    auto* add = new QPushButton(contactText("Add", "إضافة"), c);
    connect(add, &QPushButton::clicked, this, &StudentSidePanel::addNoteRequested);
    header->addWidget(add);
    col->addLayout(header);
    if (data_.notes.empty()) {
        col->addWidget(panelLabel(contactText("No notes yet", "لا توجد ملاحظات بعد"), c, 9));
        return c;
    }
    for (std::size_t i = 0; i < data_.notes.size() && i < std::size_t(kShownNotes); ++i)
        col->addWidget(noteItem(data_.notes[i]));
    const QString more = viewAllText(int(data_.notes.size()));
    if (!more.isEmpty()) {
        auto* all = new QPushButton(more, c);
        all->setFlat(true);
        connect(all, &QPushButton::clicked, this, [this] { emit fullViewRequested(3); });
        col->addWidget(all);
    }
    return c;
}

QWidget* StudentSidePanel::noteItem(const db::StudentNote& note)
{
    auto* item = new QWidget(this);
    auto* col = new QVBoxLayout(item);
    col->setContentsMargins(0, 4, 0, 4);
    const QDateTime at = note.createdAt.toQDateTime().toLocalTime();
    const QLocale english(QLocale::English);
    const QString when = english.toString(at, QStringLiteral("MMM d")) + QStringLiteral(", ") +
                         english.toString(at, QStringLiteral("h:mm AP"));
    col->addWidget(panelLabel(note.createdBy.value_or(contactText("Unknown", "غير معروف")) +
                             QStringLiteral("  \u2022  ") + when,
                         item, 8));
    auto* text = panelLabel(note.note, item, 10);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 4);
    col->addWidget(text);
    const auto chips = chipsOf(note);
    if (!chips.empty()) {
        auto* row = new QHBoxLayout;
        for (const NoteChip& chip : chips) {
            auto* b = new QPushButton(MaterialIcons::icon(chip.type.startsWith(QLatin1String("image/")) ? 0xe3f4 : 0xe226,
                                                          QColor(0x1E, 0x88, 0xE5), 16),
                                      chip.label, item);
            b->setFlat(true);
            connect(b, &QPushButton::clicked, this, [this, chip] { emit attachmentRequested(chip); });
            row->addWidget(b);
        }
        row->addStretch();
        col->addLayout(row);
    }
    return item;
}

void StudentSidePanel::rebuildStatement()
{
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(12, 8, 12, 12);
    auto* header = new QHBoxLayout;
    auto* back = new QToolButton(body);
    back->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("\u2192") : QStringLiteral("\u2190"));
    back->setToolTip(contactText("Back", "رجوع"));
    connect(back, &QToolButton::clicked, this, &StudentSidePanel::statementClosed);
    header->addWidget(back);
    auto* name = panelLabel(studentFullName(data_.student), body, 12, true);
    name->setWordWrap(false);
    header->addWidget(name, 1);
    header->addWidget(panelLabel(contactText("Balance", "الرصيد") + QStringLiteral(": ") +
                                (data_.balanceLoading ? QStringLiteral("...") : balanceText(data_.statement.balanceUsd)),
                            body, 9, true));
    col->addLayout(header);

    const auto& direct = data_.statement.direct;
    const auto& subs = data_.statement.subscription;
    if (direct.empty() && subs.empty()) {
        auto* none = panelLabel(contactText("No orders found", "لم يتم العثور على طلبات"),
                           body, 11);
        none->setAlignment(Qt::AlignCenter);
        col->addStretch();
        col->addWidget(none);
        col->addStretch();
    } else {
        int position = 0;
        auto section = [&](const QString& title, const std::vector<Invoice>& docs) {
            col->addWidget(panelLabel(title + QStringLiteral("  (%1)").arg(docs.size()), body, 10, true));
            for (const Invoice& d : docs) col->addWidget(documentCard(d, position++));
        };
        if (!direct.empty()) section(contactText("Direct Orders", "الطلبات المباشرة"), direct);
        if (!direct.empty() && !subs.empty()) col->addSpacing(12);
        if (!subs.empty())
            section(contactText("Subscription Orders (via Parent)", "طلبات الاشتراك (عبر ولي الأمر)"),
                    subs);
        col->addStretch();
    }
    delete statementScroll_->takeWidget();
    statementScroll_->setWidget(body);
}

QWidget* StudentSidePanel::documentCard(const Invoice& d, int position)
{
    // The statement's compact card: number, type and status, and the open
    // remainder in the document's own currency.
    auto* b = new QPushButton(this);
    b->setObjectName(QStringLiteral("statementDocument"));
    auto* row = new QHBoxLayout(b);
    auto* text = new QVBoxLayout;
    text->addWidget(panelLabel(QStringLiteral("#%1  %2").arg(d.id.value_or(0)).arg(d.rawOrderType), b, 10, true));
    text->addWidget(panelLabel(d.date.toLocalTime().toString(QStringLiteral("d/M/yyyy")) + QStringLiteral(" \u2022 ") +
                              paymentStatusName(d.paymentStatus).toUpper(),
                          b, 8));
    row->addLayout(text, 1);
    row->addWidget(panelLabel(CurrencyService::formatCurrency(d.historicalMainCurrency,
                                                         StudentBalanceService::outstandingAmount(d)),
                         b, 11, true));
    b->setMinimumHeight(56);
    connect(b, &QPushButton::clicked, this, [this, position] { emit documentTapped(position); });
    return b;
}

}  // namespace orvo

#include "moc_student_side_panel.cpp"
