// The frame of ChatScreen: app bar, message area with its hints and the
// floating date, and the input area.
#include "app/features/chat/models/message_text.h"
#include "app/features/chat/models/chat_texts.h"
#include "app/features/chat/models/message_time_labels.h"
#include "app/features/chat/pages/attachment_picker.h"
#include "app/features/chat/pages/attachment_sender.h"
#include "app/features/chat/pages/bar_parts.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/pages/media_bubble_actions.h"
#include "app/features/chat/pages/reply_banner.h"
#include "app/features/chat/widgets/chat_avatar.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/features/chat/widgets/composer.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/features/chat/widgets/message_menu.h"
#include "app/features/chat/widgets/voice_bubble_controller.h"
#include "app/features/chat/widgets/voice_note_transfers.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include "chat/state/chat_input.h"
#include "chat/link_preview/link_preview_card_painter.h"
#include "chat/link_preview/link_preview_provider.h"
#include "chat/state/chat_view_state.h"
#include "chat/state/future_reply.h"
#include "chat/state/avatar_refresh_notifier.h"
#include "chat/state/paginated_messages_notifier.h"
#include "chat/state/reply_state.h"
#include "chat/utils/logger.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace orvo {

namespace {

// Builds the three parts of the conversation page and keeps them in step with its state. The
// `build` methods run once and create the widgets; the `refresh` methods can then be repeated,
// each reading the current state and setting its part anew. Signals from the list and the composer
// go out to the screen's handlers, and `title()` supplies the name for the header, the empty page
// and quoted messages. `buildBody` makes `list_`, which the action bars connect to, and
// `buildInputArea` copies `attachmentSender_`, so that must be set beforehand.
constexpr char16_t kStarIcon = 0xe838;
constexpr char16_t kSweepIcon = 0xe16c;


// The text bubble's card: asked by the normalised link the layout found,
// painted as plain text by the preview painter. The provider belongs to the
// session, so each call checks it is still there.
LinkPreviewCardSlot cardSlotOver(chat::LinkPreviewProvider* provider, const QWidget& list,
                                 Qt::LayoutDirection direction)
{
    // Both callbacks below capture this one font, so a card is measured and painted with the same
    // letters; with different fonts the text would not fit the height reserved for it.
    QFont font = list.font();
    font.setPixelSize(13);
    const qreal ratio = list.devicePixelRatioF();
    // Sizes are asked for in device pixels, and only if none was set before. At a ratio of 1.5,
    // 360 by 140 becomes 540 by 210.
    if (provider->pictureSize().isEmpty()) provider->setPictureSize(QSize(qRound(360 * ratio), qRound(140 * ratio)));
    QPointer<chat::LinkPreviewProvider> previews(provider);
    LinkPreviewCardSlot slot;
    // A height of 0 stands for no card, either because the provider is gone or because no preview
    // is known yet. `previewChanged` has the list lay the link out again later.
    slot.height = [previews, font, direction](const QString& link, double width) -> double {
        if (!previews) return 0;
        const std::optional<chat::LinkPreview> preview = previews->previewForLink(link);
        if (!preview) return 0;
        // The callback is given no text colour, so black fills the place; only the height is taken
        // from this style, and `paint` makes its own with the real colour.
        const auto style = chat::LinkPreviewCardStyle::forBubble(Qt::black, font, direction);
        return chat::LinkPreviewCardPainter::heightFor(*preview, int(width), style);
    };
    // Looks the preview up again instead of keeping the one that was measured, so nothing is
    // painted if it has gone in the meantime.
    slot.paint = [previews, font, direction](QPainter& painter, const QRectF& rect, const QString& link,
                                            const QColor& text) {
        if (!previews) return;
        const std::optional<chat::LinkPreview> preview = previews->previewForLink(link);
        if (!preview) return;
        chat::LinkPreviewCardPainter::paint(painter, rect.toRect(), *preview,
                                            chat::LinkPreviewCardStyle::forBubble(text, font, direction));
    };
    return slot;
}

// Runs `changed` whenever `widget`'s direction follows a change of language.
void installLayoutDirectionWatch(QWidget* widget, std::function<void()> changed)
{
    // An event filter lets a plain widget be watched without a subclass. The watch is a child of
    // the widget and dies with it, so `changed` may capture that widget. It returns false so that
    // the widget still handles the event itself.
    class Watch : public QObject {
    public:
        Watch(QObject* parent, std::function<void()> changed) : QObject(parent), changed_(std::move(changed)) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::LayoutDirectionChange) changed_();
            return false;
        }

