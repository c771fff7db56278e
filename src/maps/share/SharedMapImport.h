#pragma once

// The import page: a five-character code that another user got for one of
// their maps brings a copy of that map into this account; the changed map
// records are then fetched and the new map announced.

#include "platform/stage/Clip.h"

#include <QString>

#include <memory>

namespace vellane::maps {

class MapRoom;

class SharedMapImport {
public:
    explicit SharedMapImport(MapRoom& room) : room_(room) {}
    ~SharedMapImport() { *alive_ = false; }

    // The page table's set-up ("get shared map").
    void setUp();

    const QString& theCode() const { return theCode_; }
    // The REST client gave a request up without an answer (or locked the
    // application): the input catcher of a pending import comes down.
    void requestGivenUp();

private:
    stage::ClipPtr content() const;
    void checkCode();
    void importMapCode();
    void shareSuccess();
    void gotMapList(const QByteArray& answer);
    void showButton(bool ready);
    void invisilock(bool up);

    MapRoom& room_;
    QString theCode_;
    bool codeReady_ = false;
    bool catching_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::maps
