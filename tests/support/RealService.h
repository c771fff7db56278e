#pragma once

// The real vellane-service on a free loopback port with its data in a
// temporary folder, for as long as the object lives.

#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

#include "support/ScriptedHttpServer.h"
#include "support/ServiceProcess.h"

namespace vellane::testing {

class RealService {
public:
    // The built program, or none when this build has no service.
    static std::optional<QString> program() {
        qtApp();
        // Test programs live in <build>/tests, the service in <build>/bin.
        QStringList dirs{QCoreApplication::applicationDirPath() + "/.."};
        if (const QString dir = qEnvironmentVariable("VELLANE_BUILD_DIR"); !dir.isEmpty()) dirs.prepend(dir);
        for (const QString& dir : dirs) {
            const QString path = dir + "/bin/vellane-service";
            if (QFileInfo(path).isExecutable()) return QFileInfo(path).absoluteFilePath();
        }
        return std::nullopt;
    }

    // `extra` adds options of the service (a relay code, a mail server).
    explicit RealService(const QStringList& extra = {})
        : process_(program().value_or(QString()), data_.path(), extra) {
        if (program()) process_.startOnFreePort();
    }

    // Ends the service as an operator would; its data stays.
    void stop() { process_.stop(); }
    // Starts it (again) on the same port over the same data; whether it listens.
    bool start() { return program() && process_.start(); }

    bool ready() const { return process_.ready(); }
    QString dataDir() const { return data_.path(); }
    quint16 port() const { return process_.port(); }
    QByteArray base() const { return process_.base(); }
    QByteArray apiBase() const { return base() + "api/"; }

private:
    QTemporaryDir data_;
    ServiceProcess process_;
};

}  // namespace vellane::testing
