// vellane-clipcheck [--art DIR]... [--copy-to DIR] [--stamp FILE] CLIPDIR
//
// The build step that guards the clip library: parses every clip file below
// CLIPDIR, prints each fault as "file:line: message" and fails when there is
// one. With --copy-to it then mirrors the files into the build's assets, so
// that the application only ever loads files that passed.

#include "platform/stage/ClipLibraryParser.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <cstdio>

using vellane::stage::ClipParser;

namespace {

struct Options {
    QStringList artDirs;
    QString copyTo;
    QString stamp;
    QString clipDir;
};

std::optional<Options> readOptions(const QStringList& args) {
    Options o;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == u"--art" && hasValue)
            o.artDirs << args[++i];
        else if (a == u"--copy-to" && hasValue)
            o.copyTo = args[++i];
        else if (a == u"--stamp" && hasValue)
            o.stamp = args[++i];
        else if (!a.startsWith(u"--") && o.clipDir.isEmpty())
            o.clipDir = a;
        else
            return std::nullopt;
    }
    if (o.clipDir.isEmpty()) return std::nullopt;
    return o;
}

bool pictureExists(const QStringList& dirs, const QString& path) {
    for (const QString& dir : dirs)
        if (QFileInfo::exists(dir + u'/' + path + QStringLiteral(".svg")) ||
            QFileInfo::exists(dir + u'/' + path + QStringLiteral(".png")))
            return true;
    return false;
}

// Copies every clip file to the same place below `to` and removes clip files
// there that no longer exist in the sources.
bool mirror(const QString& from, const QString& to) {
    QSet<QString> kept;
    QDirIterator it(from, {QStringLiteral("*.clip")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(from).relativeFilePath(source);
        const QString target = to + u'/' + relative;
        kept.insert(relative);
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        if (!QFile::copy(source, target)) {
            std::fprintf(stderr, "%s: cannot copy to %s\n", qPrintable(source), qPrintable(target));
            return false;
        }
    }
    QDirIterator old(to, {QStringLiteral("*.clip")}, QDir::Files, QDirIterator::Subdirectories);
    while (old.hasNext()) {
        const QString target = old.next();
        if (!kept.contains(QDir(to).relativeFilePath(target))) QFile::remove(target);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto options = readOptions(app.arguments());
    if (!options) {
        std::fprintf(stderr,
                     "usage: vellane-clipcheck [--art DIR]... [--copy-to DIR] [--stamp FILE] CLIPDIR\n");
        return 2;
    }
    ClipParser parser;
    parser.parseTree(options->clipDir);
    parser.finish([&](const QString& path) { return pictureExists(options->artDirs, path); });
    for (const auto& d : parser.diagnostics()) std::fprintf(stderr, "%s\n", qPrintable(d.text()));
    if (!parser.diagnostics().empty()) {
        std::fprintf(stderr, "%zu faults in the clip files\n", parser.diagnostics().size());
        return 1;
    }
    if (!options->copyTo.isEmpty() && !mirror(options->clipDir, options->copyTo)) return 1;
    if (!options->stamp.isEmpty()) {
        QFile stamp(options->stamp);
        if (!stamp.open(QIODevice::WriteOnly)) return 1;
        stamp.write(QByteArray::number(qulonglong(parser.result().classes.size())) + " clip classes\n");
    }
    return 0;
}
