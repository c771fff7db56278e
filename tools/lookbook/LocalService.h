#pragma once

#include "support/ServiceProcess.h"

#include <QtCore/QTemporaryDir>

// The service program beside this one, on a free loopback port with its data
// in a temporary folder, for as long as the object lives. It can be held
// still for a while, so that the application waits on it as on a slow one.
class LocalService {
public:
    LocalService();

    bool ready() const { return process_.ready(); }
    QByteArray base() const { return process_.base(); }
    void pause() { process_.pause(); }
    void resume() { process_.resume(); }

private:
    QTemporaryDir data_;
    vellane::testing::ServiceProcess process_;
};
