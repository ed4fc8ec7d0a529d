/*
 * Searches for user names while one is typed, offers the matches in a card under the field and
 * keeps in confirmed_ the one name that was picked or that the directory acknowledged. Edits pass
 * through onTextChanged(), which starts a search or voids the running one; the answer opens or
 * closes the panel, and a click there comes back through selectSuggestion(). Enter takes the other
 * route and asks whether the typed name exists. Answers can arrive after further typing, so
 * search() checks a token and validateTyped() the text before acting on them.
 */
#include "app/features/shared_contacts/widgets/username_autocomplete.h"

#include "app/features/shared_contacts/widgets/contact_text.h"

#include "app/core/app_logger.h"
#include "app/pages/busy_spinner.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr int kGap = 4;
constexpr int kMaxHeight = 200;
constexpr int kAvatar = 32;
// The card is white in every theme, so its texts keep their own dark colours.
const QColor kCardBorder(0xE0, 0xE0, 0xE0);
const QColor kNameColor(0x21, 0x21, 0x21);
const QColor kHandleColor(0x61, 0x61, 0x61);

QPixmap personAvatar(qreal ratio)
{
    // Drawn at device resolution but in logical units: at a ratio of 1.5 the pixmap holds 48 by 48
    // pixels, while the painter still works in 32 by 32, with the icon 6 in from the edges.
    QPixmap pm(QSize(kAvatar, kAvatar) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xEE, 0xEE, 0xEE));
    p.drawEllipse(QRectF(0, 0, kAvatar, kAvatar));
    const int icon = 20;
    p.drawPixmap((kAvatar - icon) / 2, (kAvatar - icon) / 2,
                 MaterialIcons::pixmap(MaterialIcons::person, QColor(0x75, 0x75, 0x75), icon, ratio));
    return pm;
}

QWidget* suggestionRow(const UserProfile& profile, qreal ratio)
{
    auto* row = new QWidget;
    // The row lies on top of its list item; letting the mouse through is what makes hover and
    // itemClicked work in the list.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 6, 12, 6);
    h->setSpacing(10);
    auto* avatar = new QLabel(row);
    avatar->setObjectName(QStringLiteral("suggestionAvatar"));
    avatar->setFixedSize(kAvatar, kAvatar);
    avatar->setPixmap(personAvatar(ratio));
    h->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // Without a display name the user name stands in for it, and the second line is left out so
    // the name doesn't appear twice.
    const QString display = profile.displayName.isEmpty() ? profile.username : profile.displayName;
    auto* name = new QLabel(display, row);
    name->setObjectName(QStringLiteral("suggestionName"));
    TextLook::apply(name, 14, QFont::DemiBold, kNameColor);
    // The card is white in every theme: its texts keep their dark ink, which
    // the dark theme's label colour (light grey) replaced.
    name->setStyleSheet(QStringLiteral("color: %1;").arg(kNameColor.name()));
    texts->addWidget(name);
    if (display != profile.username) {
        auto* handle = new QLabel(QLatin1Char('@') + profile.username, row);
        handle->setObjectName(QStringLiteral("suggestionUsername"));
        TextLook::apply(handle, 12, QFont::Normal, kHandleColor);
        handle->setStyleSheet(QStringLiteral("color: %1;").arg(kHandleColor.name()));
        texts->addWidget(handle);
    }
    h->addLayout(texts, 1);
    return row;
}

}  // namespace

