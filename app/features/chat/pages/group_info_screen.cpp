/*
 * Shows a group's page from two independent reads: refresh() fetches the chat row, repeatedly
 * while the page is shown, and reloadMembers() fetches the member ids. Each read has a counter
 * that lets only its newest answer through. render() builds the whole page anew from the stored
 * fields, and member names that are looked up later trigger it again. Removing, leaving and
 * renaming ask the user first, then go through afterChange(), which reports a failure or runs the
 * follow-up.
 */
#include "app/features/chat/pages/group_info_screen.h"
#include "app/features/chat/models/chat_texts.h"
#include "app/theme/readable_tone.h"

#include "app/features/chat/models/chat_info_texts.h"
#include "app/features/chat/models/sender_colors.h"
#include "app/features/chat/pages/chat_info_services.h"
#include "app/features/chat/widgets/chat_avatar.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include "chat/state/future_reply.h"
#include "chat/utils/logger.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace orvo {

namespace {

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace

// Both reads start here, but the timer repeats refresh() alone, so it does not bring the member
// list up to date. The loading sign is set before the reads so that their answers replace it.
GroupInfoScreen::GroupInfoScreen(ChatInfoServices& services, QString chatId, QString fallbackName, QWidget* parent)
    : InfoPageFrame(chat_text::pick("Group info", "معلومات المجموعة"), 720, parent), services_(services), chatId_(std::move(chatId)),
      fallbackName_(std::move(fallbackName))
{
    setObjectName(QStringLiteral("groupInfoScreen"));
    refreshWhileShown(refreshMs, [this] { refresh(); });
    showLoading();
    refresh();
    reloadMembers();
}

// Reads the chat row and draws the page when it comes. The reply's context is the application, not
// the screen, so it can arrive after the screen is gone; self is null then and nothing is touched.
void GroupInfoScreen::refresh()
{
    const quint64 read = ++reads_;
    QPointer<GroupInfoScreen> self(this);
    chat::onFutureReply(services_.chat(chatId_), QCoreApplication::instance(),
                        [self, read](QFuture<std::optional<chat::Chat>> done) {
                            // With two reads under way, number 4 and number 5, the answer to 4 is
                            // dropped whichever comes first, so an older row never covers a newer
                            // one.
                            if (!self || read != self->reads_) return;
                            try {
                                self->chat_ = done.result();
                                // haveChat_ means that a read succeeded, not that a row was found:
                                // with an empty chat_ the page is still drawn, with fallbackName_
                                // in place of the name.
                                self->haveChat_ = true;
                                self->render();
                            } catch (const std::exception& error) {
                                // While the error text stands, member and name answers must not
                                // draw the page over it; the next good refresh brings the page
                                // back.
                                self->haveChat_ = false;
                                self->showMessage(chat_text::pick("Could not load group: ", "تعذر تحميل المجموعة: ") + errorText(error));
                            }
                            // Sent after a failure as well, so it tells that an answer is on the
                            // screen, not that the read worked.
                            emit self->shown();
                        });
}

// Sets the state to loading without drawing: the old tiles stay until the next render(), which
// shows dots if the members are still on their way.
void GroupInfoScreen::reloadMembers()
{
    const quint64 read = ++memberReads_;
    members_ = Members::loading;
    QPointer<GroupInfoScreen> self(this);
    chat::onFutureReply(services_.activeMembers(chatId_), QCoreApplication::instance(),
                        [self, read](QFuture<QStringList> done) {
                            if (!self || read != self->memberReads_) return;
                            try {
                                // result() is evaluated before the exchange, so if it throws,
                                // memberIds_ keeps the old ids; members_ then decides that the
                                // error is shown instead of them.
                                const QStringList before = std::exchange(self->memberIds_, done.result());
                                self->members_ = Members::ready;
                                // In the order the tiles stand, for whoever drives the screen from outside.
                                if (before != self->memberIds_)
                                    chat::Logger::info(QStringLiteral("Group info shows members: ") +
                                                       self->memberIds_.join(QLatin1Char(',')));
                            } catch (const std::exception& error) {
                                self->members_ = Members::failed;
                                self->membersError_ = errorText(error);
                            }
                            // When the members answer first, they are only stored; the chat's
                            // answer draws them.
                            if (self->haveChat_) self->render();
                            emit self->membersShown();
                        });
}

void GroupInfoScreen::render()
{
    QVBoxLayout* column = freshContent();
    QWidget* parent = content();
    column->addWidget(buildHeader(parent));
    // A missing row, a missing description and one of blanks alone all end as an empty string,
    // which gets no section.
    const QString description = chat_ ? chat_->description.value_or(QString()).trimmed() : QString();
    if (!description.isEmpty()) {
        QWidget* about = section(chat_text::pick("About", "نبذة"), parent);
        about->setObjectName(QStringLiteral("groupAbout"));
        QLabel* text = label(description, 14, false, about);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        about->layout()->addWidget(text);
        column->addWidget(about);
    }
    column->addWidget(buildMembers(parent));
    const QString title = chat_ && chat_->name && !chat_->name->isEmpty() ? *chat_->name : fallbackName_;
    QPushButton* starred = tile(chat_glyphs::star, chat_text::pick("Starred messages", "الرسائل المميزة بنجمة"),
                                palette().color(QPalette::WindowText), true, parent);
    starred->setObjectName(QStringLiteral("groupStarred"));
    connect(starred, &QPushButton::clicked, this, [this, title] { emit starredRequested(chatId_, title); });
    column->addWidget(starred);
    QPushButton* leaveTile = tile(chat_glyphs::exitToApp, chat_text::pick("Leave group", "مغادرة المجموعة"),
                                  AppTheme::current().scheme.error, false, parent);
    leaveTile->setObjectName(QStringLiteral("groupLeave"));
    connect(leaveTile, &QPushButton::clicked, this, &GroupInfoScreen::leave);
    column->addWidget(leaveTile);
    column->addStretch();
    placeContent();
}

QWidget* GroupInfoScreen::buildHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("groupHeader"));
    auto* column = new QVBoxLayout(header);
    column->setSpacing(6);
    const QString trimmed = chat_ ? chat_->name.value_or(QString()).trimmed() : QString();
    // A name of blanks alone would leave the header empty, so it counts as missing; rename()
    // derives its current name by the same rule.
    const QString shownName = trimmed.isEmpty() ? fallbackName_ : trimmed;
    const QString avatarUrl = chat_ ? chat_->avatarUrl.value_or(QString()) : QString();
    QWidget* picture = nullptr;
    // Only an address beginning with http is shown through the avatar widget; an empty or local
    // value gives the letter circle, whose 56 px radius is half its 112 px side.
    if (avatarUrl.startsWith(QLatin1String("http"))) {
        auto* avatar = new ChatAvatar(56, header);
        avatar->setSource([this, avatarUrl](const QString& id, bool refetch) {
            return services_.groupPicture(id, avatarUrl, refetch);
        });
        avatar->setUser(chatId_, shownName, avatarUrl);
        picture = avatar;
    } else {
        QLabel* letter = label(ChatInfoTexts::initialOf(shownName), 44, true, header);
        letter->setFixedSize(112, 112);
        letter->setAlignment(Qt::AlignCenter);
        letter->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 56px;")
                                  .arg(AppTheme::current().scheme.primary.name(), AppTheme::current().scheme.onPrimary.name()));
        picture = letter;
    }
    picture->setObjectName(QStringLiteral("groupPicture"));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    QLabel* name = label(shownName, 22, true, header);
    name->setObjectName(QStringLiteral("groupName"));
    name->setAlignment(Qt::AlignCenter);
    // An admin (by the local admin list; the server decides) gets a pencil
    // beside the name, in the name's own line so the members stay put.
    const QStringList admins = ChatInfoTexts::decodeIdList(chat_ ? chat_->adminIds : QString());
    const std::optional<QString> me = services_.currentUserId();
    if (me && admins.contains(*me)) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        // A stretch on each side keeps the name and the pencil together in the middle of the line.
        line->addStretch(1);
        line->addWidget(name);
        auto* rename = new QToolButton(header);
        rename->setObjectName(QStringLiteral("groupRename"));
        rename->setIcon(MaterialIcons::icon(0xe3c9 /* edit */, AppTheme::current().scheme.primary, 20));
        rename->setIconSize(QSize(20, 20));
        // The theme's tool button padding would leave the glyph no room in the name's line.
        rename->setStyleSheet(QStringLiteral("QToolButton { padding: 2px; }"));
        rename->setAutoRaise(true);
        rename->setCursor(Qt::PointingHandCursor);
        rename->setToolTip(chat_text::pick("Rename group", "إعادة تسمية المجموعة"));
        rename->setAccessibleName(rename->toolTip());
        connect(rename, &QToolButton::clicked, this, &GroupInfoScreen::rename);
        line->addWidget(rename, 0, Qt::AlignVCenter);
        line->addStretch(1);
        column->addLayout(line);
    } else {
        column->addWidget(name);
    }
    // Counted from the chat row, not from memberIds_: the two come from separate reads and can
    // differ for a moment, for instance when one has answered and the other has not.
    const int count = int(ChatInfoTexts::decodeIdList(chat_ ? chat_->participantIds : QString()).size());
    QLabel* members = label(ChatInfoTexts::memberCount(count), 14, false, header);
    members->setObjectName(QStringLiteral("groupCount"));
    members->setAlignment(Qt::AlignCenter);
    column->addWidget(members);
    return header;
}

