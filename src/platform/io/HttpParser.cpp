/*
 * Turns the raw bytes of an HTTP response into a status and body pieces, however the network
 * splits them. feed() appends to buffer_, reads heads until one of them sets a body stage, then
 * lets parseBody() consume what it can; an unfinished part waits for the next call. stage_ records
 * where reading stopped, and remaining_ counts the bytes still owed to the current body or chunk.
 * Results travel in the Step of the call that produced them, so a caller has to look at each one.
 */
#include "platform/io/HttpParser.h"

#include <QList>

namespace vellane::io {

ResponseParser::Step ResponseParser::feed(const QByteArray& bytes) {
    Step step;
    if (stage_ == Stage::Done) return step;
    buffer_ += bytes;
    // An interim head leaves stage_ at Head, hence the loop: with a 100 and a 200 head in one
    // read, the second pass parses the real one.
    while (stage_ == Stage::Head) {
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer_.size() > 64 * 1024) step.error = QStringLiteral("the answer's headers are too long");
            return step;
        }
        const QByteArray head = buffer_.left(end);
        // The four extra bytes are the blank line, so the buffer then starts at the body or at the
        // next status line.
        buffer_.remove(0, end + 4);
        if (!parseHead(head, step)) return step;
    }
    parseBody(step);
    return step;
}

ResponseParser::Step ResponseParser::close() {
    Step step;
    // A close in another stage returns a Step with neither complete nor error, so a body that was
    // cut short shows only by complete never having been set.
    if (stage_ == Stage::UntilClose) {
        if (!buffer_.isEmpty()) step.pieces.push_back(std::move(buffer_));
        buffer_.clear();
        stage_ = Stage::Done;
        step.complete = true;
    }
    return step;
}

bool ResponseParser::parseHead(const QByteArray& head, Step& step) {
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off
    // below.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    bool ok = false;
    // "HTTP/1.1 200 OK" gives three parts and only the second is read, so the reason phrase may be
    // missing or hold spaces.
    const int status = statusLine.size() >= 2 ? statusLine[1].toInt(&ok) : 0;
    if (!statusLine.first().startsWith("HTTP/") || !ok || status < 100 || status > 999) {
        step.error = QStringLiteral("not an HTTP answer");
        return false;
    }
    if (status < 200) return true;  // 100 Continue and the like: the real head follows
    status_ = status;
    step.statusNow = true;
    qint64 length = -1;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            length = value.toLongLong(&ok);
            if (!ok || length < 0) {
                step.error = QStringLiteral("a bad Content-Length");
                return false;
            }
        } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
            chunked = true;
        }
    }
    // The order decides the framing: 204 and 304 have no body whatever their headers say, and
    // chunked wins over a Content-Length. With neither, the body lasts until the connection
    // closes.
    if (status == 204 || status == 304) {
        stage_ = Stage::Done;
    } else if (chunked) {
        stage_ = Stage::ChunkSize;
    } else if (length >= 0) {
        remaining_ = length;
        stage_ = length == 0 ? Stage::Done : Stage::Length;
    } else {
        stage_ = Stage::UntilClose;
    }
    if (stage_ == Stage::Done) step.complete = true;
    return true;
}

void ResponseParser::parseBody(Step& step) {
    for (;;) {
        switch (stage_) {
            case Stage::Head:
            case Stage::Done:
                return;
            case Stage::UntilClose:
                if (!buffer_.isEmpty()) step.pieces.push_back(buffer_);
                buffer_.clear();
                return;
            case Stage::Length: {
                // With 10 bytes owed, reads of 4 and 8 bytes give pieces of 4 and 6; the last 2
                // bytes stay in the buffer.
                const qint64 take = std::min<qint64>(remaining_, buffer_.size());
                if (take > 0) step.pieces.push_back(buffer_.left(take));
                buffer_.remove(0, take);
                remaining_ -= take;
                if (remaining_ > 0) return;
                stage_ = Stage::Done;
                step.complete = true;
                return;
            }
            case Stage::ChunkSize: {
                const qsizetype end = buffer_.indexOf("\r\n");
                if (end < 0) return;
                QByteArray size = buffer_.left(end);
                buffer_.remove(0, end + 2);
                // An extension after the size is dropped: "1A;x=y" becomes "1A", a chunk of 26
                // bytes.
                if (const qsizetype semicolon = size.indexOf(';'); semicolon >= 0) size.truncate(semicolon);
                bool ok = false;
                remaining_ = size.trimmed().toLongLong(&ok, 16);
                if (!ok || remaining_ < 0) {
                    step.error = QStringLiteral("a bad chunk size");
                    return;
                }
                stage_ = remaining_ == 0 ? Stage::Trailer : Stage::ChunkData;
                break;
            }
            case Stage::ChunkData: {
                const qint64 take = std::min<qint64>(remaining_, buffer_.size());
                // chunk_ gathers the parts over several reads, while remaining_ falls to zero.
                chunk_ += buffer_.left(take);
                buffer_.remove(0, take);
                remaining_ -= take;
                if (remaining_ > 0) return;
                step.pieces.push_back(std::move(chunk_));
                chunk_.clear();
                stage_ = Stage::ChunkEnd;
                break;
            }
            case Stage::ChunkEnd:
                // The line end after the data can itself be split between two reads, so both bytes
                // must be there first.
                if (buffer_.size() < 2) return;
                buffer_.remove(0, 2);
                stage_ = Stage::ChunkSize;
                break;
            case Stage::Trailer: {
                const qsizetype end = buffer_.indexOf("\r\n");
                if (end < 0) return;
                // Trailer lines are discarded one at a time; an empty one, with its line end at
                // position 0, finishes the body.
                const bool last = end == 0;
                buffer_.remove(0, end + 2);
                if (last) {
                    stage_ = Stage::Done;
                    step.complete = true;
                    return;
                }
                break;
            }
        }
    }
}

}  // namespace vellane::io
