/*
 * Lays out and drives the message bar: a row with the text field or the locked-recording bar, the
 * overlapping record and send buttons beside it, and a fading emoji area below. Text changes pass
 * through onTextChanged() into the shared MessageInput as a has-text flag, and the record button
 * reports into the same object. Its stateChanged signal runs refresh(), which derives from that
 * one state what is shown and enabled. Sends leave through the ComposerActions callbacks. The
 * constructor must build the widgets before the first refresh(), which uses them unchecked.
 */
#include "app/features/chat/widgets/composer.h"
#include "app/features/chat/widgets/send_arrow.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/features/chat/widgets/panel_style.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/widgets/emoji_panel.h"
#include "app/features/chat/widgets/voice_note_recorder.h"
#include "app/features/chat/widgets/voice_record_button.h"
#include "app/theme/app_theme.h"
#include "app/widgets/bidi_text_field.h"
#include "app/widgets/material_icons.h"

#include "chat/state/message_input.h"
#include "chat/utils/logger.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Side of the square that holds the record and send buttons. applyWidths() subtracts it too when
// it works out the room left for text, so the two stay in step.
constexpr int kActionSize = 48;

QToolButton* iconButton(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // A click must not pull the keyboard focus out of the text field; handlers that want the field
    // to lose it call clearFocus() themselves.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The field and the locked bar share one rounded look.
QWidget* roundedField(const QString& name, QWidget* parent)
{
    return roundedPanel(name, AppTheme::current().scheme.surface.darker(106), 24, parent);
}

}  // namespace

Composer::Composer(QTextDocument* controller, chat::MessageInput& state, ComposerActions actions, QWidget* parent)
    : QWidget(parent), controller_(controller), state_(state), actions_(std::move(actions))
{
    MaterialIcons::ensureLoaded();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    row_ = new QHBoxLayout(bar);
    // Field and locked bar both stretch by 1, but refresh() shows one at a time, so the visible
    // one takes the whole width.
    row_->addWidget(buildTextInput(), 1);
    row_->addWidget(buildLockedBar(), 1);
    row_->addWidget(buildActions(), 0, Qt::AlignBottom);
    column->addWidget(bar);

    emojiArea_ = new QWidget(this);
    emojiArea_->setObjectName(QStringLiteral("emojiArea"));
    auto* area = new QVBoxLayout(emojiArea_);
    area->setContentsMargins(0, 0, 0, 0);
    // The panel is handed field_, so buildTextInput() must have run by now.
    panel_ = new EmojiPanel(field_, [this] { onTextChanged(); }, emojiArea_);
    area->addWidget(panel_);
    emojiFade_ = new QGraphicsOpacityEffect(emojiArea_);
    // Starts transparent as well as hidden, so the first fade runs from 0 to 1. With the fixed
    // height, showing the area takes its full room at once and the opacity alone is animated.
    emojiFade_->setOpacity(0);
    emojiArea_->setGraphicsEffect(emojiFade_);
    emojiArea_->setFixedHeight(EmojiPanel::panelHeight);
    emojiArea_->hide();
    column->addWidget(emojiArea_);

    if (controller_) connect(controller_, &QTextDocument::contentsChanged, this, &Composer::onTextChanged);
    connect(&state_, &chat::MessageInput::stateChanged, this, &Composer::refresh);
    field_->installEventFilter(this);
    // Signals tell of changes from here on; a document that already holds text needs this first
    // pass. The flag goes in before refresh() reads it.
    onTextChanged();
    refresh();
    applyWidths();
}

Composer::~Composer()
{
    // The document and the recording state outlive the composer.
    if (controller_) controller_->disconnect(this);
    // Must come before the record button is deleted: a state change raised by an ending recording
    // would otherwise run refresh(), which uses voice_ after it has been set to null.
    state_.disconnect(this);
    if (field_) field_->removeEventFilter(this);
    // The button ends a recording it holds; before its recorder (maybe ours) goes.
    delete std::exchange(voice_, nullptr);
}

