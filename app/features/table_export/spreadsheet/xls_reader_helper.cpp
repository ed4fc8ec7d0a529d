// orvo-xls-reader <file> <max file bytes> <max rows> <max columns> <max cell characters>:
// reads the first sheet of an .xls workbook with XlsReader and writes its rows
// to standard output as frames (XlsChildReader reads them). Runs with limits
// of its own, set before the file is opened: a fault in the .xls library
// ends this process and nothing else.
#include "app/features/table_export/spreadsheet/xls_reader.h"

#include <QDataStream>
#include <QFile>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ORVO_XLS_HELPER_SANITIZED 1
#endif
#endif

namespace {

void limit(int resource, rlim_t value)
{
    const rlimit bound{value, value};
    (void)::setrlimit(resource, &bound);
}

void limitSelf()
{
    // A sanitizer reserves terabytes of address space for its shadow: the
    // memory bound is left to the plain build.
#ifndef ORVO_XLS_HELPER_SANITIZED
    limit(RLIMIT_AS, rlim_t(1536) * 1024 * 1024);
#endif
    limit(RLIMIT_CPU, 30);
    limit(RLIMIT_FSIZE, 0);  // it writes no file
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_NOFILE, 32);
}

void frame(QFile& out, char kind, const QByteArray& payload)
{
    QByteArray head;
    QDataStream stream(&head, QIODevice::WriteOnly);
    stream << quint8(kind) << quint32(payload.size());
    out.write(head);
    out.write(payload);
}

}  // namespace

int main(int argc, char** argv)
{
    limitSelf();
    if (argc != 6) {
        std::fprintf(stderr, "usage: orvo-xls-reader <file> <max file bytes> <max rows> <max columns> <max cell characters>\n");
        return 2;
    }
    orvo::SpreadsheetLimits limits;
    limits.maxFileBytes = std::atoll(argv[2]);
    limits.maxRows = std::atoll(argv[3]);
    limits.maxColumns = std::atoi(argv[4]);
    limits.maxCellChars = std::atoll(argv[5]);
    QFile out;
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly)) return 3;
    try {
        orvo::XlsReader reader(QFile::decodeName(argv[1]), limits);
        QStringList row;
        while (reader.next(row)) {
            QByteArray payload;
            QDataStream stream(&payload, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_6_0);
            stream << row;
            frame(out, 'R', payload);
        }
        frame(out, 'D', {});
    } catch (const orvo::SpreadsheetReadError& error) {
        frame(out, 'E', QByteArray(error.what()));
    }
    return out.flush() ? 0 : 3;
}
