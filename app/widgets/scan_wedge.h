// The keyboard-wedge barcode reader: a scanner "types" its code as a fast
// burst of characters ended by Enter. The wedge holds back each plain
// character key while a burst may be forming: when the next key comes more
// than kGapMs later, or no key comes within kGapMs, the held keys were typed
// by a person and are passed on, in order, to the next handlers of the key
// chain (the line editor, the shortcuts, the focused widget). A Space that
// would begin a burst while a button has the focus is the button's, at once.
// Enter after at least two quick characters ends a scan: the code is
// reported and none of its keys reaches anything else, so a scan never lands
// in the line editor. Gaps are read from the keys' own times where the window
// system gives them: a till busy for a moment (a sync storing a page) reads
// a scanner's keys late and together, and a person's too.
// UI thread; owned by the content area that reads the scans.
#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace orvo {

class ScanWedge : public QObject {
    Q_OBJECT
public:
    static constexpr int kGapMs = 100;
    // A timer later than this found the thread busy; keys that came meanwhile
    // are read before the held ones are given up, this long after.
    static constexpr int kLateMs = kGapMs / 2;
    static constexpr int kSecondLookMs = 10;
    // Characters before Enter that make a burst a scan; a lone character and
    // Enter is a person confirming a typed digit.
    static constexpr int kFewestScanCharacters = 2;
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;
    using PassOn = std::function<void(const QKeyEvent&)>;

    // `passOn` receives the keys found to be typing; a missing clock reads a
    // steady clock.
    explicit ScanWedge(PassOn passOn, Clock clock = {}, QObject* parent = nullptr);
    ~ScanWedge() override;

    // A key from the chain (KeyPress or ShortcutOverride); true when the
    // wedge holds it or it ended a scan.
    bool offer(const QKeyEvent& event);
    // The gap passed: held keys go on as typing.
    void flush();
    // The timer's work (tests call it): held keys go on, unless the timer came
    // late, when the thread was busy and keys may wait unread behind it.
    void gapPassed();
    // Tests: a clock they move themselves.
    void setClock(Clock clock) { clock_ = std::move(clock); }
    [[nodiscard]] int heldCount() const { return static_cast<int>(held_.size()); }

signals:
    // A burst ended by Enter, exactly as typed (not trimmed).
    void scanned(const QString& code);

private:
    [[nodiscard]] static bool isCharacterKey(const QKeyEvent& event);
    [[nodiscard]] static bool isEnter(const QKeyEvent& event);
    [[nodiscard]] bool startsNoScan(const QKeyEvent& event) const;
    // Milliseconds since the last held key: by the keys' own times when both have one.
    [[nodiscard]] qint64 gapSinceLast(const QKeyEvent& event, qint64 now) const;

    PassOn passOn_;
    Clock clock_;
    QTimer gapTimer_;
    std::vector<std::unique_ptr<QKeyEvent>> held_;
    qint64 lastAt_ = 0;
    quint64 lastStamp_ = 0;
    bool lookedAgain_ = false;
};

}  // namespace orvo