QWidget* Composer::buildTextInput()
{
    textInput_ = roundedField(QStringLiteral("composerInput"), this);
    auto* row = new QHBoxLayout(textInput_);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    attach_ = iconButton(QStringLiteral("attach"), textInput_);
    attach_->setToolTip(chat_text::pick("Attach", "إرفاق"));
    connect(attach_, &QToolButton::clicked, this, [this] {
        field_->clearFocus();
        emit attachRequested();
    });
    BidiTextField::Options options;
    options.document = controller_.data();
    options.onSubmitted = [this] { submit(); };
    field_ = new BidiTextField(options, textInput_);
    field_->setObjectName(QStringLiteral("composerField"));
    field_->setFrameShape(QFrame::NoFrame);
    // The pill is the field's frame: none of the application's field border and padding inside it.
    field_->setStyleSheet(QStringLiteral("QPlainTextEdit, QPlainTextEdit:focus { background: transparent; border: none; "
                                         "padding: 0px; }"));
    emojiToggle_ = iconButton(QStringLiteral("emojiToggle"), textInput_);
    emojiToggle_->setIconSize(QSize(22, 22));
    connect(emojiToggle_, &QToolButton::clicked, this, &Composer::toggleEmojiPanel);
    row->addWidget(attach_, 0, Qt::AlignBottom);
    row->addWidget(field_, 1, Qt::AlignVCenter);
    row->addWidget(emojiToggle_, 0, Qt::AlignBottom);
    return textInput_;
}

QWidget* Composer::buildLockedBar()
{
    lockedBar_ = roundedField(QStringLiteral("lockedRecordingBar"), this);
    lockedBar_->setFixedHeight(48);
    auto* row = new QHBoxLayout(lockedBar_);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(8);
    lockedDelete_ = iconButton(QStringLiteral("lockedDelete"), lockedBar_);
    lockedDelete_->setToolTip(chat_text::pick("Delete", "حذف"));
    connect(lockedDelete_, &QToolButton::clicked, this, [this] { state_.cancelRecording(); });
    auto* dot = new QLabel(lockedBar_);
    dot->setFixedSize(6, 6);
    dot->setStyleSheet(QStringLiteral("background: #E53935; border-radius: 3px;"));
    lockedTime_ = new QLabel(lockedBar_);
    lockedTime_->setObjectName(QStringLiteral("lockedTime"));
    // Width 1 and the Ignored policy keep the time's text from setting a minimum width for the
    // bar; the label takes what the stretch gives it.
    lockedTime_->setMinimumWidth(1);
    lockedTime_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(lockedDelete_);
    row->addWidget(dot);
    row->addWidget(lockedTime_, 1);
    return lockedBar_;
}

QWidget* Composer::buildActions()
{
    const ThemeData& theme = AppTheme::current();
    actionArea_ = new QWidget(this);
    actionArea_->setFixedSize(kActionSize, kActionSize);
    // Both buttons go into cell (0, 0) of this fixed square, so a swap between microphone and send
    // does not move the field beside them.
    auto* stack = new QGridLayout(actionArea_);
    stack->setContentsMargins(0, 0, 0, 0);
    // Hold to record; the button reports to the recording state.
    if (!actions_.recorder) ownRecorder_ = std::make_unique<ServiceVoiceNoteRecorder>();
    VoiceRecordButtonActions record;
    record.onSendVoice = [this](const QString& path, const QString& duration, const QList<double>& levels) {
        if (actions_.onSendVoice) actions_.onSendVoice(path, duration, levels);
    };
    record.onRecordingStart = [this] { state_.startRecording(); };
    record.onRecordingStop = [this] { state_.stopRecording(); };
    record.onRecordingLocked = [this] { state_.lockRecording(); };
    record.onDurationChanged = [this](qint64 ms) { state_.updateRecordingDuration(std::chrono::milliseconds(ms)); };
    // The two functions are kept in state_, so the send button and the bar's delete button speak
    // to the state and never to the recorder.
    record.onLockedActionsReady = [this](std::function<void()> send, std::function<void()> discard) {
        state_.setRecordingCallbacks(std::move(send), std::move(discard));
    };
    // ownRecorder_ was filled above if the caller gave no recorder, so the dereference has a
    // target either way.
    voice_ = new VoiceRecordButton(actions_.recorder ? *actions_.recorder : *ownRecorder_, std::move(record), this,
                                   actionArea_);
    voice_->setObjectName(QStringLiteral("voice"));
    send_ = iconButton(QStringLiteral("send"), actionArea_);
    send_->setAutoRaise(false);
    send_arrow::attach(send_, theme.scheme.onPrimary, 22);
    send_->setIconSize(QSize(22, 22));
    send_->setFixedSize(kActionSize, kActionSize);
    send_->setToolTip(chat_text::pick("Send", "إرسال"));
    // A radius of 24 is half of kActionSize, which turns the square into a circle. The rule names
    // the type and not the object, so it still holds when refresh() renames the button.
    send_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 24px; }")
                             .arg(theme.scheme.primary.name()));
    connect(send_, &QToolButton::clicked, this, [this] {
        if (state_.state().hasText) {
            submit();
        } else if (state_.state().isLocked) {
            // The bar returns to the field at once, the recorder may still be stopping.
            state_.sendRecording();
        }
    });
    stack->addWidget(voice_, 0, 0, Qt::AlignCenter);
    stack->addWidget(send_, 0, 0, Qt::AlignCenter);
    return actionArea_;
}

