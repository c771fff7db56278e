#pragma once

#include <QByteArray>
#include <vector>

namespace vellane::io {

// Cuts the raw bytes of a chunked HTTP/1.1 body into its chunks, each handed
// over once it is whole, however the bytes were split on the way. A stream
// whose service writes one word a chunk is read one word at a time. The
// framing has been checked already by libcurl, which reads the same bytes;
// what is not a chunk is passed on as it came.
class ChunkFraming {
public:
    std::vector<QByteArray> feed(const QByteArray& bytes);

private:
    enum class Stage { Size, Data, DataEnd, Trailer, Done };
    Stage stage_ = Stage::Size;
    QByteArray buffer_;
    QByteArray chunk_;
    qint64 remaining_ = 0;
};

}  // namespace vellane::io
