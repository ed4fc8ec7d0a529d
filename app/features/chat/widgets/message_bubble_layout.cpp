/*
 * Lays out one row of a conversation, once, in the constructor. A running y goes down the row
 * through the date separator, then either a system line or the sender's name, the bubble and its
 * reactions; each step adds the height it took, and the last y gives the row's height. Text goes
 * through addPiece(), which stores a finished QTextLayout with its place and colour, so the state
 * that the colours depend on must be set before. A text bubble is laid out at the greatest width,
 * measured, and laid out again if it can be narrower. warmUp() sends sample rows through the same
 * code ahead of the first real ones.
 */
#include "app/features/chat/widgets/message_bubble_layout.h"

#include "app/features/chat/widgets/message_bubble_metrics.h"
#include "app/features/chat/widgets/voice_bubble.h"
#include "app/features/chat/widgets/media_bubble_face.h"

#include "app/features/chat/models/chat_bubble_constraints.h"
#include "app/features/chat/models/chat_texts.h"
#include "app/features/chat/models/emoji_text.h"
#include "app/features/chat/widgets/emoji_font.h"
#include "app/features/chat/models/message_text.h"
#include "app/features/chat/models/message_time_labels.h"
#include "app/features/chat/models/sender_colors.h"
#include "app/theme/app_theme.h"
#include "app/widgets/idle_warm_up.h"
#include "base/workers/worker_pool.h"
#include "chat/link_preview/link_finder.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtConcurrent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace orvo {

using namespace bubble_metrics;

