/*
 * Turns a ModuleSpec into a resolved entry point in two steps: findModule picks the first existing
 * file among the candidates, then openModuleEntry loads it and looks up the symbol. Failures come
 * back as text beside an empty file or a null entry. The entry is not called here; openModule in
 * the header does that and checks the table.
 */
#include "base/module_loader/module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace orvo::modules {

namespace {

// The folder of the binary this code is linked into: data/ for the shipped
// application module.
QString moduleLoaderFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&moduleLoaderFolder), &info) == 0 || !info.dli_fname) return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QString buildTreeFolder(const ModuleSpec& spec)
{
    if (spec.buildFolder) return QString::fromLocal8Bit(spec.buildFolder);
#ifdef ORVO_MODULE_BUILD_DIR
    return QStringLiteral(ORVO_MODULE_BUILD_DIR);
#else
    return {};
#endif
}

}  // namespace

QStringList moduleCandidates(const ModuleSpec& spec)
{
    QStringList candidates;
    const auto add = [&candidates, &spec](const QString& folder) {
        // QDir takes an empty path as the working directory, so an unknown folder has to be
        // dropped here.
        if (folder.isEmpty()) return;
        const QString file = QDir(folder).absoluteFilePath(QString::fromLatin1(spec.fileName));
        // With the program in /opt/app and this code in /opt/app/data, the first two places are
        // the same file; it is tried and named once.
        if (!candidates.contains(file)) candidates.append(file);
    };
    add(moduleLoaderFolder());
    // applicationDirPath() needs an application object, which may not exist yet.
    if (QCoreApplication::instance()) add(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
    add(buildTreeFolder(spec));
    return candidates;
}

ModuleSearch findModule(const ModuleSpec& spec)
{
    const QStringList candidates = moduleCandidates(spec);
    for (const QString& file : candidates) {
        if (QFileInfo(file).isFile()) return {file, {}};
    }
    return {{},
            QStringLiteral("the %1 is missing (looked for %2)")
                .arg(QString::fromLatin1(spec.what), candidates.join(QStringLiteral(", ")))};
}

ModuleEntry openModuleEntry(const ModuleSpec& spec, const QString& file)
{
    if (!QFileInfo(file).isFile()) return {nullptr, QStringLiteral("%1 is missing").arg(file)};
    QLibrary library(file);
    // Set before load(), so that the code stays mapped and the returned entry remains valid after
    // this local QLibrary is gone.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) return {nullptr, library.errorString()};
    const QFunctionPointer entry = library.resolve(spec.entrySymbol);
    if (!entry) return {nullptr, QStringLiteral("%1 is not the %2").arg(file, QString::fromLatin1(spec.what))};
    return {entry, {}};
}

QString anotherBuildError(const QString& file)
{
    return QStringLiteral("%1 is from another build of the program").arg(file);
}

}  // namespace orvo::modules