// A transparent layer over the whole window (but the field itself, which
// keeps its presses) holding the card of suggestions under the field.
class SupabaseUsernameAutocomplete::Panel : public QWidget {
public:
    // The parent is the field's window, so the panel can reach beyond the field, but it doesn't
    // move, hide or die with it: place(), hideEvent() and the destructor see to that.
    explicit Panel(SupabaseUsernameAutocomplete* field) : QWidget(field->window()), field_(field)
    {
        setObjectName(QStringLiteral("usernameSuggestionLayer"));
        card_ = new QFrame(this);
        card_->setObjectName(QStringLiteral("usernameSuggestionCard"));
        card_->setStyleSheet(QStringLiteral("#usernameSuggestionCard { background: #FFFFFF; border: 1px solid %1;"
                                            " border-radius: 8px; }")
                                 .arg(kCardBorder.name()));
        auto* shadow = new QGraphicsDropShadowEffect(card_);
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, 60));
        card_->setGraphicsEffect(shadow);
        stack_ = new QStackedLayout(card_);
        stack_->setContentsMargins(1, 4, 1, 4);
        list_ = new QListWidget(card_);
        list_->setObjectName(QStringLiteral("usernameSuggestions"));
        list_->setFrameShape(QFrame::NoFrame);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->setFocusPolicy(Qt::NoFocus);  // typing stays in the field
        list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; }"
                                            " QListWidget::item { border: none; }"
                                            " QListWidget::item:hover, QListWidget::item:selected { background: #F2F2F2; }"));
        // Page 0 is the list and page 1 the spinner; showRows(), showBusy() and place() rely on
        // this order.
        stack_->addWidget(list_);
        auto* busy = new QWidget(card_);
        auto* centre = new QHBoxLayout(busy);
        centre->addWidget(new BusySpinner(20, busy), 0, Qt::AlignCenter);
        stack_->addWidget(busy);
        connect(list_, &QListWidget::itemClicked, field_,
                [f = field_](QListWidgetItem* item) { f->selectSuggestion(item->data(Qt::UserRole).toString()); });
    }

    QListWidget* list() const { return list_; }

    void showRows(const QList<UserProfile>& rows)
    {
        list_->clear();
        for (const UserProfile& p : rows) {
            auto* item = new QListWidgetItem(list_);
            item->setData(Qt::UserRole, p.username);
            QWidget* row = suggestionRow(p, devicePixelRatioF());
            // The item makes room by this hint, not by the widget. The row has no parent until
            // setItemWidget() hands it to the list.
            item->setSizeHint(row->sizeHint());
            list_->setItemWidget(item, row);
        }
        stack_->setCurrentIndex(0);
        place();
    }
    void showBusy()
    {
        stack_->setCurrentIndex(1);
        place();
    }

    // Follows the window's size and the field's place in it.
    void place()
    {
        QWidget* window = parentWidget();
        setGeometry(window->rect());
        const QRect field(field_->mapTo(window, QPoint(0, 0)), field_->size());
        int content = 0;
        if (stack_->currentIndex() == 0)
            for (int i = 0; i < list_->count(); ++i) content += list_->item(i)->sizeHint().height();
        else
            content = 40;
        const QMargins m = stack_->contentsMargins();
        // QRect::bottom() is the last line inside the field, hence the 1: a field at 100 with
        // height 36 has bottom 135, and the card starts at 140. Three rows of 44 with margins of 4
        // and 4 make it 140 high; five would make 228 and are held at 200.
        card_->setGeometry(field.left(), field.bottom() + 1 + kGap, field.width(),
                           std::min(kMaxHeight, content + m.top() + m.bottom()));
        // Cuts the field out of the layer, so that presses there still reach it. The panel starts
        // at the window's origin, so window coordinates hold in it too.
        setMask(QRegion(rect()) - QRegion(field));
        raise();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!card_->geometry().contains(event->position().toPoint())) field_->closePanel();
        event->accept();
    }

private:
    SupabaseUsernameAutocomplete* field_;
    QFrame* card_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QListWidget* list_ = nullptr;
};

SupabaseUsernameAutocomplete::SupabaseUsernameAutocomplete(SupabaseUserService users, QWidget* parent)
    : QLineEdit(parent), users_(std::move(users))
{
    setObjectName(QStringLiteral("usernameField"));
    setPlaceholderText(contactText("Search for username...", "ابحث عن اسم مستخدم..."));
    setClearButtonEnabled(true);
    spinner_ = new BusySpinner(16, this);
    spinner_->hide();
    connect(this, &QLineEdit::textChanged, this, &SupabaseUsernameAutocomplete::onTextChanged);
    connect(this, &QLineEdit::returnPressed, this, [this] {
        closePanel();
        validateTyped();
    });
}

// As a child of the window, an open panel would otherwise outlive the field that its field_ points
// to.
SupabaseUsernameAutocomplete::~SupabaseUsernameAutocomplete() { delete panel_.data(); }

QString SupabaseUsernameAutocomplete::validationError() const
{
    const QString t = text().trimmed();
    // The comparison is exact apart from outer spaces: with "ali" confirmed, "ali " passes and
    // "Ali" doesn't. An empty field gives no message.
    if (!t.isEmpty() && t != confirmed_) return contactText("Please select a username from the suggestions.", "الرجاء اختيار اسم مستخدم من الاقتراحات.");
    return {};
}

void SupabaseUsernameAutocomplete::onTextChanged(const QString& value)
{
    // selectSuggestion() sets the text itself; without this the picked name would be searched for
    // again.
    if (selecting_) return;
    const QString t = value.trimmed();
    if (t.isEmpty()) {
        // A raised token makes search() drop the answer still on its way, which could otherwise
        // open the card under an emptied field.
        ++searchToken_;
        searching_ = false;
        refreshBusy();
        closePanel();
        confirmed_.clear();
        return;
    }
    if (t != confirmed_) confirmed_.clear();
    if (t.size() < 2) {
        ++searchToken_;
        searching_ = false;
        refreshBusy();
        closePanel();
        return;
    }
    search(t);
}

void SupabaseUsernameAutocomplete::search(const QString& t)
{
    // If "al" and then "ali" get tokens 1 and 2, the answer holding 1 is dropped whenever it
    // comes, and the spinner stays until 2 has arrived.
    const int token = ++searchToken_;
    searching_ = true;
    refreshBusy();
    if (panel_) panel_->showBusy();
    users_.searchUsersByName(t, this, [this, token](QList<UserProfile> found) {
        if (token != searchToken_) return;  // a newer search has started
        searching_ = false;
        refreshBusy();
        suggestions_ = found;
        if (suggestions_.isEmpty()) closePanel();
        else openPanel();
    });
}

