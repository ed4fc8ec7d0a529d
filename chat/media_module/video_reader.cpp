/*
 * Reads a local video with the ffmpeg libraries, for its frame size or for a JPEG of its first
 * frame. Both public functions start one deadline, open the file through openVideo and stop there
 * on failure; the thumbnail then goes on to decode, scale and save. The deadline is shared by
 * every stage, and the format context keeps a pointer to it, so it has to outlive the input. Small
 * owner structs free the ffmpeg objects on each return path.
 */
#include "chat/media_module/video_reader.h"

#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace orvo::media {

namespace {

// Containers a sent video comes in; playlists and concatenations are left out.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi";

// One time budget for a whole call, not for each step: with 5000 ms, an opening that takes 4000
// leaves 1000 for decoding. Exactly 5000 elapsed has not passed yet, 5001 has.
struct ReadDeadline {
    explicit ReadDeadline(qint64 timeoutMs) : ms(timeoutMs) { clock.start(); }
    QElapsedTimer clock;
    qint64 ms = 0;
    [[nodiscard]] bool passed() const { return clock.elapsed() > ms; }
};

// libavformat polls this during blocking reads; a nonzero answer makes the read fail, which is how
// a stalled file ends in an error and not in a hang.
int readInterrupted(void* opaque) { return static_cast<ReadDeadline*>(opaque)->passed() ? 1 : 0; }

QString readerAvText(int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

// Closing also accepts a null pointer, so this is correct both before the context is allocated and
// after a failed open, where avformat_open_input has already freed the context and cleared the
// pointer.
struct VideoInput {
    AVFormatContext* context = nullptr;
    ~VideoInput() { avformat_close_input(&context); }
};

struct VideoDecoder {
    AVCodecContext* context = nullptr;
    ~VideoDecoder() { avcodec_free_context(&context); }
};

struct VideoPacket {
    AVPacket* packet = av_packet_alloc();
    ~VideoPacket() { av_packet_free(&packet); }
};

struct VideoFrame {
    AVFrame* frame = av_frame_alloc();
    ~VideoFrame() { av_frame_free(&frame); }
};

// Opens `path` and finds its video stream; its index, or -1 with `error`.
int openVideo(VideoInput& input, const QString& path, int maxSide, ReadDeadline& deadline, QString* error)
{
    // The level is global to libavutil in the process, not to this input, so other users of the
    // same library fall silent too.
    av_log_set_level(AV_LOG_QUIET);
    input.context = avformat_alloc_context();
    if (!input.context) return *error = QStringLiteral("Out of memory"), -1;
    // Set before opening, since the open itself already reads the file. `deadline` is kept by
    // address.
    input.context->interrupt_callback = {&readInterrupted, &deadline};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The explicit protocol keeps a colon in the path from being read as one: a relative name such
    // as "a:b.mp4" would otherwise ask for a protocol called "a".
    const QByteArray name = QByteArray("file:") + path.toUtf8();
    const int opened = avformat_open_input(&input.context, name.constData(), nullptr, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
    // whether or not the open worked.
    av_dict_free(&options);
    if (opened < 0) {
        *error = deadline.passed() ? QStringLiteral("Timed out reading the video") : QStringLiteral("Not a video file: ") + readerAvText(opened);
        return -1;
    }
    if (const int found = avformat_find_stream_info(input.context, nullptr); found < 0) {
        *error = deadline.passed() ? QStringLiteral("Timed out reading the video") : QStringLiteral("Unreadable video: ") + readerAvText(found);
        return -1;
    }
    const int stream = av_find_best_stream(input.context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return *error = QStringLiteral("No video stream in the file"), -1;
    const AVCodecParameters* parameters = input.context->streams[stream]->codecpar;
    // Checked on the declared size, before a decoder is set up. The limit is inclusive: with a
    // `maxSide` of 4096, 4096 x 2160 passes and 4097 x 2160 does not.
    if (parameters->width <= 0 || parameters->height <= 0 || parameters->width > maxSide || parameters->height > maxSide) {
        *error = QStringLiteral("Video frame size %1 x %2 is not allowed").arg(parameters->width).arg(parameters->height);
        return -1;
    }
    return stream;
}

// The first frame of the stream, decoded; false with `error`.
bool firstFrame(VideoInput& input, int stream, ReadDeadline& deadline, VideoFrame& frame, QString* error)
{
    const AVCodecParameters* parameters = input.context->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return *error = QStringLiteral("No decoder for the video"), false;
    VideoDecoder decoder;
    decoder.context = avcodec_alloc_context3(codec);
    if (!decoder.context || avcodec_parameters_to_context(decoder.context, parameters) < 0)
        return *error = QStringLiteral("Cannot set up the video decoder"), false;
    // Frame threading would hold back output until several packets were in, and only one picture
    // is wanted.
    decoder.context->thread_count = 1;
    if (const int opened = avcodec_open2(decoder.context, codec, nullptr); opened < 0)
        return *error = QStringLiteral("Cannot open the video decoder: ") + readerAvText(opened), false;
    VideoPacket packet;
    bool draining = false;
    // Feeds one packet, then asks for a frame, until one comes out. The deadline is tested here as
    // well, because decoding does not go through the interrupt callback.
    while (!deadline.passed()) {
        if (!draining) {
            const int read = av_read_frame(input.context, packet.packet);
            if (read < 0) {
                draining = true;
                // End of file or a failed read: a null packet tells the decoder to give out what
                // it still holds, so a short clip whose only frame is delayed still yields it.
                avcodec_send_packet(decoder.context, nullptr);
            } else {
                const bool ours = packet.packet->stream_index == stream;
                // The result is not looked at; the receive below decides whether to go on, finish
                // or fail.
                if (ours) avcodec_send_packet(decoder.context, packet.packet);
                // Needed for packets of other streams too, as the same packet object is filled
                // again by the next read.
                av_packet_unref(packet.packet);
                if (!ours) continue;
            }
        }
        const int got = avcodec_receive_frame(decoder.context, frame.frame);
        if (got == 0) return true;
        if (got == AVERROR_EOF) break;
        // EAGAIN only means the decoder wants more input, so the loop reads on; any other code
        // ends the attempt.
        if (got != AVERROR(EAGAIN)) return *error = QStringLiteral("Cannot decode the video: ") + readerAvText(got), false;
        // After the flush no more input will come, so asking again could not help.
        if (draining) break;
    }
    *error = deadline.passed() ? QStringLiteral("Timed out reading the video") : QStringLiteral("No decodable frame in the video");
    return false;
}

QImage toImage(const AVFrame& frame, int size)
{
    // Shrinks to fit and never enlarges: 1920 x 1080 with size 320 gives 320 x 180, while 200 x
    // 100 stays as it is. The lower bound of 1 below keeps a very flat picture from rounding to a
    // height of 0.
    const double scale = std::min(1.0, double(size) / std::max(frame.width, frame.height));
    const int width = std::max(1, int(frame.width * scale + 0.5));
    const int height = std::max(1, int(frame.height * scale + 0.5));
    SwsContext* scaler = sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), width, height,
                                        AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return {};
    QImage image(width, height, QImage::Format_RGB888);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    // QImage pads each row to a multiple of 4 bytes, so a 5 pixel row of 15 bytes takes 16.
    // Passing width * 3 would skew the picture.
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
    sws_freeContext(scaler);
    return image;
}

}  // namespace

bool readVideoSize(const QString& path, int maxSide, qint64 timeoutMs, int* width, int* height, QString* error)
{
    // Declared before `input` so that it is destroyed after it: closing the input may still call
    // the interrupt callback.
    ReadDeadline deadline(timeoutMs);
    VideoInput input;
    const int stream = openVideo(input, path, maxSide, deadline, error);
    if (stream < 0) return false;
    const AVCodecParameters* parameters = input.context->streams[stream]->codecpar;
    *width = parameters->width;
    *height = parameters->height;
    return true;
}

bool writeVideoThumbnail(const QString& path, const QString& output, int size, int quality, int maxSide,
                         qint64 timeoutMs, QString* error)
{
    ReadDeadline deadline(timeoutMs);
    VideoInput input;
    const int stream = openVideo(input, path, maxSide, deadline, error);
    if (stream < 0) return false;
    VideoFrame frame;
    if (!frame.frame || !firstFrame(input, stream, deadline, frame, error)) return false;
    const QImage image = toImage(*frame.frame, size);
    if (image.isNull()) return *error = QStringLiteral("Cannot convert the video frame"), false;
    // Writes to a temporary file that replaces `output` only in commit(). Each earlier return
    // drops it, leaving a previous thumbnail untouched.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly)) return *error = QStringLiteral("Cannot write ") + output, false;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image)) return *error = QStringLiteral("Cannot write the thumbnail: ") + writer.errorString(), false;
    if (!file.commit()) return *error = QStringLiteral("Cannot write ") + output, false;
    return true;
}

}  // namespace orvo::media
