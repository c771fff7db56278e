#pragma once

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

// The service program beside this one, on a free loopback port with its data
// in a temporary folder, for as long as the object lives. It can be held
// still for a while, so that the application waits on it as on a slow one.
class LocalService {
public:
    LocalService();
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    bool ready() const { return ready_; }
    QByteArray base() const;
    void pause();
    void resume();

private:
    QTemporaryDir data_;
    QProcess process_;
    quint16 port_ = 0;
    bool ready_ = false;
};