    private:
        std::function<void()> changed_;
    };
    widget->installEventFilter(new Watch(widget, std::move(changed)));
}

}  // namespace

QWidget* ChatScreen::buildAppBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("chatAppBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(12);
    // The arrow needs both: a place to go back to and the wish to show it. With `onBack` alone the
    // bar has no button.
    if (args_.onBack && args_.backArrow) {
        auto* back = new QToolButton(bar);
        back->setObjectName(QStringLiteral("chatBack"));
        back->setAutoRaise(true);
        // The arrow points to where the line starts, as the language reads;
        // Arabic is the one right-to-left language, so the direction names it.
        const auto label = [back] {
            const bool rtl = back->isRightToLeft();
            back->setText(rtl ? QStringLiteral("\u2192") : QStringLiteral("\u2190"));
            back->setToolTip(rtl ? QStringLiteral("رجوع") : QStringLiteral("Back"));
        };
        // Called once for the present direction; the watch then calls it again at each change.
        label();
        installLayoutDirectionWatch(back, label);
        connect(back, &QToolButton::clicked, this, &ChatScreen::goBack);
        row->addWidget(back);
    }
    // Decides which of two members exists: `letterAvatar_` for groups and for chats without a
    // usable user id, `avatar_` otherwise. The other is not created here, so later code tests the
    // pointer before using it. The test also covers the reads of `*args_.otherUserId` in the other
    // branch.
    const bool letter = args_.isGroup || !args_.otherUserId || args_.otherUserId->isEmpty();
    if (letter) {
        letterAvatar_ = new QLabel(bar);
        letterAvatar_->setObjectName(QStringLiteral("chatLetterAvatar"));
        // A radius of 16, half of the 32 px side, makes the label a circle.
        letterAvatar_->setFixedSize(32, 32);
        letterAvatar_->setAlignment(Qt::AlignCenter);
        letterAvatar_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 16px; font-weight: 700; "
                                                    "font-size: 14px;")
                                         .arg(AppTheme::current().scheme.primary.name(),
                                              AppTheme::current().scheme.onPrimary.name()));
        row->addWidget(letterAvatar_);
    } else {
        avatar_ = new ChatAvatar(16, bar);
        avatar_->setSource([this](const QString& user, bool refetch) { return services_.avatarPath(user, refetch); });
        chat::AvatarRefreshNotifier& stamps = services_.viewState().avatarRefresh();
        avatar_->setUser(*args_.otherUserId, args_.chatName, stamps.stampOf(*args_.otherUserId));
        // A new stamp for this user sets the avatar again with `title()`, which may have changed
        // since the bar was built with `chatName`. Stamps of other users are ignored. The notifier
        // is captured by reference, which holds because the call comes from that same object.
        connect(&stamps, &chat::AvatarRefreshNotifier::stampsChanged, this, [this, &stamps](const QString& user) {
            if (args_.otherUserId && user == *args_.otherUserId) avatar_->setUser(user, title(), stamps.stampOf(user));
        });
        row->addWidget(avatar_);
    }
    titleLabel_ = new QLabel(bar);
    titleLabel_->setObjectName(QStringLiteral("chatTitle"));
    // Names are free text; as plain text, a name containing tags is shown as written instead of
    // being formatted.
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    row->addWidget(titleLabel_, 1);
    // The watch sits on the bar and not on the label: `refreshTitle` gives the label a direction
    // of its own, after which it no longer inherits the page's and would miss the change.
    installLayoutDirectionWatch(bar, [this] { refreshTitle(); });
    if (args_.isGroup) {
        auto* info = barIconButton(bar, "chatGroupInfo", chat_glyphs::infoOutline, 20);
        connect(info, &QToolButton::clicked, this, &ChatScreen::infoRequested);
        row->addWidget(info);
    }
    auto* search = barIconButton(bar, "chatSearch", chat_glyphs::search, 24, chat_text::pick("Search messages", "البحث في الرسائل"));
    connect(search, &QToolButton::clicked, this, &ChatScreen::searchRequested);
    row->addWidget(search);
    auto* more = barIconButton(bar, "chatMenu", chat_glyphs::moreVert, 24);
    auto* menu = new QMenu(more);
    const ThemeData& theme = AppTheme::current();
    // Where the theme uses its primary colour for text on surfaces, the entry takes the
    // background's text colour instead, so it does not look like an accent.
    const QColor menuText = theme.scheme.onSurface == theme.scheme.primary ? theme.scheme.onBackground : theme.scheme.onSurface;
    menu->addAction(MaterialIcons::icon(kStarIcon, menuText, 20),
                    chat_text::pick("Starred messages", "الرسائل المميزة بنجمة"), this, &ChatScreen::starredRequested);
    QWidgetAction* clear = MessageMenu::warningEntry(menu, kSweepIcon, chat_text::pick("Clear Chat", "مسح المحادثة"));
    connect(clear, &QAction::triggered, this, &ChatScreen::clearChatRequested);
    menu->addAction(clear);
    // The menu opens 40 px below the button's top edge, from its left corner.
    connect(more, &QToolButton::clicked, this, [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, 40))); });
    row->addWidget(more);
    // Has to follow the creation of the label and the letter avatar, since it fills both and asks
    // the label's parent for the direction.
    refreshTitle();
    return bar;
}