// Draws one of four things: dots, the error, a line for an empty group, or the tiles. An empty
// memberIds_ means an empty group only once members_ is ready, so the other two states are tested
// first.
QWidget* GroupInfoScreen::buildMembers(QWidget* parent)
{
    QWidget* panel = section(chat_text::pick("Members", "الأعضاء"), parent);
    panel->setObjectName(QStringLiteral("groupMembers"));
    const QStringList adminList = ChatInfoTexts::decodeIdList(chat_ ? chat_->adminIds : QString());
    const QSet<QString> admins(adminList.begin(), adminList.end());
    const std::optional<QString> me = services_.currentUserId();
    const bool iAmAdmin = me && admins.contains(*me);
    auto add = [panel](QWidget* w) { panel->layout()->addWidget(w); };
    if (members_ == Members::loading) {
        add(label(QStringLiteral("…"), 14, false, panel));
    } else if (members_ == Members::failed) {
        QLabel* failed = label(chat_text::pick("Could not load members: ", "تعذر تحميل الأعضاء: ") + membersError_, 14, false, panel);
        failed->setObjectName(QStringLiteral("groupMembersError"));
        failed->setWordWrap(true);
        add(failed);
    } else if (memberIds_.isEmpty()) {
        add(label(chat_text::pick("No members", "لا يوجد أعضاء"), 14, false, panel));
    } else {
        for (const QString& id : memberIds_) add(memberTile(id, iAmAdmin, admins, panel));
    }
    return panel;
}