namespace {


const QRegularExpression& linkPattern()
{
    static const QString endings = QStringLiteral(
        "com|org|net|edu|gov|mil|int|io|co|uk|us|ca|au|de|fr|it|es|nl|be|ch|at|se|no|dk|fi|jp|cn|in|br|ru|za|mx|ar|"
        "cl|pe|ve|eg|ng|ke|gh|tz|ma|dz|ao|mw|bw|na|zm|zw|et|sd|ug|rw|bi|dj|so|er|km|sc|mu|re|yt|mg|info|biz|name|"
        "pro|aero|asia|cat|coop|jobs|mobi|museum|tel|travel|xxx|post|app|dev|page|site|website|online|store|shop|"
        "blog|news|media|tech|digital|cloud|email|live|space|world|today|guru|ninja|expert|zone|fun|life|style|"
        "design|art|photo|pics|gallery|video|music|audio|radio|tv|film|movie|games|game|play|win|bet|casino|poker|"
        "sport|fitness|health|care|clinic|doctor|hospital|pharmacy|legal|law|lawyer|finance|bank|money|loan|credit|"
        "insurance|tax|realty|estate|property|house|rent|sale|buy|deals|market|trade|exchange|business|company|"
        "solutions|services|consulting|agency|studio|group|team|club|community|network|social|chat|forum|wiki|"
        "education|academy|school|university|college|training|course|study|science|research|technology|software|"
        "code|data|systems|security|crypto|blockchain|nft|web|internet|host|server|domains|register|click|link|url|"
        "tips|guide|help|support|center|hub|portal|platform|tools|apps|mobile|android|ios|windows|mac|linux");
    // A domain ending must end there ("example.community" is not "example.com").
    static const QRegularExpression pattern(
        QStringLiteral("https?://\\S+|www\\.\\S+|\\b[a-z0-9][a-z0-9-]*[a-z0-9]\\.(?:%1)\\b(?:/\\S*)?").arg(endings),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QTextLayout::FormatRange range(int start, int length, const QTextCharFormat& format)
{
    QTextLayout::FormatRange r;
    r.start = start;
    r.length = length;
    r.format = format;
    return r;
}


}  // namespace


BubblePalette BubblePalette::fromCurrentTheme()
{
    const ThemeData& theme = AppTheme::current();
    BubblePalette p;
    p.dark = theme.isDark();
    p.primary = theme.scheme.primary;
    p.onPrimary = theme.scheme.onPrimary;
    p.surface = theme.scheme.surface;
    // The light theme's on-surface is its primary blue, which does not read on
    // the grey of received bubbles; text there follows the program's rule for
    // that case (the menus' text) and takes the on-background colour.
    p.onSurface = theme.scheme.onSurface == theme.scheme.primary ? theme.scheme.onBackground : theme.scheme.onSurface;
    // Fill of received bubbles: the dark surface made 35% brighter, or a fixed grey on a light
    // theme.
    p.container = p.dark ? theme.scheme.surface.lighter(135) : QColor(0xF0, 0xF2, 0xF5);
    p.outline = theme.scheme.outline();
    p.error = theme.scheme.error;
    p.page = theme.pageBackground;
    return p;
}

namespace {

// One font to load on the UI thread. A script the font itself lacks is drawn with a fallback font
// that has its own engine, so each sample keeps to one script and costs one short step.
struct WarmFont {
    double pixels;
    int weight;
    bool italic;
    const char* sample;  // UTF-8, one script
};

// The fonts and scripts a conversation's first rows lay out: body text,
// emoji-only text, names, the time row, "Forwarded", documents and chips.
const WarmFont kUiThreadFonts[] = {
    {MessageBubbleLayout::textPixels, QFont::Normal, false, "Hello"},
    {MessageBubbleLayout::textPixels, QFont::Normal, false, "\u0645\u0631\u062d\u0628\u0627"},
    {MessageBubbleLayout::textPixels, QFont::Normal, false, "\U0001F44D"},
    {MessageBubbleLayout::emojiPixels, QFont::Normal, false, "\U0001F44D"},
    {11, QFont::Normal, false, "12:05 AM"},
    {11, QFont::DemiBold, false, "1:05"},
    {10, QFont::Bold, false, "1x"},
    {12, QFont::Normal, false, "PDF Document"},
    {12, QFont::Normal, true, "Forwarded"},
    {12, QFont::DemiBold, false, "Unknown"},
    {13, QFont::Normal, false, "Quoted"},
    {13, QFont::DemiBold, false, "Name"},
    {14, QFont::DemiBold, false, "invoice.pdf"},
    {MessageBubbleLayout::textPixels, QFont::Normal, true, "Caption"},
};

// Set by the last warm-up step and read by isWarm(), both on the UI thread, so it needs no lock.
bool uiThreadWarm = false;

// Laying out shapes the text and loads the font engines; drawing is needed as well, since glyphs
// are rasterized only when painted. The tiny image is thrown away unread.
void layOutAndDraw(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(200);
    layout.endLayout();
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    layout.draw(&painter, {});
}

// The kinds a conversation's first rows show, each laid out and painted once
// on the UI thread: the first open then finds its glyphs rasterized, its
// icons and shapes drawn before, and pays only for its own rows.
struct WarmRow {
    const char* type;
    const char* content;  // UTF-8
    bool own;
    bool reply;
};

// The rows differ in side, script and kind so that both bubble colours, the quoted strip and each
// listed kind are drawn once. The Arabic letters come joined first and then apart, because their
// glyphs depend on their neighbours.
const WarmRow kUiThreadRows[] = {
    {"text", "The quick brown fox jumps over the lazy dog, 0123456789 (ok?) - \"yes\"; #42 @3:15 & 50% INV-2041", false, false},
    {"text", "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! \u00e9\u00e8 https://example.org/a/b?c=1", true, true},
    {"text",
     "\u0627\u0628\u062a\u062b\u062c\u062d\u062e\u062f\u0630\u0631\u0632\u0633\u0634\u0635\u0636\u0637\u0638"
     "\u0639\u063a\u0641\u0642\u0643\u0644\u0645\u0646\u0647\u0648\u064a \u0627 \u0628 \u062a \u062b \u062c \u062d "
     "\u062e \u062f \u0630 \u0631 \u0632 \u0633 \u0634 \u0635 \u0636 \u0637 \u0638 \u0639 \u063a \u0641 \u0642 \u0643 "
     "\u0644 \u0645 \u0646 \u0647 \u0648 \u064a \u0629 \u0649 \u0621 \u0623 \u0625 \u0622 \u061f\u060c 12",
     false, false},
    {"text", "\U0001F44D\U0001F600\u2764\uFE0F", true, false},
    {"image", "", false, false},
    {"video", "", true, false},
    {"voice", "", false, false},
    {"document", "", true, false},
    {"system", "Carol added Alice", false, false},
};

// Builds a message that exists nowhere else and paints it into a throwaway image. The entry holds
// a pointer to the local message, so neither the entry nor the layout may outlive this call.
void paintWarmRow(const WarmRow& r, std::size_t i)
{
    const QString me = QStringLiteral("warm-up-me");
    chat::Message m;
    m.id = QStringLiteral("warm-up-%1").arg(i);
    m.senderId = r.own ? me : QStringLiteral("warm-up-other");
    m.type = QString::fromLatin1(r.type);
    m.status = QStringLiteral("read");
    if (*r.content) m.content = QString::fromUtf8(r.content);
    if (m.type == QLatin1String("document")) m.originalFilename = QStringLiteral("invoice.pdf");
    if (m.type == QLatin1String("voice") || m.type == QLatin1String("video")) m.mediaDuration = 65'000;
    if (r.reply) {
        m.replyToMessageId = QStringLiteral("warm-up-0");
        m.replyPreview = QStringLiteral("The message before");
        m.isForwarded = true;
    }
    m.createdAt = sql::DateTime::currentDateTime();
    ConversationEntry entry;
    entry.key = m.id;
    entry.messages = {&m};
    entry.own = r.own;
    entry.date = QDate::currentDate();
    // The first row alone carries the date separator; one drawing of it is enough.
    entry.dateSeparator = i == 0;
    BubbleOptions options;
    options.now = QDateTime::currentDateTime();
    options.currentUserId = me;
    const MessageBubbleLayout layout(entry, options, BubblePalette::fromCurrentTheme());
    // At least one pixel high, because a QPainter cannot begin on an image without size.
    QImage image(int(options.listWidth), std::max(1, int(std::ceil(layout.height()))), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    layout.paint(painter, {});
}

void paintWarmScrollBar()
{
    // Its style draws and caches its pieces the first time one shows.
    QScrollBar bar(Qt::Vertical);
    // A range gives the bar a handle to draw, and render() paints it without the widget ever being
    // shown.
    bar.setRange(0, 1000);
    bar.resize(bar.sizeHint().width(), 600);
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    bar.render(&image);
}

}  // namespace

// Has two parts: a worker job for what threads share, and small steps on the UI thread for what
// each thread keeps for itself. Nothing is laid out in this call; it starts the worker or
// registers the steps.
void MessageBubbleLayout::warmUp()
{
    const auto warmOnWorker = [] {
        // Static, so that the future outlives this call and the exit routine below, which can
        // capture nothing, still reaches it.
        static QFuture<void> worker;
        // The local time offset, the two text sizes and the link pattern are each slow on first
        // use; asking for them here moves that cost off the UI thread.
        worker = QtConcurrent::run(orvo::workerPool(), [] {
            (void)QDateTime::currentDateTime().offsetFromUtc();
            for (const double pixels : {textPixels, emojiPixels})
                layOutAndDraw(QStringLiteral("Hello مرحبا 👍 www.example.com"), font(pixels));
            (void)linkPattern().match(QStringLiteral("x.com"));
        });
        // A quit right after the sign-in must not tear the font database down
        // under the worker (Qt aborts): the application's first teardown step
        // waits for it.
        static const bool waited = [] {
            // Registered once however often the outer lambda runs, since a static's initializer
            // runs a single time. qAddPostRoutine() takes a plain function pointer, so this lambda
            // must stay without captures.
            qAddPostRoutine([] { worker.waitForFinished(); });
            return true;
        }();
        (void)waited;
    };
    // Without an application object there are no idle turns to spread steps over, so the worker
    // part runs alone and isWarm() stays false.
    if (!QCoreApplication::instance()) {
        warmOnWorker();
        return;
    }
    // Qt keeps font engines per thread, so the worker's warm-up leaves the UI
    // thread's own to load: one font a turn, each a millisecond or few; then
    // one row kind a turn, then the list's scroll bar. The worker starts with
    // the first turn, after the first paint: started at registration, it held
    // the font database's lock while the login page matched its fonts, and
    // the colour emoji font stayed resident at the login page's first frame.
    IdleWarmUp::addAfterSignIn(QStringLiteral("conversation_bubbles"), [warmOnWorker] {
        std::vector<IdleWarmUp::Step> steps;
        steps.push_back([warmOnWorker] {
            warmOnWorker();
            return true;
        });
        for (const WarmFont& f : kUiThreadFonts)
            steps.push_back(IdleWarmUp::drawText(font(f.pixels, f.weight, f.italic), QString::fromUtf8(f.sample)));
        for (std::size_t i = 0; i < std::size(kUiThreadRows); ++i) {
            // The index is captured by value: the step runs long after the loop has ended.
            steps.push_back([i] {
                paintWarmRow(kUiThreadRows[i], i);
                return true;
            });
        }
        // Must stay the last step, because it sets the flag that tells isWarm() the earlier ones
        // have had their turn.
        steps.push_back([] {
            paintWarmScrollBar();
            uiThreadWarm = true;
            return true;
        });
        return steps;
    });
}

bool MessageBubbleLayout::isWarm() { return uiThreadWarm; }

std::vector<MessageBubbleLayout::LinkSpan> MessageBubbleLayout::findLinks(const QString& text)
{
    std::vector<LinkSpan> links;
    for (auto it = linkPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        links.push_back({int(m.capturedStart()), int(m.capturedLength()), m.captured()});
    }
    return links;
}

// The state that bubbleFill() and bubbleText() read is filled in first, because the layout steps
// store colours in their pieces. The steps then share y by reference and must run from top to
// bottom.
MessageBubbleLayout::MessageBubbleLayout(const ConversationEntry& entry, const BubbleOptions& options,
                                         const BubblePalette& palette)
    : entry_(entry), options_(options), palette_(palette), cardSlot_(options.card)
{
    const chat::Message& newest = entry.newest();
    own_ = entry.own;
    // Own messages sit at the right on a left-to-right screen and at the left on a right-to-left
    // one; others' messages take the opposite side.
    atRight_ = entry.own != options.rightToLeft;
    burst_ = entry.isBurst();
    starred_ = newest.isStarred;
    messageId_ = newest.id;
    status_ = newest.status;
    replyTo_ = newest.replyToMessageId.value_or(QString());
    maxWidth_ = ChatBubbleConstraints::maxBubbleWidth(options.listWidth);
    double y = 0;
    layOutSeparator(y);
    const chat::Message& m = entry.newest();
    if (m.type == QLatin1String("system")) {
        isSystem_ = true;
        layOutSystem(y);
    } else {
        layOutSenderName(y);
        // A burst goes to the media layout whatever the type of its newest message.
        const bool media = entry.isBurst() || m.type == QLatin1String("image") || m.type == QLatin1String("video") ||
                           m.type == QLatin1String("document") || m.type == QLatin1String("voice") ||
                           m.type == QLatin1String("audio");
        if (media) layOutMedia(y);
        else layOutText(y);
        if (!burst_) {
            // Under the bubble, against its side, rising over its lower edge.
            const double left = atRight_ ? bubble_.right() - maxWidth_ : bubble_.left();
            // The row may be as wide as the widest bubble, not just as this one. At the right it
            // ends at the bubble's edge: right edge 300 with maxWidth_ 320 would begin at -20, so
            // the start is held at 0.
            reactions_ = ReactionsRow(newest.reactions, options.currentUserId, std::max(0.0, left),
                                      std::max(0.0, left) + maxWidth_, atRight_);
            if (!reactions_.isEmpty()) {
                reactionsAt_ = QPointF(0, bubble_.bottom() - ReactionsRow::overlap);
                // Reactions can only lengthen the row. They begin above the bubble's lower edge,
                // so just the part that hangs below it adds height.
                y = std::max(y, reactionsAt_.y() + reactions_.height());
            }
        }
    }
    // Rounded up to whole pixels, with the gap to the next row included.
    height_ = std::ceil(y + rowGap);
}

MessageBubbleLayout::~MessageBubbleLayout() = default;

// Lays text out in lines of the given width at (x, y), stores it as a new last piece and returns
// the height of its visible lines. A maxLines of 0 or less means no limit. Callers rely on the new
// piece being pieces_.back().
double MessageBubbleLayout::addPiece(const QString& text, const QFont& font, const QColor& color, double x, double y,
                                     double width, Qt::LayoutDirection direction, int maxLines,
                                     const std::vector<QTextLayout::FormatRange>& formats, Qt::Alignment align)
{
    // Held on the heap because a QTextLayout cannot be copied or moved, and so that references to
    // a piece survive growth of the vector.
    auto piece = std::make_unique<Piece>();
    // A line break of the text is a line separator to QTextLayout; the same
    // length, so format ranges and hit positions stay put.
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    piece->layout.setText(shown);
    piece->layout.setFont(font);
    // Leading edge of the text's own direction, whatever the screen's.
    if (align == Qt::AlignLeading) align = (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    QTextOption option(align);
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    piece->layout.setTextOption(option);
    // Emoji in colour under the piece's own formats (links, search marks), which merge over them.
    QList<QTextLayout::FormatRange> all;
    for (const QTextLayout::FormatRange& r : EmojiFont::ranges(shown, font)) all.append(r);
    all.append(QList<QTextLayout::FormatRange>(formats.begin(), formats.end()));
    piece->layout.setFormats(all);
    // Keeps the shaped glyphs after endLayout(), so later measuring and painting need not shape
    // the text again.
    piece->layout.setCacheEnabled(true);
    double h = 0;
    piece->layout.beginLayout();
    for (QTextLine line = piece->layout.createLine(); line.isValid(); line = piece->layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, h));
        // Lines past the limit are still created but add neither height nor count. With 12 lines
        // and a limit of 10, piece->lines is 10 while layout.lineCount() is 12, and that
        // difference is what brings up "Read more".
        if (maxLines <= 0 || piece->lines < maxLines) {
            h += line.height();
            ++piece->lines;
        }
    }
    piece->layout.endLayout();
    piece->at = QPointF(x, y);
    piece->color = color;
    pieces_.push_back(std::move(piece));
    return h;
}

// Must agree with the amount layOutSeparator() adds to y: a space, the pill's 22, and a space
// again.
double MessageBubbleLayout::messageTop() const { return separator_.isValid() ? separator_.bottom() + separatorSpace : 0; }

void MessageBubbleLayout::layOutSeparator(double& y)
{
    if (!entry_.dateSeparator) return;
    // Noon rather than midnight, because a clock change can skip midnight in some time zones and
    // leave an invalid time.
    const QDateTime day(entry_.date, QTime(12, 0));
    separatorText_ = MessageTimeLabels::dateSeparator(day, options_.now);
    const QFontMetricsF fm(font(12, QFont::DemiBold));
    const double w = fm.horizontalAdvance(separatorText_) + 24;
    // Centred in the list, with 12 pixels on each side of the text. Text 76 wide in a list of 400
    // makes a pill 100 wide that begins at 150.
    separator_ = QRectF((options_.listWidth - w) / 2, y + separatorSpace, w, 22);
    y += separatorSpace * 2 + 22;
}

// Only a single message received in a group gets a name, and only if the options can supply one.
// In the other cases, and for a blank name, y is left alone and no space is taken.
void MessageBubbleLayout::layOutSenderName(double& y)
{
    if (!options_.isGroup || entry_.own || entry_.isBurst() || !options_.senderName) return;
    const chat::Message& m = entry_.newest();
    const QString name = options_.senderName(m.senderId).trimmed();
    if (name.isEmpty()) return;
    // Derived from the sender's id rather than the name, so a renamed sender keeps the colour.
    const QColor accent = SenderColors::groupSenderAccentColor(m.senderId, palette_.dark);
    // On a right-to-left screen the box is placed by its right edge, which then lies side + 12
    // from the list's edge, mirroring the other case.
    const double x = options_.rightToLeft ? options_.listWidth - side - 12 - maxWidth_ : side + 12;
    const double h = addPiece(name, font(13, QFont::DemiBold), accent, x, y + 2, maxWidth_, MessageText::direction(name), 1,
                              {}, options_.rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    y += h + 4;
}

// The first case that applies wins: a voice fill, then a running upload, then a received bubble,
// then one's own by status. bubbleText() must be changed along with this, since each of its
// colours is chosen to read on one of these fills.
QColor MessageBubbleLayout::bubbleFill() const
{
    if (voice_) {
        if (const std::optional<QColor> fill = voice_->fill(palette_.dark)) return *fill;
    }
    // Grey while the upload runs; dark enough on a dark theme for white text.
    if (own_ && mediaSending_) return palette_.dark ? QColor(0x42, 0x42, 0x42) : QColor(0xBD, 0xBD, 0xBD);
    if (!own_) return palette_.container;
    // An id that begins with "temp_" counts as not yet sent, whatever the status says.
    const bool temp = messageId_.startsWith(QLatin1String("temp_"));
    const bool pending = temp || status_ == QLatin1String("sending") || status_ == QLatin1String("pending");
    if (palette_.dark) return pending ? QColor::fromRgba(0xFFE8E8E8) : QColor::fromRgba(0xFFF0F0F0);
    QColor fill = palette_.primary;
    // A temporary id is tested first, so with status "pending" it still gets 0.7; a pending
    // message with another id gets 0.8.
    if (temp || status_ == QLatin1String("sending")) fill.setAlphaF(0.7f);
    else if (status_ == QLatin1String("pending")) fill.setAlphaF(0.8f);
    return fill;
}

QColor MessageBubbleLayout::bubbleText() const
{
    if (!own_) return palette_.onSurface;
    // White on the light grey (or black on the dark) read at 1.9:1 and 3.4:1.
    if (mediaSending_ || (voice_ && voice_->fill(palette_.dark))) return palette_.dark ? QColor(Qt::white) : QColor(0, 0, 0, 222);
    // One's own bubble is nearly white on a dark theme, hence the dark text there.
    return palette_.dark ? QColor(0, 0, 0, 222) : palette_.onPrimary;
}

QColor MessageBubbleLayout::linkColor() const
{
    // Blue reads on the grey of others' bubbles, not on the blue of one's own:
    // there a link is the bubble's text colour, told apart by its underline.
    if (own_) return bubbleText();
    return palette_.dark ? QColor(0x64, 0xB5, 0xF6) : QColor(0x15, 0x65, 0xC0);
}

// The quoted strip at (x, y): the quoted sender over one line of the quoted
// text; returns the height it takes with the gap under it.
double MessageBubbleLayout::layOutQuoted(double x, double y, double inner)
{
    const chat::Message& m = entry_.newest();
    // The strip has a fixed height whatever it holds, since both of its texts are cut to one line.
    quoted_ = QRectF(x, y, inner, quotedHeight);
    // The other party is named only when the quoted message is known.
    QString name;
    // With a quotedAuthor callback the name comes from it alone. Without one, an own message shows
    // "You" and a received one the chat's name. An unknown name stays empty in quotedName_ and is
    // drawn as "Unknown".
    if (options_.quotedAuthor) name = replyTo_.isEmpty() ? QString() : options_.quotedAuthor(replyTo_).value_or(QString());
    else name = entry_.own ? chat_text::pick("You", "أنت") : (replyTo_.isEmpty() ? QString() : options_.chatName);
    quotedName_ = name;
    QString quotedText = m.replyPreview.value_or(QString());
    if (quotedText.isEmpty()) quotedText = chat_text::pick("Message not available", "الرسالة غير متاحة");
    QColor nameColor = entry_.own ? palette_.onPrimary : palette_.primary;
    if (palette_.dark && entry_.own) nameColor = QColor(0, 0, 0, 222);
    // Each on one line, cut with an ellipsis rather than mid-sentence.
    // A quoted picture or video on this computer shows beside the text.
    const QString type = m.replyMessageType.value_or(QString());
    const QString path = MediaBubbleFace::resolve(m.replyMediaPath);
    double textX = x + 12;
    // Only a path on this computer gets a thumbnail; a remote one leaves the strip with text
    // alone.
    if ((type == QLatin1String("image") || type == QLatin1String("video")) && !path.isEmpty() &&
        !path.startsWith(QLatin1String("http"))) {
        // The text moves from x + 12 to x + 50 to clear the picture: 10 before it, 32 for it and 8
        // after. In a strip 200 wide that leaves 146 for the text.
        quotedThumb_ = QRectF(x + 10, y + 6, 32, 32);
        quotedPath_ = path;
        quotedVideo_ = type == QLatin1String("video");
        thumbnails_ = options_.media;
        textX = quotedThumb_.right() + 8;
    }
    const double width = x + inner - 4 - textX;
    // Cuts to one pixel less than the piece's width. Otherwise rounding could wrap the last word
    // onto a second line, which the limit of one line would hide.
    const auto oneLine = [width](QString text, const QFont& f) {
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return QFontMetricsF(f).elidedText(text, Qt::ElideRight, width - 1);
    };
    const QFont nameFont = font(12, QFont::DemiBold), textFont = font(13);
    addPiece(oneLine(name.isEmpty() ? chat_text::pick("Unknown", "غير معروف") : name, nameFont), nameFont, nameColor, textX, y + 5,
             width, Qt::LeftToRight, 1, {});
    addPiece(oneLine(quotedText, textFont), textFont, bubbleText(), textX, y + 22, width,
             MessageText::direction(quotedText), 1, {});
    return quotedHeight + 6;
}

// Stacks the parts of a text bubble from top down: forwarded mark, quote, caption, text, "Read
// more" and link card. Places are relative to the bubble's inner left edge and top, and the height
// used is returned. layOutText() may call it twice, so what it appends or sets must be undone
// there in between.
double MessageBubbleLayout::layOutBody(double top, double inner)
{
    const chat::Message& m = entry_.newest();
    const QColor text = bubbleText();
    QColor faded = text;
    faded.setAlphaF(0.6f);
    double y = top;
    const double x = 0;  // relative to the bubble's inner left; moved once the width is known
    if (m.isForwarded) {
        const QString forwarded = QStringLiteral("\u21AA ") + chat_text::pick("Forwarded", "مُعاد توجيهها");
        y += addPiece(forwarded, font(12, QFont::Normal, true), faded, x, y, inner, MessageText::direction(forwarded), 1, {}) + 4;
    }
    if (m.replyToMessageId && !m.replyToMessageId->isEmpty()) y += layOutQuoted(x, y, inner);
    const QString content = m.content.value_or(QString());
    // A forwarded message may carry a caption of its own. The caption then comes first, in italics
    // and at full length, and the forwarded text follows, indented.
    const std::optional<ForwardedWithCaption> split = m.isForwarded ? MessageText::splitForwarded(content) : std::nullopt;
    const bool expanded = options_.expanded.contains(m.id);
    std::vector<QTextLayout::FormatRange> formats;
    QString body = split ? split->forwarded : content;
    if (split) y += addPiece(split->caption, font(textPixels, QFont::Normal, true), text, x, y, inner,
                             MessageText::direction(split->caption), 0, {}) + 6;
    const bool emojiOnly = !split && EmojiText::isSingleOrFewEmojis(body);
    textFont_ = font(emojiOnly ? emojiPixels : textPixels);
    direction_ = MessageText::direction(body);
    // An empty searchIds means that no message is excluded, not that none matches.
    const bool searching = !split && !options_.searchQuery.isEmpty() &&
                           (options_.searchIds.isEmpty() || options_.searchIds.contains(m.id));
    if (searching) {
        QTextCharFormat mark;
        mark.setBackground(QColor(0xFF, 0x98, 0x00, 128));
        int at = 0;
        // The pieces are taken to cover the whole text in order, so adding up their lengths gives
        // each position. "say hello" searched for "hell" splits into "say ", "hell" and "o", which
        // marks start 4 and length 4.
        for (const HighlightPiece& p : MessageText::highlightPieces(body, options_.searchQuery)) {
            if (p.highlighted) formats.push_back(range(at, int(p.text.size()), mark));
            at += int(p.text.size());
        }
    } else if (!split && !emojiOnly) {
        QTextCharFormat link;
        link.setForeground(linkColor());
        link.setFontUnderline(true);
        const std::vector<LinkSpan> spans = findLinks(body);
        for (const LinkSpan& s : spans) formats.push_back(range(s.start, s.length, link));
        // The card's link as the preview fetcher names it, so a tap opens
        // what the card shows.
        cardLink_ = chat::LinkFinder::normalizedLinkIn(body);
        // Provisional: the end of this method drops it again if no card is to be shown.
        if (!cardLink_.isEmpty()) cardUrl_ = cardLink_;
    }
    if (!body.isEmpty()) {
        // A search shows the whole text, so that no match hides behind "Read more". An expanded
        // message is laid out without a limit too, but keeps the number here to decide whether
        // "Show less" is offered.
        const int limit = searching ? 0 : (split ? 6 : collapsedLines);
        const double h = addPiece(body, textFont_, text, split ? x + 8 : x, y, split ? inner - 8 : inner, direction_,
                                  expanded ? 0 : limit, formats);
        // addPiece() has just pushed the text, so it is the last piece here; adding the "Read
        // more" label later does not disturb the reference.
        Piece& piece = *pieces_.back();
        if (!searching && !emojiOnly) {
            for (const LinkSpan& s : findLinks(body)) {
                if (split) break;
                // Walks the visible lines only, so the hidden part of a collapsed text gets no tap
                // areas. A link that wraps gets one rectangle a line.
                for (int i = 0; i < piece.lines; ++i) {
                    const QTextLine line = piece.layout.lineAt(i);
                    // The part of the link that lies on this line. A link over positions 10 to 30,
                    // with a line break at 18, gives 10 to 18 on one line and 18 to 30 on the
                    // next.
                    const int from = std::max(s.start, line.textStart());
                    const int to = std::min(s.start + s.length, line.textStart() + line.textLength());
                    if (from >= to) continue;
                    // In right-to-left text the end of a link can lie left of its start, hence the
                    // minimum and the absolute width.
                    const double x1 = line.cursorToX(from), x2 = line.cursorToX(to);
                    links_.emplace_back(QRectF(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height())
                                            .translated(piece.at),
                                        s.url);
                }
            }
        }
        y += h;
        if (limit > 0 && piece.layout.lineCount() > limit) {
            const QString more = expanded ? chat_text::pick("Show less", "عرض أقل") : chat_text::pick("Read more", "قراءة المزيد");
            const QFontMetricsF fm(font(14, QFont::DemiBold));
            readMore_ = QRectF(x, y + 2, fm.horizontalAdvance(more), fm.height());
            addPiece(more, font(14, QFont::DemiBold), linkColor(), x, y + 2, inner, Qt::LeftToRight, 1, {});
            y += fm.height() + 2;
        }
    }
    // The card is given its height by the callback for this width. Without a callback, or with a
    // height of 0 or less, cardUrl_ is cleared, so it is set exactly when card_ has a place.
    if (cardUrl_ && options_.card && options_.card->height) {
        const double h = options_.card->height(*cardUrl_, inner);
        if (h > 0) {
            card_ = QRectF(x, y + 6, inner, h);
            y += h + 6;
        } else {
            cardUrl_.reset();
        }
    } else {
        cardUrl_.reset();
    }
    return y - top;
}

// Finds the bubble's width from its contents, then places everything in the row. Up to the shift
// near the end, positions are relative to the bubble.
void MessageBubbleLayout::layOutText(double& y)
{
    const chat::Message& m = entry_.newest();
    const double maxInner = maxWidth_ - 2 * padX;
    // Pieces before this index, such as the sender's name, are already in their final place; the
    // erase and the shift below must leave them alone.
    const std::size_t firstBody = pieces_.size();
    // Measure at the widest, then lay out again at the width the bubble takes.
    double bodyHeight = layOutBody(padY, maxInner);
    double widest = 0;
    for (std::size_t i = firstBody; i < pieces_.size(); ++i) {
        const Piece& p = *pieces_[i];
        // Measures visible lines only, so a long line hidden by the limit does not widen the
        // bubble. The piece's x counts too, for indented text.
        for (int l = 0; l < p.lines; ++l) widest = std::max(widest, p.layout.lineAt(l).naturalTextWidth() + p.at.x());
    }
    timeText_ = MessageTimeLabels::bubbleTime(m.createdAt.toQDateTime(), options_.now);
    const QFontMetricsF small(font(11));
    // Room for what stands beside the time: 16 for the star, 48 for a failed message, 14 for
    // delivered or read. A time 50 wide on a starred, read message of one's own needs 80.
    double footerWidth = small.horizontalAdvance(timeText_) + (m.isStarred ? 16 : 0);
    if (entry_.own && m.status == QLatin1String("failed")) footerWidth += 48;
    else if (entry_.own && (m.status == QLatin1String("delivered") || m.status == QLatin1String("read")))
        footerWidth += 14;
    // A quote asks for at least 160, and a card for the full width.
    const double wanted = std::max({widest, footerWidth, quoted_.isValid() ? 160.0 : 0.0, card_.isValid() ? maxInner : 0.0});
    // Rounded up so that the second layout breaks its lines where the first did: 120.3 becomes
    // 121, where 120 could wrap a word.
    const double inner = std::clamp(std::ceil(wanted), 1.0, maxInner);
    if (inner < maxInner) {
        // The second pass appends links and sets rectangles only for parts it finds, so leftovers
        // of the first pass must go first. At full width the first pass already stands.
        pieces_.erase(pieces_.begin() + qsizetype(firstBody), pieces_.end());
        links_.clear();
        quoted_ = quotedThumb_ = readMore_ = card_ = QRectF();
        cardUrl_.reset();
        bodyHeight = layOutBody(padY, inner);
    }
    const double width = inner + 2 * padX;
    const double left = atRight_ ? options_.listWidth - side - width : side;
    // Turns bubble-relative places into places in the row. The top padding is not added here,
    // because layOutBody() was started at padY.
    const QPointF shift(left + padX, y);
    for (std::size_t i = firstBody; i < pieces_.size(); ++i) pieces_[i]->at += shift;
    for (auto& link : links_) link.first.translate(shift);
    for (QRectF* r : {&quoted_, &quotedThumb_, &readMore_, &card_}) {
        if (r->isValid()) r->translate(shift);
    }
    const double footerTop = y + padY + bodyHeight + 2;
    footer_ = QRectF(left + padX, footerTop, inner, footerHeight);
    // The area is 44 wide, within the 48 set aside for it when the footer was measured.
    if (entry_.own && m.status == QLatin1String("failed")) send_ = QRectF(footer_.right() - 44, footerTop, 44, footerHeight);
    // Here y is still the bubble's top; the next line moves it to the bottom, where the
    // constructor goes on with the reactions.
    bubble_ = QRectF(left, y, width, footerTop + footerHeight + padY - y);
    y = bubble_.bottom();
}

}  // namespace orvo
