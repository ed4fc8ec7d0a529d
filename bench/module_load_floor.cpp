// What loading the application module costs before any of its code runs:
// the host's own load (HostRuntime::load, with the host's binding and the
// environment main.cpp sets for it) in a fresh process linked as `orvo` is,
// nothing else. Prints the milliseconds the load took and what it added to
// the resident memory ("<ms> <kB>"); exits 1 when the module does not load.
#include "host/host_runtime.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: module_load_floor <app.so>\n");
        return 2;
    }
    ::setenv("GNUTLS_NO_IMPLICIT_INIT", "1", 0);
    orvo::host::HostRuntime runtime;
    const long before = residentKb();
    const double start = nowMs();
    const bool loaded = runtime.load(QString::fromLocal8Bit(argv[1]));
    const double took = nowMs() - start;
    const long grown = residentKb() - before;
    if (!loaded) return 1;
    std::printf("%.3f %ld\n", took, grown);
    return 0;
}
