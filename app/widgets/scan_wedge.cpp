/*
 * Sorts key presses into scans and typing by the time between them. offer() copies character keys
 * into held_ and restarts a timer; Enter turns enough of them into one scanned code, while a long
 * gap, another key or the timer sends them to passOn_ through flush(). Keys leave in the order
 * they came, and the gap is judged before a new key joins the held ones.
 */
#include "app/widgets/scan_wedge.h"

#include "app/widgets/accessible_names.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>

namespace orvo {

namespace {

qint64 steadyNowMs()
{
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

}  // namespace

ScanWedge::ScanWedge(PassOn passOn, Clock clock, QObject* parent)
    : QObject(parent), passOn_(std::move(passOn)), clock_(clock ? std::move(clock) : Clock(&steadyNowMs))
{
    gapTimer_.setSingleShot(true);
    gapTimer_.setInterval(kGapMs);
    connect(&gapTimer_, &QTimer::timeout, this, &ScanWedge::gapPassed);
}

ScanWedge::~ScanWedge() = default;

bool ScanWedge::isCharacterKey(const QKeyEvent& event)
{
    if (event.isAutoRepeat()) return false;
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = event.text();
    // Enter and Tab carry a control character as text, which the print test below turns away.
    if (text.size() != 1) return false;
    return text.at(0).isPrint();
}

bool ScanWedge::isEnter(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

void ScanWedge::gapPassed()
{
    if (held_.empty()) return;
    // Over 150 ms since the last key means the timer itself was late. One more look 10 ms on lets
    // waiting key events arrive first; lookedAgain_ stops a second delay, so the keys cannot be
    // held forever.
    if (!lookedAgain_ && clock_() - lastAt_ > kGapMs + kLateMs) {
        lookedAgain_ = true;
        gapTimer_.start(kSecondLookMs);
        return;
    }
    flush();
}

qint64 ScanWedge::gapSinceLast(const QKeyEvent& event, qint64 now) const
{
    const quint64 stamp = event.timestamp();
    // A stamp that runs backwards counts as 101 ms, just over the limit, and so ends the burst.
    if (stamp != 0 && lastStamp_ != 0) return stamp >= lastStamp_ ? qint64(stamp - lastStamp_) : kGapMs + 1;
    return now - lastAt_;
}

void ScanWedge::flush()
{
    gapTimer_.stop();
    lookedAgain_ = false;
    // Emptied before passing on, so a handler that calls back into the wedge finds nothing held
    // and no key goes out twice.
    auto keys = std::move(held_);
    held_.clear();
    for (const auto& key : keys) passOn_(*key);
}

bool ScanWedge::startsNoScan(const QKeyEvent& event) const
{
    // With nothing held, Space on a focused button presses it: held back, its
    // press would follow its release and press nothing. In a field it may
    // begin a code as any character does.
    if (!held_.empty() || event.key() != Qt::Key_Space || event.modifiers() != Qt::NoModifier) return false;
    const QWidget* focus = QApplication::focusWidget();
    return qobject_cast<const QAbstractButton*>(focus) || AccessibleNames::isClickable(focus);
}

bool ScanWedge::offer(const QKeyEvent& event)
{
    if (startsNoScan(event)) return false;
    // Qt asks before each key press whether a shortcut may take it: not
    // while the key may be part of a scan.
    if (event.type() == QEvent::ShortcutOverride) return isCharacterKey(event) || (isEnter(event) && !held_.empty());
    if (event.type() != QEvent::KeyPress) return false;

    const qint64 now = clock_();
    if (!held_.empty() && gapSinceLast(event, now) > kGapMs) flush();

    if (isEnter(event)) {
        // A lone "5" and Enter: the 5 is passed on first, then false lets Enter follow it in
        // order.
        if (static_cast<int>(held_.size()) < kFewestScanCharacters) {
            flush();
            return false;
        }
        QString code;
        for (const auto& key : held_) code += key->text();
        // Reset before the signal, so a slot that offers keys or flushes starts from an empty
        // wedge.
        held_.clear();
        gapTimer_.stop();
        lookedAgain_ = false;
        emit scanned(code);
        return true;
    }
    if (!isCharacterKey(event)) {
        // Anything else ends a burst: what was held was typed.
        flush();
        return false;
    }
    // Copied because Qt's event lives only while it is being delivered. The copy has no timestamp,
    // hence lastStamp_.
    held_.push_back(std::make_unique<QKeyEvent>(event.type(), event.key(), event.modifiers(), event.nativeScanCode(),
                                                event.nativeVirtualKey(), event.nativeModifiers(), event.text(),
                                                event.isAutoRepeat(), ushort(event.count())));
    lastAt_ = now;
    lastStamp_ = event.timestamp();
    lookedAgain_ = false;
    // The interval is given again because a second look leaves the timer at kSecondLookMs.
    gapTimer_.start(kGapMs);
    return true;
}

}  // namespace orvo

#include "moc_scan_wedge.cpp"