void ChatScreen::refreshTitle()
{
    const QString shown = title();
    titleLabel_->setText(shown);
    titleLabel_->setLayoutDirection(MessageText::direction(shown));
    // The name reads in its own script but sits beside the avatar, as the page reads.
    const bool rtl = titleLabel_->parentWidget()->isRightToLeft();
    // `AlignAbsolute` stops Qt from mirroring left and right by the label's own direction. An
    // Arabic name on a left-to-right page makes the label right-to-left, while `rtl` is false: the
    // text stays at the left edge, where a plain `AlignLeft` would move it to the right.
    titleLabel_->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    if (letterAvatar_) letterAvatar_->setText(shown.isEmpty() ? QString() : shown.left(1).toUpper());
}

// The list's title handed over at the click may be "Unknown User" while the
// other user's profile was not yet stored: the header follows the profile.
// Asked again whenever the messages change, until a name is found.
void ChatScreen::followContactName()
{
    // `contactTitle_` ends the search for good once a name is found, and `contactLookup_` keeps a
    // second question from starting while one is out. Groups and chats without a user id have no
    // profile to ask for.
    if (args_.isGroup || !args_.otherUserId || args_.otherUserId->isEmpty() || contactTitle_ || contactLookup_) return;
    contactLookup_ = true;
    const QString id = *args_.otherUserId;
    chat::onFutureReply(services_.viewState().user(id), this, [this, id](QFuture<std::optional<chat::User>> done) {
        // Cleared before the result is read, so a failed lookup does not block the next attempt.
        contactLookup_ = false;
        std::optional<chat::User> user;
        try {
            // `result()` throws again an exception stored in the future. Once caught, it leaves
            // `user` empty and follows the same path as a profile without a name.
            user = done.result();
        } catch (const std::exception& e) {
            chat::Logger::warning(QStringLiteral("Contact lookup: %1").arg(QString::fromUtf8(e.what())));
        }
        // The display name wins if it holds more than spaces, and is then kept as it is. A display
        // name of two spaces with the username " sam " gives "sam". With neither, the name is
        // empty and the lookup stays open for another try.
        const QString name = !user ? QString()
                             : !user->displayName.trimmed().isEmpty() ? user->displayName
                                                                      : user->username.trimmed();
        if (name.isEmpty()) {
            services_.viewState().invalidateUser(id);  // read afresh next time
            return;
        }
        contactTitle_ = name;
        refreshTitle();
        // The avatar gets the name that was found together with the current stamp, since it was
        // created with the name handed over at the start.
        if (avatar_) avatar_->setUser(id, name, services_.viewState().avatarRefresh().stampOf(id));
    });
}

