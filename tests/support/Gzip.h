#pragma once

#include "ScriptedServer.h"

#include <QByteArray>

#include <zlib.h>

// Compressed answers for the scripted server, made with zlib directly, not
// with the client's own inflating code.
namespace tarnvale::test {

// `body` as one gzip stream.
inline QByteArray gzipped(const QByteArray &body)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(body.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    z.avail_in = uInt(body.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// A JSON answer whose body goes as `coded` under Content-Encoding `coding`.
inline ScriptedReply codedJson(int status, const QByteArray &coded, const QByteArray &coding)
{
    ScriptedReply reply = ScriptedReply::json(status, coded);
    if (!coding.isEmpty())
        reply.headers.append({"Content-Encoding", coding});
    return reply;
}

} // namespace tarnvale::test
