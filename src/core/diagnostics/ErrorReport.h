#pragma once

#include <QJsonObject>
#include <QString>
#include <cstdint>

namespace vellane::core {

// The facts of the device and the run that every error report carries; the
// device facts are those of the start.
struct DeviceFacts {
    QString deviceOS;
    QString deviceManu;
    QString deviceVer;
    QString deviceRes;  // "<width>X<height>"
    std::int64_t deviceMemTotal = 0;
    std::int64_t deviceMemFree = 0;
    QString deviceID;
};

struct RunFacts {
    QString siteURL;  // the API base
    QString appName = "FWS theVellane";
    QString versionT;
    QString versionN;
    QString filesPath;
    double appResizer = 1.25;
    unsigned appWidth = 600, appHeight = 1000, widthSpread = 0, heightSpread = 0;
    double deviceWidth = 0, deviceHeight = 0, widthRatio = 1, heightRatio = 1;
    std::int64_t account = 0;
    QString currentUserName, unvalUser, currentPg, tilePaintbrush, gwahString, iaFeedback;
    std::int64_t currentMapId = 0, currentGameId = 0;
    QString betaIssue, betaEmail, betaComment;
};

// The body posted to the service's "error" endpoint.
QJsonObject errorReport(const QString& errorText, const QString& stackTrace, const DeviceFacts& device,
                        const RunFacts& run);

}  // namespace vellane::core