QWidget* GroupInfoScreen::memberTile(const QString& id, bool iAmAdmin, const QSet<QString>& admins, QWidget* parent)
{
    const std::optional<QString> me = services_.currentUserId();
    const bool mine = me && *me == id;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("groupMember_") + id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto* avatar = new ChatAvatar(18, row);
    avatar->setSource([this](const QString& user, bool refetch) { return services_.avatarPath(user, refetch); });
    // value() gives an empty string for a name not yet asked for as well as for one still awaited
    // or never found; all of these show as "Member".
    QString name = mine ? chat_text::pick("You", "أنت") : names_.value(id);
    if (name.isEmpty()) name = chat_text::pick("Member", "عضو");
    // contains() rather than a check for an empty name: an entry without a name says that the
    // lookup has been started, so redrawing does not repeat it.
    if (!mine && !names_.contains(id)) lookUpName(id);
    avatar->setUser(id, name);
    line->addWidget(avatar);
    QLabel* shown = label(name, 14, true, row);
    shown->setObjectName(QStringLiteral("groupMemberName"));
    // A background lightness of 0.12 counts as dark, 0.95 as light; the accent colour is picked to
    // match.
    const bool dark = AppTheme::current().scheme.background.lightnessF() < 0.5;
    // The sender's accent in a shade that reads on the panel, a row under the pointer too.
    const QColor panel = AppTheme::current().scheme.surface;
    shown->setStyleSheet(
        QStringLiteral("color: %1;").arg(readableTone(SenderColors::groupSenderAccentColor(id, dark), panel, 5.0).name()));
    line->addWidget(shown, 1);
    if (admins.contains(id)) {
        QLabel* badge = label(chat_text::pick("Admin", "مشرف"), 11, true, row);
        badge->setObjectName(QStringLiteral("groupAdminBadge"));
        badge->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 6px; padding: 1px 6px;")
                                 .arg(AppTheme::current().scheme.primary.name()));
        line->addWidget(badge, 0, Qt::AlignVCenter);
    }
    // Admins get the button on other people's rows only; for oneself there is the leave tile.
    if (iAmAdmin && !mine) {
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("groupRemove"));
        const QColor tone = readableTone(AppTheme::current().scheme.error, panel, 5.0);
        remove->setIcon(MaterialIcons::icon(chat_glyphs::removeCircleOutline, tone, 20));
        remove->setIconSize(QSize(20, 20));
        remove->setProperty("glyph", int(chat_glyphs::removeCircleOutline));
        remove->setToolTip(chat_text::pick("Remove from group", "إزالة من المجموعة"));
        remove->setAccessibleName(remove->toolTip());
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, id] { removeMember(id); });
        line->addWidget(remove);
    }
    return row;
}

