/*
 * Turns a 16-bit PCM WAV into AAC inside an M4A file. The whole WAV is read into memory first,
 * then one Encoding object opens encoder and muxer, feeds the samples frame by frame, flushes, and
 * writes the trailer. Failures travel upward as an optional text, where an empty optional means
 * success; the public function turns that into false plus `error` and removes the output. An
 * Encoding serves a single run.
 */
#include "chat/media_module/voice_note_aac.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <memory>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

namespace orvo::media {

namespace {

struct WavPcm {
    int sampleRate = 0;
    int channels = 0;
    QByteArray samples;  // interleaved little-endian 16-bit
};

// The "fmt " and "data" chunks of a PCM WAV; a data size the writer never
// set (0 or all ones) is taken as the rest of the file.
std::optional<WavPcm> readWav(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // The shortest valid start is 12 bytes: "RIFF", a 4-byte size that is not used here, and
    // "WAVE".
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        *error = QStringLiteral("not a WAV file");
        return std::nullopt;
    }
    WavPcm pcm;
    qsizetype at = 12;
    // Walks the chunks by their 8-byte headers; unknown ones such as "LIST" are stepped over. The
    // walk ends at "data", so a "fmt " chunk has to come before it.
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const qsizetype body = at + 8;
        // Offsets inside the chunk: format 0, channels 2, sample rate 4, bits 14, hence the 16
        // bytes required. A cut-off chunk is passed over and then shows up as "no usable format
        // chunk", because `channels` is still 0.
        if (id == "fmt " && body + 16 <= bytes.size()) {
            const quint16 format = qFromLittleEndian<quint16>(bytes.constData() + body);
            const quint16 bits = qFromLittleEndian<quint16>(bytes.constData() + body + 14);
            if (format != 1 || bits != 16) {
                *error = QStringLiteral("only 16-bit PCM is encoded (format %1, %2 bits)").arg(format).arg(bits);
                return std::nullopt;
            }
            pcm.channels = qFromLittleEndian<quint16>(bytes.constData() + body + 2);
            pcm.sampleRate = static_cast<int>(qFromLittleEndian<quint32>(bytes.constData() + body + 4));
        } else if (id == "data") {
            const qsizetype left = bytes.size() - body;
            // With the data starting at byte 44 of a 96044-byte file, a size of 0 gives 96000
            // bytes. A stated size larger than what is left is cut to what is left.
            const qsizetype take = size == 0 || size == 0xFFFFFFFFu ? left : std::min<qsizetype>(size, left);
            pcm.samples = bytes.mid(body, take);
            break;
        }
        // Chunks are padded to an even length and the pad byte is not counted in the size: a
        // 5-byte body at 20 puts the next header at 26.
        at = body + size + (size & 1);
    }
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.sampleRate <= 0) {
        *error = QStringLiteral("no usable format chunk");
        return std::nullopt;
    }
    return pcm;
}

QString avError(const char* what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(text));
}

// Closes the file if it is still open, which is the case when a step fails after avio_open. After
// a full run `pb` is already null and only the context is freed.
struct OutputCloser {
    void operator()(AVFormatContext* out) const
    {
        if (out->pb) avio_closep(&out->pb);
        avformat_free_context(out);
    }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Holds the state of one encoding. The smart pointers release whatever had been set up when a step
// fails, so each method can simply return its error.
class Encoding {
public:
    explicit Encoding(int bitRatePerChannel) : bitRate_(bitRatePerChannel) {}
    std::optional<QString> run(const WavPcm& pcm, const QString& path);

private:
    std::optional<QString> open(const WavPcm& pcm, const QString& path);
    std::optional<QString> send(const AVFrame* frame);
    std::optional<QString> fill(const WavPcm& pcm, qsizetype firstFrame, int count);

    std::unique_ptr<AVFormatContext, OutputCloser> out_;
    std::unique_ptr<AVCodecContext, CodecFreer> codec_;
    std::unique_ptr<AVFrame, FrameFreer> frame_;
    std::unique_ptr<AVPacket, PacketFreer> packet_;
    // Owned by `out_` and freed with it.
    AVStream* stream_ = nullptr;
    int bitRate_ = 0;
};

std::optional<QString> Encoding::open(const WavPcm& pcm, const QString& path)
{
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return QStringLiteral("no AAC encoder in libavcodec");
    AVFormatContext* made = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (const int e = avformat_alloc_output_context2(&made, nullptr, "ipod", file.constData()); e < 0 || !made)
        return avError("no M4A muxer", e);
    out_.reset(made);
    codec_.reset(avcodec_alloc_context3(aac));
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!codec_ || !frame_ || !packet_) return QStringLiteral("out of memory");
    codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec_->sample_rate = pcm.sampleRate;
    av_channel_layout_default(&codec_->ch_layout, pcm.channels);
    // The setting is per channel: 32000 gives 32000 for mono and 64000 for stereo.
    codec_->bit_rate = bitRate_ * pcm.channels;
    // One tick is one sample frame, which lets fill() use the sample position as the timestamp.
    codec_->time_base = AVRational{1, pcm.sampleRate};
    // M4A stores the codec configuration once in its header, not in each packet; the flag must be
    // set before the encoder is opened.
    if (out_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int e = avcodec_open2(codec_.get(), aac, nullptr); e < 0) return avError("AAC encoder refused", e);
    stream_ = avformat_new_stream(out_.get(), nullptr);
    if (!stream_) return QStringLiteral("no stream");
    stream_->time_base = codec_->time_base;
    // Copied after avcodec_open2, since opening is what produces the configuration data the muxer
    // writes.
    if (const int e = avcodec_parameters_from_context(stream_->codecpar, codec_.get()); e < 0) return avError("parameters", e);
    if (const int e = avio_open(&out_->pb, file.constData(), AVIO_FLAG_WRITE); e < 0) return avError("cannot write", e);
    if (const int e = avformat_write_header(out_.get(), nullptr); e < 0) return avError("header", e);
    frame_->format = codec_->sample_fmt;
    frame_->sample_rate = codec_->sample_rate;
    if (const int e = av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout); e < 0) return avError("layout", e);
    // The encoder sets its frame size on opening, so the buffer can be sized only now.
    frame_->nb_samples = codec_->frame_size;
    if (const int e = av_frame_get_buffer(frame_.get(), 0); e < 0) return avError("frame", e);
    return std::nullopt;
}