// Reduces the text to one flag: spaces and line breaks alone count as no text. The buttons follow
// through state_ and refresh(), not from here.
void Composer::onTextChanged()
{
    try {
        const QString text = controller_ ? controller_->toPlainText() : field_->toPlainText();
        state_.setHasText(!text.trimmed().isEmpty());
    } catch (const std::exception& e) {
        // The send control keeps its form until the next change.
        chat::Logger::warning(QStringLiteral("Composer text state: %1").arg(QString::fromUtf8(e.what())));
    }
}

// Common end of Enter in the field and a click on send. Enter still works when the send button is
// hidden, so blank text has to be turned down here. The document is not cleared here.
void Composer::submit()
{
    const chat::MessageInputState& s = state_.state();
    if (!s.hasText || s.isRecording) return;
    if (actions_.onSendMessage) actions_.onSendMessage();
}

void Composer::refresh()
{
    const chat::MessageInputState& s = state_.state();
    // Read before setEnabled() below changes it, so the focus is dropped on the step into
    // recording and not again at later refreshes of the same recording.
    const bool wasEnabled = field_->isEnabled();
    textInput_->setVisible(!s.isLocked);
    lockedBar_->setVisible(s.isLocked);
    voice_->setVisible(!s.hasText);
    // While locked without text both buttons are visible in the same cell, which is why send_ is
    // raised over voice_ below. Text alone hides voice_; the lock does not.
    send_->setVisible(s.hasText || s.isLocked);
    send_->setObjectName(s.hasText ? QStringLiteral("send") : QStringLiteral("locked-send"));
    send_->raise();
    field_->setEnabled(!s.isRecording);
    attach_->setEnabled(!s.isRecording);
    emojiToggle_->setEnabled(!s.isRecording);
    // A recording takes the focus from the field.
    if (wasEnabled && s.isRecording) field_->clearFocus();
    lockedTime_->setText(formatDuration(s.recordingDuration));
    applyWidths();
}

