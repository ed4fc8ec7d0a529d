/*
 * Turns a statement request into PDF bytes on the worker pool and passes them down a chain of
 * continuations that either saves and opens a file or shows the print dialog. Both paths start in
 * buildStatementPdf; an exception thrown at one step skips the later ones and comes out of the
 * returned future. Rendering and disk writes stay off the UI thread, while opening and printing
 * run in the application object's thread. The only shared state is the replaceable clock, guarded
 * by a mutex.
 */
#include "app/features/statements/services/statement_service.h"

#include "app/core/app_logger.h"
#include "app/services/printing/file_opener.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/print_fonts.h"
#include "app/services/printing/printing_bridge.h"
#include "base/workers/worker_pool.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace orvo {

namespace {

std::mutex statementClockMutex;
std::function<QDateTime()> statementClock;

// Whole or not at all: a failed write leaves no partial file.
void writeWhole(const QString& path, const QByteArray& bytes)
{
    // Bytes go to a temporary file that replaces the target only in commit(). The checks stop at
    // the first failure, so a short write never reaches commit() and the destructor discards the
    // temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw PrintFailure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
}

}  // namespace

void StatementService::setClockForTesting(std::function<QDateTime()> clock)
{
    std::lock_guard lock(statementClockMutex);
    statementClock = std::move(clock);
}

QDateTime StatementService::now()
{
    std::lock_guard lock(statementClockMutex);
    // The clock runs with the lock held, and the mutex is not recursive: a test clock must not
    // call now() or setClockForTesting().
    return statementClock ? statementClock() : QDateTime::currentDateTime();
}

QFuture<QByteArray> StatementService::buildStatementPdf(StatementRequest request)
{
    if (!request.now.isValid()) request.now = now();
    return QtConcurrent::run(orvo::workerPool(), [request = std::move(request)] {
        try {
            return StatementDocument::render(request);
        } catch (const PrintFailure&) {
            // Passed on unchanged to keep its own message; other standard exceptions become
            // PrintFailure below, so callers have one type to handle.
            throw;
        } catch (const std::exception& error) {
            throw PrintFailure(QString::fromUtf8(error.what()));
        }
    });
}

QFuture<SavedStatement> StatementService::saveStatementAsPdf(StatementRequest request, const QString& documentsFolder)
{
    // Fixed here rather than in buildStatementPdf, so the file name and the document carry the
    // same time.
    if (!request.now.isValid()) request.now = now();
    const QString base = documentsFolder.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             : documentsFolder;
    // Taken before the request is moved into the build.
    const QString fileName = StatementFigures::fileName(request.contact.name, request.now);
    return buildStatementPdf(std::move(request))
        .then(QtFuture::Launch::Async,
              [base, fileName](const QByteArray& pdf) {
                  const QString dir = base + QStringLiteral("/Orvo");
                  // An empty base must be refused explicitly: dir would then be "/Orvo", a folder
                  // at the root of the file system.
                  if (base.isEmpty() || !QDir().mkpath(dir)) {
                      throw PrintFailure(QStringLiteral("The documents folder cannot be used: ") + dir);
                  }
                  SavedStatement saved{dir + QLatin1Char('/') + fileName, fileName};
                  writeWhole(saved.path, pdf);
                  return saved;
              })
        .then(QCoreApplication::instance(), [](const SavedStatement& saved) {
            AppLogger::i(QStringLiteral("Statement saved to: ") + saved.path);
            if (!FileOpener::open(saved.path)) {
                AppLogger::w(QStringLiteral("Failed to automatically open PDF: no viewer started for ") + saved.path);
            }
            return saved;
        });
}

QFuture<bool> StatementService::generateAndPrintStatement(StatementRequest request)
{
    // The print dialog answers with a future of its own; unwrap() flattens the nested future into
    // one QFuture<bool>.
    return buildStatementPdf(std::move(request))
        .then(QCoreApplication::instance(),
              [](const QByteArray& pdf) {
                  return PdfPrintDialog::print(pdf, QStringLiteral("Statement of Account"),
                                               StatementDocument::pageSize());
              })
        .unwrap();
}

}  // namespace orvo
