// The composer bar at the bottom of a conversation: the text field (its
// direction follows the first strong letter; Enter sends, Shift+Enter breaks
// the line), the attach button and emoji toggle, and the send button that
// stands in for the microphone while the text is not blank; the
// locked-recording bar in place of the field while a hands-free recording
// runs; the emoji panel under the bar. It owns no message logic: sends go
// to the actions it is given. The text document and the recording state
// belong to others and outlive it. UI thread.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QGraphicsOpacityEffect;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QTextDocument;
class QToolButton;

namespace orvo::chat {
class MessageInput;
}

namespace orvo {

class BidiTextField;
class EmojiPanel;
class VoiceNoteRecorder;
class VoiceRecordButton;

struct ComposerActions {
    std::function<void()> onSendMessage;
    std::function<void(const QString& path, const QString& duration, const QList<double>& levels)> onSendVoice;
    std::function<void(const QString& path, const std::optional<QString>& caption, bool viewOnce)> onSendImage;
    std::function<void(const QString& path, const QString& fileName, const QString& mimeType)> onSendDocument;
    std::function<void(const QString& path, const std::optional<QString>& caption, bool viewOnce)> onSendVideo;
    // What the record button records with; none: the program's microphone. Outlives the composer.
    VoiceNoteRecorder* recorder = nullptr;
};

class Composer : public QWidget {
    Q_OBJECT
public:
    static constexpr int compactWidth = 400;       // the bar's
    static constexpr int compactInputWidth = 250;  // the text area's
    static constexpr int compactLockedWidth = 300;
    static constexpr int fadeMs = 200;
    static constexpr char hint[] = "Type a message...";
    static constexpr char compactHint[] = "Message...";

    Composer(QTextDocument* controller, chat::MessageInput& state, ComposerActions actions, QWidget* parent = nullptr);
    ~Composer() override;

    [[nodiscard]] BidiTextField& field() const { return *field_; }
    [[nodiscard]] EmojiPanel& emojiPanel() const { return *panel_; }
    [[nodiscard]] bool isEmojiPanelVisible() const { return emojiVisible_; }
    [[nodiscard]] bool isCompact() const { return compact_; }
    [[nodiscard]] bool isInputCompact() const { return inputCompact_; }
    [[nodiscard]] VoiceRecordButton& recordButton() const { return *voice_; }
    void toggleEmojiPanel();
    // A request to leave the conversation: refused while the emoji panel is
    // open, which closes instead.
    [[nodiscard]] bool requestLeave();
    // "mm:ss" of a recording.
    [[nodiscard]] static QString formatDuration(std::chrono::milliseconds duration);

signals:
    // The attachment sheet is asked for (the field has given up its focus).
    void attachRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTextInput();
    QWidget* buildLockedBar();
    QWidget* buildActions();
    void onTextChanged();
    void refresh();
    void applyWidths();
    void setEmojiVisible(bool visible);
    void submit();

    QPointer<QTextDocument> controller_;
    chat::MessageInput& state_;
    ComposerActions actions_;
    bool emojiVisible_ = false;
    bool compact_ = false;
    bool inputCompact_ = false;

    QHBoxLayout* row_ = nullptr;
    QWidget* textInput_ = nullptr;
    QToolButton* attach_ = nullptr;
    BidiTextField* field_ = nullptr;
    QToolButton* emojiToggle_ = nullptr;
    QWidget* lockedBar_ = nullptr;
    QToolButton* lockedDelete_ = nullptr;
    QLabel* lockedTime_ = nullptr;
    QWidget* actionArea_ = nullptr;
    VoiceRecordButton* voice_ = nullptr;
    std::unique_ptr<VoiceNoteRecorder> ownRecorder_;
    QToolButton* send_ = nullptr;
    QWidget* emojiArea_ = nullptr;
    QGraphicsOpacityEffect* emojiFade_ = nullptr;
    EmojiPanel* panel_ = nullptr;
};

}  // namespace orvo