// One frame of `count` sample frames from `firstFrame` on, as planar floats;
// the rest of a short last frame is silence.
std::optional<QString> Encoding::fill(const WavPcm& pcm, qsizetype firstFrame, int count)
{
    // The encoder may still hold a reference to the buffers of the last frame sent. This makes a
    // fresh copy in that case, so that the new samples do not overwrite ones still in use.
    if (const int e = av_frame_make_writable(frame_.get()); e < 0) return avError("frame", e);
    const auto* samples = reinterpret_cast<const uchar*>(pcm.samples.constData());
    for (int ch = 0; ch < pcm.channels; ++ch) {
        auto* plane = reinterpret_cast<float*>(frame_->data[ch]);
        for (int i = 0; i < frame_->nb_samples; ++i) {
            // Byte offset of an interleaved sample: in stereo, frame 1024 of the second channel is
            // at (1024 * 2 + 1) * 2 = 4098.
            const qsizetype at = ((firstFrame + i) * pcm.channels + ch) * 2;
            // Scales to -1.0 up to just below 1.0: -32768 becomes -1.0 and 16384 becomes 0.5. `at`
            // is read only while i < count, so the padding does not reach past the samples.
            plane[i] = i < count ? float(qFromLittleEndian<qint16>(samples + at)) / 32768.0f : 0.0f;
        }
    }
    frame_->pts = firstFrame;
    return std::nullopt;
}

// Hands over one frame and then takes every packet that is ready, so the encoder has room for the
// next frame. A null frame starts the flush, and the loop then runs to AVERROR_EOF; no frame may
// follow it.
std::optional<QString> Encoding::send(const AVFrame* frame)
{
    if (const int e = avcodec_send_frame(codec_.get(), frame); e < 0) return avError("encode", e);
    while (true) {
        const int e = avcodec_receive_packet(codec_.get(), packet_.get());
        if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return std::nullopt;
        if (e < 0) return avError("encode", e);
        // The muxer may have replaced the stream's time base when the header was written, so the
        // encoder's ticks are converted to whatever it is now.
        av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        // Takes over the packet's data and leaves it blank, so no unref is needed before the next
        // turn.
        if (const int w = av_interleaved_write_frame(out_.get(), packet_.get()); w < 0) return avError("write", w);
    }
}

std::optional<QString> Encoding::run(const WavPcm& pcm, const QString& path)
{
    if (auto failure = open(pcm, path)) return failure;
    // Whole sample frames only: 4003 bytes of stereo make 1000 frames and the last 3 bytes are
    // dropped.
    const qsizetype frames = pcm.samples.size() / (2 * pcm.channels);
    const int step = codec_->frame_size;
    // With a step of 1024, 2500 frames are sent as 1024, 1024 and 452, the last one padded with
    // silence.
    for (qsizetype first = 0; first < frames; first += step) {
        const int count = static_cast<int>(std::min<qsizetype>(step, frames - first));
        if (auto failure = fill(pcm, first, count)) return failure;
        if (auto failure = send(frame_.get())) return failure;
    }
    if (auto failure = send(nullptr)) return failure;
    if (const int e = av_write_trailer(out_.get()); e < 0) return avError("trailer", e);
    // Closed here and not left to OutputCloser, because buffered data is written on closing and an
    // error there has to reach the caller.
    if (const int e = avio_closep(&out_->pb); e < 0) return avError("close", e);
    return std::nullopt;
}

}  // namespace

bool encodeVoiceNoteAac(const QString& wavPath, const QString& m4aPath, int bitRatePerChannel, QString* error)
{
    const std::optional<WavPcm> pcm = readWav(wavPath, error);
    if (!pcm) return false;
    // The temporary Encoding is gone by the end of this initialisation, so the file is closed
    // before it is removed below.
    if (std::optional<QString> failure = Encoding(bitRatePerChannel).run(*pcm, m4aPath)) {
        QFile::remove(m4aPath);
        *error = *failure;
        return false;
    }
    return true;
}

}  // namespace orvo::media
