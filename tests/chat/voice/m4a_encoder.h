// Makes real M4A (AAC) voice notes for tests and benchmarks: libmpv's own
// encoding mode turns a generated WAV into an iPod-style MP4 file. Header-only;
// link libmpv.
#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <mpv/client.h>

namespace orvo::test {

// Whether `m4a` was written from `wav`.
inline bool encodeM4a(const QString& wav, const QString& m4a)
{
    mpv_handle* mpv = mpv_create();
    if (!mpv) return false;
    const QByteArray out = m4a.toUtf8();
    for (auto [k, v] : {std::pair{"config", "no"}, {"terminal", "no"}, {"vid", "no"}, {"oac", "aac"}, {"of", "ipod"}})
        mpv_set_option_string(mpv, k, v);
    mpv_set_option_string(mpv, "o", out.constData());
    bool ended = false;
    if (mpv_initialize(mpv) >= 0) {
        const QByteArray in = wav.toUtf8();
        const char* command[] = {"loadfile", in.constData(), nullptr};
        if (mpv_command(mpv, command) >= 0) {
            while (!ended) {
                const mpv_event* event = mpv_wait_event(mpv, 30);
                if (event->event_id == MPV_EVENT_NONE) break;
                ended = event->event_id == MPV_EVENT_END_FILE &&
                        static_cast<mpv_event_end_file*>(event->data)->reason == MPV_END_FILE_REASON_EOF;
                if (event->event_id == MPV_EVENT_END_FILE && !ended) break;
            }
        }
    }
    mpv_terminate_destroy(mpv);  // finishes the file
    return ended && QFileInfo(m4a).size() > 0;
}

}  // namespace orvo::test
