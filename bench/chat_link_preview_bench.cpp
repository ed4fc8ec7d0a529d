// Link preview cards: the UI thread's frames while 200 messages with distinct
// links in view have their pages and pictures fetched (against the same
// frames without cards), and the parse of a 512 KiB page on a worker against
// reading its bytes over a loopback socket.
#include "chat/link_preview/link_finder.h"
#include "chat/link_preview/link_preview_card_painter.h"
#include "chat/link_preview/link_preview_provider.h"
#include "chat/link_preview/page_fetcher.h"
#include "chat/link_preview/page_metadata_parser.h"
#include "tests/chat/link_preview/page_server.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>

using namespace orvo;

namespace {

constexpr int kMessages = 200;
// Rows painted in each frame. The first of them runs from 0 to kMessages - kRowsInView - 1 = 187,
// so the last painted index is 198 at most and stays inside the rows.
constexpr int kRowsInView = 12;
constexpr int kWidth = 280;

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

QByteArray pngPicture()
{
    QImage image(1200, 630, QImage::Format_RGB32);
    QPainter painter(&image);
    // A QImage made from a size starts with uninitialised pixels, so the gradient has to cover all
    // of it before the second rectangle goes on top.
    painter.fillRect(image.rect(), QLinearGradient(0, 0, 1200, 630));
    painter.fillRect(100, 100, 600, 300, QColor(0x2e, 0x6b, 0x3a));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// Page 7 names /img7.png as its picture, the path under which routePages serves it. The title tag
// and the closing head tag must keep their spelling, because largePage and the parse benchmark
// find their places by searching for them.
QByteArray pageHead(int i)
{
    return "<!doctype html><html><head><meta charset=utf-8><title>Page " + QByteArray::number(i)
           + "</title><meta property=og:title content='Article number " + QByteArray::number(i)
           + " about the spring opening hours'><meta property=og:description content='From the first Sunday of "
             "April the shop opens 10:00 to 16:00; deliveries keep their weekday times.'>"
             "<meta property=og:image content=/img"
           + QByteArray::number(i) + ".png></head>";
}

// A realistic page of `size` bytes: metadata, a large inline script, then body.
QByteArray largePage(qsizetype size)
{
    QByteArray page = pageHead(0);
    // The script sits between the real title and the end of the head and repeats a decoy title
    // 2,000 times (58,000 bytes), so a parser has to tell script text from markup.
    page.insert(page.indexOf("</head>"), "<script>" + QByteArray("var x = '<title>no</title>';\n").repeated(2000)
                                             + "</script><style>" + QByteArray(".a{color:red}\n").repeated(500)
                                             + "</style>");
    page += "<body>";
    // A row is 91 bytes and the last one is added below size - 200, so the rows end below size -
    // 109. The 14 closing bytes then still fit, and the final resize only pads with spaces. A size
    // smaller than the head with its script and style would be cut instead.
    while (page.size() < size - 200)
        page += "<div class=row><p>Some <b>text</b> &amp; a <a href='/x'>link</a> in a paragraph.</p></div>\n";
    page += "</body></html>";
    page.resize(size, ' ');
    return page;
}

chat::LinkReaderSettings settingsFor(const test::PageServer& server)
{
    chat::LinkReaderSettings settings = chat::LinkReaderSettings::product();
    const QHostAddress host = server.address();
    const quint16 port = server.port();
    // Admits the test server's address and port and nothing else. The lambda holds copies of both,
    // so the settings do not depend on the server object.
    settings.fetch.policy = chat::AddressPolicy::admitting(
        [host, port](const QHostAddress& address, quint16 p) { return address == host && p == port; });
    return settings;
}

// Pages arrive in four pieces 40 ms apart, so fetches run across many frames.
void routePages(test::PageServer& server)
{
    const QByteArray picture = pngPicture();
    for (int i = 0; i < kMessages; ++i) {
        const QByteArray page = pageHead(i) + "<body>" + QByteArray("<p>body text</p>").repeated(400) + "</body>";
        server.route("/p" + QByteArray::number(i), [page](const test::ServedRequest&) {
            test::PageReply reply;
            reply.intervalMs = 40;
            // Made anew for each request, so every reply starts at the page's first byte. Being
            // behind a pointer, the position can advance inside a lambda that is not mutable, and
            // copies of the callback share it.
            auto at = std::make_shared<qsizetype>(0);
            reply.next = [page, at] {
                // The added 1 rounds the piece up so that four always cover the page: 1,000 bytes
                // go out as 251, 251, 251 and 247. After that mid returns an empty array.
                const QByteArray piece = page.mid(*at, page.size() / 4 + 1);
                *at += piece.size();
                return piece;
            };
            return reply;
        });
        server.route("/img" + QByteArray::number(i) + ".png", test::PageReply::html(picture, "image/png"));
    }
}

// One row as the delegate draws it: the text line, then the card.
struct Row {
    QString id;
    QString text;
    // Set by the measuring step from the text plus the card, if there is one, and read when
    // painting to place the next row.
    int height = 0;
};

// Wraps the text at kWidth and adds up the line heights. The lines are given no positions, since
// only the sum is wanted; a fraction of a pixel is dropped.
int textHeight(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(kWidth);
        y += line.height();
    }
    layout.endLayout();
    return int(y);
}

void paintRow(QPainter& painter, int top, const Row& row, chat::LinkPreviewProvider* cards,
              const chat::LinkPreviewCardStyle& style)
{
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, top, kWidth, 20), Qt::TextSingleLine, row.text);
    if (!cards)
        return;
    // The card is looked up again on each paint, so the cost of that lookup is part of the
    // measured frame. A row whose preview is not there yet shows its text alone.
    if (const std::optional<chat::LinkPreview> card = cards->previewFor(row.id, row.text))
        chat::LinkPreviewCardPainter::paint(painter, QRect(0, top + 20, kWidth, row.height - 20), *card, style);
}

