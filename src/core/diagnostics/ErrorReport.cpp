/*
 * Flattens the error, the device facts and the run facts into one JSON object with fixed keys, the
 * body that ErrorReporter posts.
 */
#include "core/diagnostics/ErrorReport.h"

namespace vellane::core {

// No key is dropped for want of a value: a fact that was not filled in goes out with its default,
// such as an empty text, 0 or an appWidth of 600.
QJsonObject errorReport(const QString& errorText, const QString& stackTrace, const DeviceFacts& device,
                        const RunFacts& run) {
    // The whole numbers are cast to qint64 because QJsonValue has a constructor for that type but
    // none for unsigned, which would leave the choice among the numeric ones ambiguous. The sizes
    // and ratios held as double need no cast.
    return QJsonObject{
        {"errorText", errorText},
        {"account", qint64(run.account)},
        {"deviceOS", device.deviceOS},
        {"deviceManu", device.deviceManu},
        {"deviceVer", device.deviceVer},
        {"deviceRes", device.deviceRes},
        {"deviceMemTotal", qint64(device.deviceMemTotal)},
        {"deviceMemFree", qint64(device.deviceMemFree)},
        {"siteURL", run.siteURL},
        {"appName", run.appName},
        // The service reads the version label under this spelling.
        {"verstionT", run.versionT},
        {"versionN", run.versionN},
        {"filesPath", run.filesPath},
        {"appResizer", run.appResizer},
        {"appWidth", qint64(run.appWidth)},
        {"appHeight", qint64(run.appHeight)},
        {"heightSpread", qint64(run.heightSpread)},
        {"widthSpread", qint64(run.widthSpread)},
        {"deviceWidth", run.deviceWidth},
        {"deviceHeight", run.deviceHeight},
        {"widthRatio", run.widthRatio},
        {"heightRatio", run.heightRatio},
        {"currentUserName", run.currentUserName},
        {"unvalUser", run.unvalUser},
        {"currentPg", run.currentPg},
        {"currentMapId", qint64(run.currentMapId)},
        {"currentGameId", qint64(run.currentGameId)},
        {"betaIssue", run.betaIssue},
        {"betaEmail", run.betaEmail},
        {"betaComment", run.betaComment},
        {"iaFeedback", run.iaFeedback},
        {"tilePaintbrush", run.tilePaintbrush},
        {"gwahString", run.gwahString},
        {"stackTrace", stackTrace},
    };
}

}  // namespace vellane::core