void Composer::applyWidths()
{
    const ThemeData& theme = AppTheme::current();
    compact_ = width() < compactWidth;
    const int padding = compact_ ? 12 : 16;
    row_->setContentsMargins(padding, 8, padding, 8);
    row_->setSpacing(compact_ ? 6 : 8);
    // Works from the composer's width, not the field's, and needs the spacing set just above. At
    // 360 px the text gets 360 - 24 - 6 - 48 = 282 and keeps the full form; at 320 px it gets 242,
    // under 250, so the emoji toggle goes and hint and font shrink.
    inputCompact_ = width() - 2 * padding - row_->spacing() - kActionSize < compactInputWidth;
    const int attachSize = inputCompact_ ? 20 : 24;
    attach_->setIcon(MaterialIcons::icon(chat_glyphs::add, theme.scheme.onSurface, attachSize));
    attach_->setIconSize(QSize(attachSize, attachSize));
    emojiToggle_->setVisible(!inputCompact_);
    emojiToggle_->setIcon(emojiVisible_ ? MaterialIcons::icon(chat_glyphs::keyboard, theme.scheme.primary, 22)
                                        : MaterialIcons::icon(chat_glyphs::emoji, theme.scheme.onSurface, 22));
    field_->setPlaceholderText(inputCompact_ ? chat_text::pick(compactHint, "رسالة...") : chat_text::pick(hint, "اكتب رسالة..."));
    QFont font = field_->font();
    font.setPixelSize(inputCompact_ ? 14 : theme.text.bodyLarge.size);
    if (font != field_->font()) field_->setFont(font);
    const bool lockedCompact = lockedBar_->width() < compactLockedWidth;
    const int deleteSize = lockedCompact ? 16 : 18;
    lockedDelete_->setIcon(MaterialIcons::icon(chat_glyphs::trash, theme.scheme.error, deleteSize));
    lockedDelete_->setIconSize(QSize(deleteSize, deleteSize));
    lockedTime_->setStyleSheet(QStringLiteral("font-weight: 500; font-size: %1px;").arg(lockedCompact ? 13 : 14));
}

void Composer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidths();
}

// Whole seconds, cut and not rounded; negative input counts as 0. 65999 ms gives "01:05". Minutes
// do not roll over into hours, so 3725 s gives "62:05", and from 100 minutes on the text grows a
// digit.
QString Composer::formatDuration(std::chrono::milliseconds duration)
{
    const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void Composer::toggleEmojiPanel()
{
    if (emojiVisible_) {
        setEmojiVisible(false);
        field_->setFocus();
        return;
    }
    // The field must lose the focus before the panel opens: a click into a field that still had it
    // would bring no FocusIn, and eventFilter() closes the panel on that event.
    field_->clearFocus();
    setEmojiVisible(true);
}

bool Composer::requestLeave()
{
    if (!emojiVisible_) return true;
    setEmojiVisible(false);
    return false;
}

// The flag flips at once and the fade follows, so isEmojiPanelVisible() and requestLeave() go by
// the wanted state, not by what is still on screen. A repeated request returns early and starts no
// second fade.
void Composer::setEmojiVisible(bool visible)
{
    if (visible == emojiVisible_) return;
    emojiVisible_ = visible;
    applyWidths();
    auto* fade = new QPropertyAnimation(emojiFade_, "opacity", emojiArea_);
    fade->setDuration(fadeMs);
    // No start value is set, so the animation begins at the current opacity and a panel toggled in
    // mid-fade turns round without a jump.
    fade->setEndValue(visible ? 1.0 : 0.0);
    if (visible) emojiArea_->show();
    connect(fade, &QPropertyAnimation::finished, emojiArea_, [this] {
        // The flag is read when the fade ends, not when it began, so a panel reopened in the
        // meantime is not hidden.
        if (!emojiVisible_) emojiArea_->hide();
        chat::Logger::info(emojiVisible_ ? QStringLiteral("Emoji panel shown") : QStringLiteral("Emoji panel hidden"));
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

bool Composer::eventFilter(QObject* watched, QEvent* event)
{
    // Clicking into the field closes the panel.
    if (watched == field_ && event->type() == QEvent::FocusIn && emojiVisible_) setEmojiVisible(false);
    return QWidget::eventFilter(watched, event);
}

bool Composer::event(QEvent* event)
{
    // Escape closes the panel before anything leaves the conversation.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) && emojiVisible_ &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting the ShortcutOverride makes Qt deliver Escape as a KeyPress instead of firing a
        // shortcut bound to it. The panel closes at the KeyPress: closing it at the override would
        // clear emojiVisible_, and the KeyPress that follows would pass through to the base class.
        if (event->type() == QEvent::KeyPress) setEmojiVisible(false);
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace orvo