QWidget* ChatScreen::buildBody()
{
    auto* area = new QWidget(this);
    auto* stack = new QVBoxLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    body_ = new QStackedWidget(area);
    auto* loading = new QProgressBar(body_);
    loading->setObjectName(QStringLiteral("chatLoading"));
    // Equal limits make the bar a busy indicator without a percentage.
    loading->setRange(0, 0);
    loading->setMaximumWidth(120);
    auto* loadingPage = new QWidget(body_);
    auto* centred = new QVBoxLayout(loadingPage);
    centred->addWidget(loading, 0, Qt::AlignCenter);
    // The empty conversation: a drawn 64 px chat-bubble outline above its two lines.
    auto* emptyPage = new QWidget(body_);
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->addStretch();
    auto* emptyIcon = new QLabel(emptyPage);
    emptyIcon->setObjectName(QStringLiteral("chatEmptyIcon"));
    emptyIcon->setAlignment(Qt::AlignCenter);
    ThemeChange::follow(emptyIcon, [emptyIcon] {
        emptyIcon->setPixmap(MaterialIcons::pixmap(0xe0cb /* chat_bubble_outline */, AppTheme::current().colors.textSecondary, 64,
                                                   emptyIcon->devicePixelRatioF()));
    });
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addSpacing(12);
    emptyHint_ = new QLabel(emptyPage);
    emptyHint_->setObjectName(QStringLiteral("chatEmptyHint"));
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setTextFormat(Qt::PlainText);
    emptyColumn->addWidget(emptyHint_);
    emptyColumn->addStretch();
    errorText_ = new QLabel(body_);
    errorText_->setObjectName(QStringLiteral("chatError"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setTextFormat(Qt::PlainText);
    errorText_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.error.name()));
    list_ = new ConversationListView(body_);
    list_->setObjectName(QStringLiteral("chatMessageList"));
    list_->setModel(&model_);
    // Collected here in full and handed to the list once, further down, after the link cards and
    // voice notes have added their parts.
    BubbleOptions options;
    options.now = now_();
    options.isGroup = args_.isGroup;
    options.chatName = args_.chatName;
    options.currentUserId = services_.currentUserId().value_or(QString());
    options.rightToLeft = layoutDirection() == Qt::RightToLeft;
    if (args_.isGroup) options.senderName = [this](const QString& user) { return services_.senderName(user); };
    // The quoted message's own author, on both sides of the conversation.
    options.quotedAuthor = [this](const QString& quotedId) -> std::optional<QString> {
        for (const chat::Message* m : model_.messages()) {
            if (m->id != quotedId) continue;
            const std::optional<QString> me = services_.currentUserId();
            if (me && m->senderId == *me) return chat_text::pick("You", "أنت");
            if (!args_.isGroup) return title();
            const QString name = services_.senderName(m->senderId);
            return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
        }
        return std::nullopt;
    };
    if (chat::LinkPreviewProvider* previews = services_.linkPreviews()) {
        cardSlot_ = cardSlotOver(previews, *list_, options.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // The options keep only the address, so the slot is a member of the screen; a local one
        // would be gone when the list first paints.
        options.card = &cardSlot_;
        connect(previews, &chat::LinkPreviewProvider::previewChanged, list_, &ConversationListView::relayOutCardLink);
    }
    if (const VoiceNoteParts* voice = services_.voiceNotes()) {
        // The controller finds messages by id at the moment it needs them instead of holding
        // pointers into the model. The cast on the last return gives both returns the same type,
        // which the lambda needs to compile.
        voiceBubbles_ = std::make_unique<VoiceBubbleController>(*voice, *list_, [this](const QString& id) {
            for (const chat::Message* m : model_.messages()) {
                if (m->id == id) return m;
            }
            return static_cast<const chat::Message*>(nullptr);
        });
        // The options get a plain pointer, and the screen keeps ownership through `voiceBubbles_`.
        options.voice = voiceBubbles_.get();
        connect(voiceBubbles_.get(), &VoiceBubbleController::failed, this,
                [this](const QString& text) { EnhancedSnackBar::showError(this, text, std::chrono::milliseconds(3000)); });
    }
    list_->setOptions(options);
    list_->setMediaThumbnails(makeMediaThumbnails(list_));
    if (MediaBubbleServices* media = services_.mediaBubbles()) {
        mediaActions_ = new MediaBubbleActions(list_, &model_, media, this);
        mediaActions_->setMessageActions(services_.messageActions());
        // Forwarding from a media bubble takes the same method as the menu, including its refusal
        // of messages not yet sent.
        mediaActions_->setForward([this](const QString& messageId) { forwardMessage(messageId); });
    }
    // The loading page has to be added first, because `refreshBody` selects it by index 0; the
    // other pages are selected by their widget.
    body_->addWidget(loadingPage);
    body_->addWidget(emptyHint_->parentWidget());
    body_->addWidget(errorText_);
    body_->addWidget(list_);
    stack->addWidget(body_);

    connect(list_, &ConversationListView::replyRequested, this, &ChatScreen::handleReply);
    connect(list_, &ConversationListView::resendRequested, this, &ChatScreen::resend);
    connect(list_, &ConversationListView::quotedTapped, this, &ChatScreen::scrollToMessage);
    connect(list_, &ConversationListView::linkActivated, this, &ChatScreen::openLinkAsked);
    connect(list_, &ConversationListView::placeChanged, this, &ChatScreen::refreshFloatingLabel);

    // A child of the area but not of its layout, so it floats over the messages. Mouse events pass
    // through it, and scrolling or clicking under the label still reaches the list.
    floatingLabel_ = new QLabel(area);
    floatingLabel_->setObjectName(QStringLiteral("chatFloatingDate"));
    floatingLabel_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    floatingLabel_->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px; padding: 4px 12px;")
                                      .arg(AppTheme::current().scheme.surface.name()));
    // The label is shown and hidden by opacity alone. `refreshFloatingLabel` fetches this effect
    // with an unchecked cast, so the label must keep an opacity effect.
    auto* fade = new QGraphicsOpacityEffect(floatingLabel_);
    fade->setOpacity(0);
    floatingLabel_->setGraphicsEffect(fade);
    floatingLabel_->move(0, 8);
    return area;
}

