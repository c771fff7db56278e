/*
 * Decodes a chunked HTTP body as a state machine that keeps its place between calls. Each feed
 * adds to the buffer and runs through size line, data and closing line break until the bytes run
 * out, then returns the chunks completed so far. Unfinished input stays in the members for the
 * next call, so one instance serves one body, fed in order.
 */
#include "platform/io/ChunkFraming.h"

namespace vellane::io {

std::vector<QByteArray> ChunkFraming::feed(const QByteArray& bytes) {
    std::vector<QByteArray> chunks;
    buffer_ += bytes;
    for (;;) {
        switch (stage_) {
            case Stage::Size: {
                const qsizetype end = buffer_.indexOf("\r\n");
                if (end < 0) return chunks;
                QByteArray size = buffer_.left(end);
                buffer_.remove(0, end + 2);
                // A chunk extension after the semicolon is not part of the size.
                if (const qsizetype semicolon = size.indexOf(';'); semicolon >= 0) size.truncate(semicolon);
                bool ok = false;
                // Sizes are hexadecimal: "1A" means 26 bytes.
                remaining_ = size.trimmed().toLongLong(&ok, 16);
                if (!ok || remaining_ < 0) {
                    // Not chunked after all: what came goes on unframed.
                    stage_ = Stage::Done;
                    chunks.push_back(size + "\r\n" + std::exchange(buffer_, {}));
                    return chunks;
                }
                stage_ = remaining_ == 0 ? Stage::Trailer : Stage::Data;
                break;
            }
            case Stage::Data: {
                const qint64 take = std::min<qint64>(remaining_, buffer_.size());
                chunk_ += buffer_.left(take);
                buffer_.remove(0, take);
                remaining_ -= take;
                // After "5\r\nhel" the chunk holds "hel" with 2 bytes to come; feeding "lo\r\n"
                // completes "hello".
                if (remaining_ > 0) return chunks;
                chunks.push_back(std::exchange(chunk_, {}));
                stage_ = Stage::DataEnd;
                break;
            }
            case Stage::DataEnd:
                // The line break after the data can itself be split between two feeds, so both
                // bytes are awaited.
                if (buffer_.size() < 2) return chunks;
                buffer_.remove(0, 2);
                stage_ = Stage::Size;
                break;
            case Stage::Trailer:
                // The last chunk came: nothing after it is body.
                buffer_.clear();
                return chunks;
            case Stage::Done:
                if (!buffer_.isEmpty()) chunks.push_back(std::exchange(buffer_, {}));
                return chunks;
        }
    }
}

}  // namespace vellane::io