void BM_FramesWhileFetchesRun(benchmark::State& state)
{
    const bool withCards = state.range(0) == 1;
    test::PageServer server(QHostAddress(QStringLiteral("127.0.0.1")));
    routePages(server);
    chat::LinkPreviewCardStyle style;
    style.font = QFont(QStringLiteral("Inter"), 10);
    std::vector<double> frames;
    int resolved = 0;
    for (auto _ : state) {
        // A new provider for each iteration, with a reader of its own; the null pointer of the
        // baseline is what measure and paintRow test to leave out all card work.
        auto cards = withCards ? std::make_unique<chat::LinkPreviewProvider>(
                                     std::make_shared<chat::LinkPageReader>(settingsFor(server)))
                               : nullptr;
        std::vector<Row> rows(kMessages);
        QHash<QString, int> rowOf;
        for (int i = 0; i < kMessages; ++i) {
            rows[i] = {QString::number(i), QStringLiteral("read this ") + server.url("/p" + QByteArray::number(i)), 0};
            rowOf.insert(rows[i].id, i);
        }
        const auto measure = [&](Row& row) {
            // Starts again from the text height each time, so measuring a row a second time, once
            // its card has come, does not add to the old height.
            row.height = textHeight(row.text, style.font);
            if (!cards)
                return;
            if (const std::optional<chat::LinkPreview> card = cards->previewFor(row.id, row.text))
                row.height += chat::LinkPreviewCardPainter::heightFor(*card, kWidth, style);
        };
        for (Row& row : rows)
            measure(row);  // every row is measured once, which starts every fetch
        // Kept in the form that LinkFinder gives, as the end of the run is decided by asking the
        // provider about each of these links.
        QStringList links;
        for (const Row& row : rows)
            links << chat::LinkFinder::normalizedLinkIn(row.text);
        std::vector<int> changed;
        // The slot only notes the row. The measuring happens in the next frame, inside its timer,
        // so the layout work that an arriving card causes is counted.
        if (cards)
            QObject::connect(cards.get(), &chat::LinkPreviewProvider::previewReady, cards.get(),
                             [&](const QString& id) { changed.push_back(rowOf.value(id)); });
        QImage viewport(kWidth, 900, QImage::Format_ARGB32_Premultiplied);
        QElapsedTimer total;
        total.start();
        int first = 0;
        // Frames until every fetch ended (or, without cards, as long as they took).
        while (total.elapsed() < 20'000) {
            QElapsedTimer frame;
            frame.start();
            // Inside the frame's timer, so handlers of arriving answers count towards it. The 2 ms
            // limit is checked between rounds of events and does not interrupt a slow handler.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            for (const int index : changed)
                measure(rows[size_t(index)]);
            changed.clear();
            viewport.fill(Qt::white);
            QPainter painter(&viewport);
            int top = 0;
            for (int r = first; r < std::min(kMessages, first + kRowsInView); ++r) {
                paintRow(painter, top, rows[size_t(r)], cards.get(), style);
                top += rows[size_t(r)].height;
            }
            painter.end();
            frames.push_back(msSince(frame));
            // Scrolls by one row a frame and starts over at the top after row 187, so rows with
            // and without cards pass through the view.
            first = (first + 1) % (kMessages - kRowsInView);
            // Checked after the frame's time is taken, so the walk over 200 links does not enter
            // the figures.
            if (cards && std::all_of(links.begin(), links.end(), [&](const QString& link) { return cards->isResolved(link); }))
                break;
            if (!cards && total.elapsed() > 3'000)
                break;
            // About 8 ms between frames in which events still run, so that fetches go on; this
            // time is not part of any frame.
            QElapsedTimer rest;
            rest.start();
            while (rest.elapsed() < 8)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        // Counted from the previews and not from the resolved links, so 200 means that every
        // message really got its card.
        if (cards)
            resolved = int(std::count_if(rows.begin(), rows.end(), [&](const Row& row) {
                return cards->previewFor(row.id, row.text).has_value();
            }));
    }
    std::sort(frames.begin(), frames.end());
    state.counters["frames"] = double(frames.size());
    // Indexes into the sorted times: with 300 frames the median is number 150 and the 99th
    // percentile number 297, counted from 0. The loop above always records at least one frame, so
    // the vector is not empty.
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
    state.counters["slowest_ms"] = frames.back();
    state.counters["over_16ms"] = double(std::count_if(frames.begin(), frames.end(), [](double t) { return t > 16; }));
    state.counters["cards"] = resolved;
    state.counters["requests"] = server.requests();
}

void BM_ReadPage512KiB(benchmark::State& state)
{
    test::PageServer server(QHostAddress(QStringLiteral("127.0.0.1")));
    server.route("/big", test::PageReply::html(largePage(512 * 1024)));
    const chat::LinkReaderSettings settings = settingsFor(server);
    const QUrl url(server.url("/big"));
    for (auto _ : state) {
        const chat::FetchResult result = chat::PageFetcher::fetch(url, settings.page, settings.fetch);
        // The size is compared as well, so a body cut short cannot pass as a fast read of all
        // 524,288 bytes.
        if (!result.ok() || result.body.size() != 512 * 1024)
            state.SkipWithError("fetch failed");
        benchmark::DoNotOptimize(result.body.data());
    }
}

// Argument 1: the texts in the head (read alone); 0: a head without them, so the whole page is parsed.
void BM_ParsePage512KiB(benchmark::State& state)
{
    QByteArray page = largePage(512 * 1024);
    if (state.range(0) == 0) {
        const qsizetype head = page.indexOf("<title>");
        // Blanks everything from the real title to the end of the head, script and style included,
        // with as many spaces, so the page keeps its 512 KiB and both arguments parse the same
        // number of bytes.
        page.replace(head, page.indexOf("</head>") - head, QByteArray(page.indexOf("</head>") - head, ' '));
        const QByteArray late = "<title>in the body</title>";
        // Overwrites 26 bytes just after the body tag instead of inserting them, again to keep the
        // size. It leaves a title to find, which the check in the loop relies on.
        page.replace(page.indexOf("<body>") + 6, late.size(), late);
    }
    const QUrl url(QStringLiteral("https://example.com/a"));
    for (auto _ : state) {
        const chat::PageMetadata metadata = chat::PageMetadataParser::parse(page, "text/html; charset=utf-8", url);
        if (metadata.title.isEmpty())
            state.SkipWithError("no title");
        benchmark::DoNotOptimize(metadata.title.data());
    }
}

}  // namespace

// Argument 1: with cards (fetches running); 0: the same rows without cards (baseline).
BENCHMARK(BM_FramesWhileFetchesRun)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1)->Arg(0);
BENCHMARK(BM_ReadPage512KiB)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ParsePage512KiB)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Arg(1)->Arg(0);

int main(int argc, char** argv)
{
    // Has to exist before the benchmarks run, because fonts, text painting and event processing
    // depend on it.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