// Lets a typed name count as confirmed once the directory says it exists. A name already confirmed
// isn't asked about again.
void SupabaseUsernameAutocomplete::validateTyped()
{
    const QString t = text().trimmed();
    if (t.isEmpty() || t == confirmed_) return;
    validating_ = true;
    refreshBusy();
    askDirectory(t, [this, t](bool exists) {
        validating_ = false;
        refreshBusy();
        // Typed on meanwhile: the answer is not about what the field holds,
        // which stays as typed.
        if (text().trimmed() != t) return;
        if (exists) {
            confirmed_ = t;
            return;
        }
        // clear() emits textChanged, so onTextChanged() runs before the next line and also voids a
        // running search and closes the card.
        clear();
        confirmed_.clear();
        emit directoryRefused(contactText("Username does not exist in Supabase. Please select from the suggestions.", "اسم المستخدم غير موجود في Supabase. الرجاء الاختيار من الاقتراحات."));
    });
}

// Leaves the field as it is: neither confirmed_ nor the spinner changes, and the answer goes to
// the caller alone.
void SupabaseUsernameAutocomplete::checkTyped(std::function<void(bool exists)> answer)
{
    askDirectory(text().trimmed(), std::move(answer));
}

void SupabaseUsernameAutocomplete::askDirectory(const QString& name, std::function<void(bool exists)> answer)
{
    users_.usernameExists(name, this, std::move(answer));
}

void SupabaseUsernameAutocomplete::selectSuggestion(const QString& username)
{
    selecting_ = true;
    // With no suggestions left, a later click in the field doesn't bring the old card back through
    // mousePressEvent().
    suggestions_.clear();
    setText(username);
    confirmed_ = username;
    closePanel();
    clearFocus();
    selecting_ = false;
}

bool SupabaseUsernameAutocomplete::isPanelOpen() const { return panel_ && panel_->isVisible(); }

QListWidget* SupabaseUsernameAutocomplete::suggestionList() const { return panel_ ? panel_->list() : nullptr; }

void SupabaseUsernameAutocomplete::openPanel()
{
    // The old panel goes even if no new one can open: a hidden field has no place to show it
    // under, and a field that is its own window has no surroundings to cover.
    closePanel();
    if (!isVisible() || window() == this) return;
    panel_ = new Panel(this);
    panel_->showRows(suggestions_);
    // The card follows the field when the window resizes or a scroll area moves it.
    for (QWidget* w = this; w; w = w->isWindow() ? nullptr : w->parentWidget()) w->installEventFilter(this);
    panel_->show();
}

void SupabaseUsernameAutocomplete::closePanel()
{
    if (!panel_) return;
    for (QWidget* w = this; w; w = w->isWindow() ? nullptr : w->parentWidget()) w->removeEventFilter(this);
    panel_->hide();
    // Deleted later, because the call can come from the panel's own mouse handler or its list's
    // itemClicked, which still have to return. Clearing panel_ makes it count as closed at once.
    panel_->deleteLater();
    panel_ = nullptr;
}

void SupabaseUsernameAutocomplete::refreshBusy()
{
    // A search and a validation can overlap, so the spinner goes once both have ended.
    const bool busy = searching_ || validating_;
    // The progress takes the clear button's place while the directory works.
    setClearButtonEnabled(!busy);
    spinner_->setVisible(busy);
    const int pad = busy ? spinner_->width() + 8 : 0;
    // Only the trailing side: the leading one may hold the room of a leading icon.
    const QMargins m = textMargins();
    // The trailing side is the left one in a right-to-left layout. A spinner 16 wide reserves 24
    // there while busy.
    setTextMargins(isRightToLeft() ? pad : m.left(), m.top(), isRightToLeft() ? m.right() : pad, m.bottom());
}

void SupabaseUsernameAutocomplete::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // Shows the last matches again without a new search.
    if (!text().trimmed().isEmpty() && !suggestions_.isEmpty()) openPanel();
}

void SupabaseUsernameAutocomplete::hideEvent(QHideEvent* event)
{
    closePanel();
    QLineEdit::hideEvent(event);
}

void SupabaseUsernameAutocomplete::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const int y = (height() - spinner_->height()) / 2;
    // The 8 matches the one in refreshBusy(): in a field of 200 by 36, a spinner of 16 by 16 sits
    // at 176, 10, or at 8, 10 in a right-to-left layout.
    spinner_->move(isRightToLeft() ? 8 : width() - spinner_->width() - 8, y);
}

bool SupabaseUsernameAutocomplete::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Sees the events of the field and its ancestors up to the window, where openPanel() installed
    // it. A widget's geometry is already updated when its Resize or Move arrives, so place() reads
    // current values.
    if (panel_ && watched->isWidgetType() &&
        (type == QEvent::Resize || type == QEvent::Move || type == QEvent::LayoutRequest))
        panel_->place();
    return QLineEdit::eventFilter(watched, event);
}

}  // namespace orvo

#include "moc_username_autocomplete.cpp"
