// What every mpv core of the program is made with: no user configuration,
// scripts, downloaders or terminal, and a played file treated as hostile (a
// received note or clip): it may name no other file and reach no network.
#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include "chat/media_module/media_module_api.h"

namespace orvo::chat {

inline void lockDownMpv(const media::MpvCalls& api, mpv_handle* mpv)
{
    const auto set = [&api, mpv](const char* name, const char* value) { api.setOptionString(mpv, name, value); };
    set("config", "no");
    set("load-scripts", "no");
    set("ytdl", "no");
    set("terminal", "no");
    set("input-default-bindings", "no");
    set("access-references", "no");
    set("load-unsafe-playlists", "no");
    set("demuxer-lavf-o", "protocol_whitelist=file");
}

// A local file as mpv's "loadfile" takes it: an absolute name, never a URL, so
// nothing in it reads as a protocol or an option.
[[nodiscard]] inline QByteArray mpvLocalFile(const QString& path) { return QFileInfo(path).absoluteFilePath().toUtf8(); }

}  // namespace orvo::chat