void GroupInfoScreen::lookUpName(const QString& id)
{
    // The empty entry must be there before the reply, which redraws the page and so runs
    // memberTile() again. With three unknown members the first drawing starts three lookups, and
    // each name found redraws once without starting more.
    names_.insert(id, QString());
    QPointer<GroupInfoScreen> self(this);
    chat::onFutureReply(services_.user(id), QCoreApplication::instance(), [self, id](QFuture<std::optional<chat::User>> done) {
        if (!self) return;
        QString name;
        try {
            const std::optional<chat::User> user = done.result();
            if (user) name = user->displayName.trimmed();
        } catch (const std::exception&) {
        }
        // A missing user, a blank display name and a failed read all end here; the entry stays
        // empty and the tile goes on saying "Member" without another try.
        if (name.isEmpty()) return;
        self->names_.insert(id, name);
        if (self->haveChat_) self->render();
    });
}

void GroupInfoScreen::removeMember(const QString& memberId)
{
    if (!confirm({chat_text::pick("Remove member?", "إزالة العضو؟"), chat_text::pick("They will lose access to this group.", "سيفقد إمكانية الوصول إلى هذه المجموعة.")},
                 chat_text::pick("Remove", "إزالة")))
        return;
    afterChange(services_.removeMember(chatId_, memberId), QStringLiteral("Remove member failed: "),
                chat_text::pick("Could not remove: ", "تعذرت الإزالة: "), [](GroupInfoScreen& self) {
                    // The count in the header comes from the local row the removal wrote.
                    self.refresh();
                    // The tiles come from the other read; without this the removed member would
                    // stay listed.
                    self.reloadMembers();
                });
}

void GroupInfoScreen::leave()
{
    if (!confirm({chat_text::pick("Leave group?", "مغادرة المجموعة؟"), chat_text::pick("You will stop receiving messages from this group.", "ستتوقف عن تلقي الرسائل من هذه المجموعة.")},
                 chat_text::pick("Leave", "مغادرة")))
        return;
    afterChange(services_.leaveGroup(chatId_), QStringLiteral("Leave group failed: "),
                chat_text::pick("Could not leave: ", "تعذرت المغادرة: "), [](GroupInfoScreen& self) {
                    // left goes out before the request to close, so its directly connected
                    // listeners run before the page is asked to go.
                    emit self.left();
                    emit self.closeRequested({});
                });
}

void GroupInfoScreen::rename()
{
    const QString trimmed = chat_ ? chat_->name.value_or(QString()).trimmed() : QString();
    const QString current = trimmed.isEmpty() ? fallbackName_ : trimmed;
    std::optional<QString> name;
    // askName_, when set, takes the place of the dialog; either way, no value means that there is
    // no new name to store.
    if (askName_) {
        name = askName_(current);
    } else {
        bool ok = false;
        const QString typed = QInputDialog::getText(this, chat_text::pick("Rename group", "إعادة تسمية المجموعة"),
                                                    chat_text::pick("Group name", "اسم المجموعة"), QLineEdit::Normal,
                                                    current, &ok);
        if (ok) name = typed;
    }
    // The comparison ignores outer blanks: with "Team" shown, answering " Team " changes nothing.
    // Accepting an offered fallback name unchanged also writes nothing.
    if (!name || name->trimmed() == current) return;
    afterChange(services_.renameGroup(chatId_, *name), QStringLiteral("Rename group failed: "),
                chat_text::pick("Could not rename: ", "تعذرت إعادة التسمية: "),
                [](GroupInfoScreen& self) { self.refresh(); });
}

// Waits for a change and turns its end into a value: no text for success, the error text for
// failure. If a removal fails with "denied", the log gets "Remove member failed: denied" and the
// notice says "Could not remove: denied"; done does not run then.
void GroupInfoScreen::afterChange(QFuture<void> change, const QString& logText, const QString& noticeText,
                                  const std::function<void(GroupInfoScreen&)>& done)
{
    // A failure is logged where the change ends, whether the screen is still
    // open or not; the screen hears the outcome only while it lives.
    QFuture<std::optional<QString>> outcome =
        change.then([] { return std::optional<QString>(); }).onFailed([logText](const std::exception& error) {
            // This handler holds only a copy of logText and no pointer to the screen, which lets
            // it run after the screen has closed.
            chat::Logger::error(logText + errorText(error));
            return std::optional<QString>(errorText(error));
        });
    // noticeText and done are captured by value, because the caller's temporaries may be gone by
    // the time the reply comes.
    chat::onFutureReply(std::move(outcome), this, [this, noticeText, done](QFuture<std::optional<QString>> finished) {
        // A cancelled change brings no outcome: it is taken as done, as before.
        const std::optional<QString> error = finished.resultCount() > 0 ? finished.result() : std::nullopt;
        if (error) {
            showNotice(noticeText + *error);
            return;
        }
        done(*this);
    });
}

}  // namespace orvo
