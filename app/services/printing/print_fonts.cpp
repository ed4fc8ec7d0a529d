/*
 * Loads the print fonts from disk into Qt's font database on first use and names the family to set
 * a text in. Both family getters load the Latin files first, and arabicFamily() then adds the
 * Arabic ones. The folder, the kept family and the Latin flag share one mutex, while the load
 * counter is atomic and read without it.
 */
#include "app/services/printing/print_fonts.h"

#include "app/core/app_logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QMutex>

#include <atomic>

namespace orvo {

namespace {

QMutex printFontsMutex;
QString printFontsDir;
QString keptArabicFamily;
bool latinLoaded = false;
std::atomic<int> arabicLoads{0};

QString defaultFontDir()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/fonts"));
}

// Adds one font file; the family it brings, else an error text in `error`.
QString addPrintFont(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    // A refused font gives a negative id, turned into an empty list so that both kinds of failure
    // meet in one check.
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        error = path + QStringLiteral(": not a usable TrueType font");
        return {};
    }
    return families.first();
}

// The caller must hold printFontsMutex. The flag is set only after both files load, so a failure
// leads to another attempt on the next call.
void ensureLatinLocked()
{
    if (latinLoaded) return;
    const QDir dir(printFontsDir.isEmpty() ? defaultFontDir() : printFontsDir);
    QString error;
    for (const char* name : {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf"}) {
        if (addPrintFont(dir.filePath(QLatin1String(name)), error).isEmpty()) return;
    }
    latinLoaded = true;
}

}  // namespace

bool PrintFonts::containsArabic(const QString& text)
{
    // Works on UTF-16 units. The ranges lie below the surrogates or above them, so half of a pair
    // never matches; U+0628 falls in the first range, and an empty text gives false.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) || (u >= 0x08A0 && u <= 0x08FF) ||
            (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF))
            return true;
    }
    return false;
}

QString PrintFonts::arabicFamily()
{
    QMutexLocker lock(&printFontsMutex);
    ensureLatinLocked();
    if (!keptArabicFamily.isEmpty()) return keptArabicFamily;
    // The folder is worked out here because fontDir() would lock the same non-recursive mutex
    // again and hang.
    const QDir dir(printFontsDir.isEmpty() ? defaultFontDir() : printFontsDir);
    QString error;
    // Counted before the file is opened, so failed attempts count too.
    ++arabicLoads;
    const QString family = addPrintFont(dir.filePath(QLatin1String(kArabicAsset)), error);
    if (family.isEmpty()) {
        AppLogger::e(QStringLiteral("Failed to load Arabic font: ") + error);
        return QLatin1String(kLatinFamily);
    }
    addPrintFont(dir.filePath(QStringLiteral("NotoSansArabic-Bold.ttf")), error);  // bold is optional
    keptArabicFamily = family;
    return keptArabicFamily;
}

QString PrintFonts::latinFamily()
{
    QMutexLocker lock(&printFontsMutex);
    ensureLatinLocked();
    return QLatin1String(kLatinFamily);
}

void PrintFonts::setFontDir(const QString& dir)
{
    QMutexLocker lock(&printFontsMutex);
    // Affects later loads only; families already loaded stay in use.
    printFontsDir = dir;
}

QString PrintFonts::fontDir()
{
    QMutexLocker lock(&printFontsMutex);
    return printFontsDir.isEmpty() ? defaultFontDir() : printFontsDir;
}

void PrintFonts::resetForTesting()
{
    // The Latin flag is left set, so only the Arabic files are read again.
    QMutexLocker lock(&printFontsMutex);
    keptArabicFamily.clear();
    arabicLoads = 0;
}

int PrintFonts::loadCount()
{
    return arabicLoads;
}

}  // namespace orvo