// The first match wins. An error covers even messages already loaded. Loading has its page only
// while the model is empty, so fetching more with 30 messages on screen leaves the list in place.
// Without `window_` there is neither error nor loading, and the model alone decides.
void ChatScreen::refreshBody()
{
    if (!body_) return;
    const chat::PaginatedMessagesState* state = window_ ? &window_->state() : nullptr;
    if (state && state->error) {
        errorText_->setText(chat_text::pick("Error loading messages: ", "تعذّر تحميل الرسائل: ") + *state->error);
        body_->setCurrentWidget(errorText_);
    } else if (state && state->isLoading && model_.isEmpty()) {
        body_->setCurrentIndex(0);
    } else if (model_.isEmpty()) {
        emptyHint_->setText(chat_text::pick("Start a conversation\nSend a message to ", "ابدأ محادثة\nأرسل رسالة إلى ") + title());
        body_->setCurrentWidget(emptyHint_->parentWidget());
    } else {
        body_->setCurrentWidget(list_);
    }
}

// Called whenever the list's place changes, so it does little when neither the date nor the
// visibility differs. A negative index means no label; the old text then stays in place while it
// fades out.
void ChatScreen::refreshFloatingLabel()
{
    const int index = MessageTimeLabels::floatingLabelIndex(list_->offsetFromBottom(), int(model_.messages().size()));
    auto* fade = static_cast<QGraphicsOpacityEffect*>(floatingLabel_->graphicsEffect());
    const double target = index < 0 ? 0 : 1;
    if (index >= 0) {
        const QString text =
            MessageTimeLabels::dateSeparator(model_.messages()[std::size_t(index)]->createdAt.toQDateTime(), now_());
        // Size and position are worked out only for a new text. On a screen 400 px wide, a label
        // of 100 px is placed at x = 150.
        if (text != floatingLabel_->text()) {
            floatingLabel_->setText(text);
            floatingLabel_->adjustSize();
            floatingLabel_->move((width() - floatingLabel_->width()) / 2, 8);
        }
        floatingLabel_->raise();
    }
    // The target of the last fade is remembered on the effect, so further scrolling does not
    // restart it. `isValid` is needed because a property that was not set also reads as 0 and
    // would pass for a finished fade to 0.
    if (fade->property("target").toDouble() == target && fade->property("target").isValid()) return;
    fade->setProperty("target", target);
    // No start value is given, so the fade begins at the present opacity and a change of direction
    // halfway does not jump. The animation deletes itself when it ends.
    auto* anim = new QPropertyAnimation(fade, "opacity", fade);
    anim->setDuration(150);
    anim->setEndValue(target);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget* ChatScreen::buildInputArea()
{
    inputArea_ = new QWidget(this);
    auto* column = new QVBoxLayout(inputArea_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    notMember_ = new QLabel(QStringLiteral("\u26D4  ") + chat_text::pick(notMemberText, "لا يمكنك إرسال رسائل إلى هذه المجموعة لأنك لم تعد عضوًا فيها."), inputArea_);
    notMember_->setObjectName(QStringLiteral("chatNotMember"));
    static_cast<QLabel*>(notMember_)->setWordWrap(true);
    notMember_->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 8px; padding: 12px; margin: 8px;")
                                  .arg(AppTheme::current().scheme.outline().name()));
    replyBanner_ = new ReplyBanner(inputArea_);
    // Cancelling only clears the reply state; hiding the banner is left to `refreshInputArea`,
    // which reads that state.
    connect(replyBanner_, &ReplyBanner::cancelled, this, [this] { reply_->clearReply(); });
    // This screen's own text: a draft never follows the user into another conversation.
    input_ = std::make_shared<chat::ChatInput>();
    recording_ = services_.viewState().messageInput();
    ComposerActions actions;
    actions.onSendMessage = [this] { sendMessage(); };
    // The lambdas copy this pointer now, so a sender set on the screen later would not reach them.
    AttachmentSender* media = attachmentSender_;
    actions.onSendImage = [media](const QString& p, const std::optional<QString>& c, bool once) { media->sendImage(p, c, once); };
    actions.onSendVideo = [media](const QString& p, const std::optional<QString>& c, bool once) { media->sendVideo(p, c, once); };
    actions.onSendDocument = [media](const QString& p, const QString& n, const QString& m) { media->sendDocument(p, n, m); };
    actions.onSendVoice = [media](const QString& p, const QString& d, const QList<double>& w) { media->sendVoice(p, d, w); };
    // Must be copied before `actions` is moved into the composer on the next line; afterwards its
    // callbacks may be empty. The composer and the picker thus send through the same functions.
    AttachmentSends sends{actions.onSendImage, actions.onSendVideo, actions.onSendDocument};
    composer_ = new Composer(input_->state().controller, *recording_, std::move(actions), inputArea_);
    attachmentPicker_ = new AttachmentPicker(composer_, std::move(sends), this);
    connect(composer_, &Composer::attachRequested, attachmentPicker_, &AttachmentPicker::showAttachmentOptions);
    // The name carries the chat id, or "null" before there is one; `refreshInputArea` renews it
    // when the id becomes known.
    composer_->setObjectName(QStringLiteral("message_input_") + currentChatId_.value_or(QStringLiteral("null")));
    column->addWidget(notMember_);
    column->addWidget(replyBanner_);
    column->addWidget(composer_);
    return inputArea_;
}

void ChatScreen::refreshInputArea()
{
    if (!inputArea_) return;
    // Someone no longer in the group sees the notice in place of the composer, and the reply
    // banner is hidden as well. A chat with one person is not affected by `isParticipant_`.
    const bool removed = args_.isGroup && !isParticipant_;
    notMember_->setVisible(removed);
    composer_->setVisible(!removed);
    composer_->setObjectName(QStringLiteral("message_input_") + currentChatId_.value_or(QStringLiteral("null")));
    const chat::ReplyState& state = reply_->state();
    // A reply shows if it names no chat, if this screen has no chat id yet, or if the two match.
    // One begun in chat A stays hidden while B is open, but its state is kept.
    const bool replying = !removed && state.isReplying() &&
                          (!state.chatId || state.chatId->isEmpty() || !currentChatId_ || *state.chatId == *currentChatId_);
    if (!replying) {
        replyBanner_->hide();
        return;
    }
    // `replyingTo` is read without a check here, relying on `isReplying()` having been true above.
    replyBanner_->show(state.replyPreviewText(), state.senderName, state.mediaPath(), state.replyingTo->type);
}

void ChatScreen::openLinkAsked(const QString& link)
{
    const QString url = link.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                                link.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
                            ? link
                            : QStringLiteral("https://") + link;
    // Sent before the dialog is built, with the completed address, so a listener sees the same
    // text as the user.
    emit linkConfirmationRequested(url);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("openLinkDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(chat_text::pick("Open Link", "فتح الرابط"));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(new QLabel(chat_text::pick("Are you sure you want to open this link?", "هل تريد فتح هذا الرابط؟"), dialog));
    auto* shown = new QLabel(url, dialog);
    // The address comes from a message, so it is shown as plain text and not formatted; it is the
    // very string that is opened on acceptance.
    shown->setTextFormat(Qt::PlainText);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(shown);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(chat_text::pick("Cancel", "إلغاء"), QDialogButtonBox::RejectRole);
    buttons->addButton(chat_text::pick("Open Link", "فتح الرابط"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The address is captured by value because `open()` below returns at once and this method is
    // long finished when the button is pressed. With the dialog as context, the connection ends
    // with it.
    connect(buttons, &QDialogButtonBox::accepted, dialog, [this, dialog, url] {
        dialog->accept();
        // A false answer means the desktop did not take the address; the message then appears on
        // the screen itself, because the dialog has already closed.
        if (QDesktopServices::openUrl(QUrl(url))) return;
        chat::Logger::warning(QStringLiteral("\u274C Cannot launch URL: ") + url);
        EnhancedSnackBar::showError(this, chat_text::pick("Could not open link", "تعذّر فتح الرابط"), std::chrono::milliseconds(2000));
    });
    column->addWidget(buttons);
    dialog->open();
}

}  // namespace orvo
