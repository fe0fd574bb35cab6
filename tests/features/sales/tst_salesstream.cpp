// Reading a sales answer as it arrives: whatever pieces the answer comes
// in and however often a batch is cut, the stream decoder ends as the
// whole-answer decoder does (the same sales, or the same failure), and it
// holds a bounded part of a long answer.
#include "api/ApiException.h"
#include "api/JsonRead.h"
#include "features/sales/SalesDecoder.h"

#include <QThread>
#include <QtTest>

#include <simdjson.h>

using namespace tarnvale;
using namespace tarnvale::sales;

namespace {

// unreadable covers broken JSON and an answer that is a bare text; readError covers well-formed
// JSON whose chosen list holds something other than a sale.
enum class Ending { list, unreadable, readError };

struct Outcome {
    Ending ending = Ending::list;
    std::vector<Sale> sales;
};

// Turns a decoder's result or failure into a value that can be compared. When decode throws, the
// assignment never happens, so a failed outcome holds no sales. Other exceptions pass through.
template <typename Decode> Outcome outcomeOf(Decode decode)
{
    Outcome o;
    try {
        o.sales = decode();
    } catch (const api::UnreadableAnswerException &) {
        o.ending = Ending::unreadable;
    } catch (const api::ReadError &) {
        o.ending = Ending::readError;
    }
    return o;
}

// Feeds body in runs of piece bytes, the last one shorter if need be: 10 bytes by 7 go as 7 and 3.
// An empty body is never fed, so finish alone has to answer for it. The batches are joined in the
// order finish gives them.
std::vector<Sale> streamed(const QByteArray &body, qsizetype piece, size_t batchBytes,
                           const std::optional<settings::ReportWindow> &window)
{
    SalesStreamDecoder decoder(window, batchBytes);
    for (qsizetype at = 0; at < body.size(); at += piece)
        decoder.feed(QByteArrayView(body).sliced(at, std::min(piece, body.size() - at)));
    std::vector<Sale> sales;
    for (std::vector<Sale> &part : decoder.finish())
        sales.insert(sales.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    return sales;
}

// day serves as both date and total: 9 gives 2024-03-09 and a total of 9. extra goes in right
// after the total, so it has to bring its own leading comma.
QByteArray sale(const char *id, int day, const char *extra = "")
{
    return QByteArray("{\"_id\":\"") + id + "\",\"created_at\":\"2024-03-" + QByteArray::number(day).rightJustified(2, '0')
        + "T10:00:00Z\",\"total\":" + QByteArray::number(day) + extra + "}";
}

} // namespace

class TestSalesStream : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endsAsTheWholeAnswerDoes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("count");
        const QByteArray three = sale("a", 1) + "," + sale("b", 2) + " ,\n" + sale("c", 3);
        const auto row = [](const char *name, const QByteArray &body, Ending ending, int count) {
            QTest::newRow(name) << body << int(ending) << count;
        };
        row("bare list", "[" + three + "]", Ending::list, 3);
        row("under sales", "{\"sales\":[" + three + "]}", Ending::list, 3);
        row("under data", "{\"data\":[" + three + "]}", Ending::list, 3);
        row("under data, then sales", "{\"data\":{\"sales\":[" + three + "]}}", Ending::list, 3);
        row("under items", "{\"items\":[" + three + "]}", Ending::list, 3);
        // The ] inside the text must not end the page list, nor may the list in meta be taken for
        // the sales.
        row("envelope around the list", "{\"meta\":{\"page\":[1,{\"x\":\"]\"}]},\"sales\":[" + three + "],\"next\":null}",
            Ending::list, 3);
        // sales ranks above data wherever it stands, so the one sale met first under data has to
        // be dropped: 3 are left, not 4.
        row("a later key wins over the first list", "{\"data\":[" + sale("x", 9) + "],\"sales\":[" + three + "]}",
            Ending::list, 3);
        // The higher key's list is chosen before its contents are judged: its bad entry fails the
        // answer instead of letting data step in.
        row("a later list of one text wins", "{\"data\":[" + sale("x", 9) + "],\"sales\":[\"x\"]}", Ending::readError, 0);
        row("an object without a list passes", "{\"sales\":{\"x\":1},\"data\":[" + three + "]}", Ending::list, 3);
        row("an empty inner list passes", "{\"sales\":{\"data\":[]},\"items\":[" + three + "]}", Ending::list, 3);
        row("the first of two keys counts", "{\"sales\":{\"x\":1},\"sales\":[" + three + "]}", Ending::list, 0);
        row("an escaped key", "{\"s\\u0061les\":[" + three + "]}", Ending::list, 3);
        // The first id holds an escaped quote, and the item's name ends in an escaped backslash,
        // so the quote after it does close the text. Misjudging either would lose the comma
        // between the two sales.
        row("brackets and quotes in texts",
            "[" + sale("a]\\\"[,{", 1, ",\"items\":[{\"name\":\"x,]}\\\\\"}]") + "," + sale("b", 2) + "]", Ending::list, 2);
        row("a value mended", "[" + sale("a", 1, ",\"subtotal\":1e999") + "]", Ending::list, 1);
        row("empty body", "", Ending::list, 0);
        row("blank body", " \n ", Ending::list, 0);
        row("form feed body", "\f\v", Ending::list, 0);
        row("no list", "{\"other\":[1,2]}", Ending::list, 0);
        row("empty list", "[ ]", Ending::list, 0);
        // JSON's space is fewer characters than a blank body's.
        row("a vertical tab in the list", "[\v]", Ending::unreadable, 0);
        row("a form feed alone in the list", "{\"sales\":[\f]}", Ending::unreadable, 0);
        row("a number in the list", "[" + sale("a", 1) + ",1]", Ending::readError, 0);
        // A bad entry can't settle the answer when it is met: sales may still follow and win.
        row("a number in a list that loses", "{\"data\":[1],\"sales\":[" + three + "]}", Ending::list, 3);
        // Broken JSON outranks a bad entry found earlier, so the rest has to be read before a
        // readError is final.
        row("broken after a bad sale", "{\"sales\":[1],\"x\":]", Ending::unreadable, 0);
        row("trailing comma", "[" + three + ",]", Ending::unreadable, 0);
        row("leading comma", "[," + three + "]", Ending::unreadable, 0);
        row("two commas", "[" + sale("a", 1) + ",," + sale("b", 2) + "]", Ending::unreadable, 0);
        row("missing comma", "[" + sale("a", 1) + " " + sale("b", 2) + "]", Ending::unreadable, 0);
        // The 20 bytes kept of the fourth sale stop inside its created_at key.
        row("cut off", "[" + three + "," + sale("d", 4).left(20), Ending::unreadable, 0);
        row("closed by a brace", "[" + three + "}", Ending::unreadable, 0);
        row("text after the list", "[" + three + "] x", Ending::unreadable, 0);
        // The parser counts the levels that hold something, the envelope's
        // and the list's among them.
        for (int extra : {-1, 0, 1}) {
            // With a limit of 1024, deep is 1021, 1022 and 1023. In both shapes the envelope, the
            // list and deep - 1 inner arrays hold something: 1022, 1023 and 1024 levels. The last
            // reaches the limit and is unreadable; the others parse, but an array is no sale.
            const int deep = int(simdjson::DEFAULT_MAX_DEPTH) - 2 + extra;
            const QByteArray empty = "nested to the parser's depth, empty inside " + QByteArray::number(extra);
            row(empty.constData(), "{\"sales\":[" + QByteArray(deep, '[') + QByteArray(deep, ']') + "]}",
                extra > 0 ? Ending::unreadable : Ending::readError, 0);
            const QByteArray full = "nested to the parser's depth, a value inside " + QByteArray::number(extra);
            row(full.constData(), "{\"sales\":[" + QByteArray(deep - 1, '[') + "0" + QByteArray(deep - 1, ']') + "]}",
                extra > 0 ? Ending::unreadable : Ending::readError, 0);
        }
        row("not a list", "\"sales\"", Ending::unreadable, 0);
    }

    void endsAsTheWholeAnswerDoes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, ending);
        QFETCH(int, count);
        // The end is the start of 3 March: a and b, at 10:00 on the 1st and 2nd, lie inside the
        // window, and c on the 3rd lies after it.
        const settings::ReportWindow march{QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC),
                                           QDateTime(QDate(2024, 3, 3), QTime(0, 0), Qt::UTC)};
        // Ties the whole-answer decoder to the table first; the loops below compare the stream
        // with that decoder, and would pass if both were wrong alike.
        const Outcome whole = outcomeOf([&] { return decodeSales(body, std::nullopt, SaleOrder::asSent); });
        QCOMPARE(int(whole.ending), ending);
        QCOMPARE(int(whole.sales.size()), count);
        for (const std::optional<settings::ReportWindow> &window : {std::optional<settings::ReportWindow>(), std::optional(march)}) {
            const Outcome expected = outcomeOf([&] { return decodeSales(body, window, SaleOrder::asSent); });
            // One byte at a time cuts inside keys, numbers and escapes; size + 1 hands a body over
            // in one feed.
            for (qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(64), body.size() + 1}) {
                // The plain sale a takes 57 bytes, so limits of 1 and 40 are each passed within a
                // single sale.
                for (size_t batch : {size_t(1), size_t(40), SalesStreamDecoder::kBatchBytes}) {
                    const Outcome got = outcomeOf([&] { return streamed(body, piece, batch, window); });
                    const QByteArray where = "piece " + QByteArray::number(piece) + ", batch " + QByteArray::number(batch)
                        + (window ? ", in a window" : "");
                    QVERIFY2(got.ending == expected.ending, where);
                    QVERIFY2(got.sales == expected.sales, where);
                }
            }
        }
    }

    // The loader feeds a decoder from whichever pool thread is free: a batch
    // read on a thread that has ended (and freed its parser) leaves nothing
    // the next batch reads.
    void movesBetweenThreads()
    {
        QByteArray body = "[";
        for (int i = 0; i < 5000; ++i)
            body += (i ? "," : "") + sale(QByteArray::number(i).constData(), 1 + i % 28, ",\"items\":[{\"name\":\"Tea\"}]");
        body += "]";
        // Batches large enough that a parser's buffers are mappings of their
        // own, which go when it is freed.
        SalesStreamDecoder decoder(std::nullopt, 256 * 1024);
        const qsizetype half = body.size() / 2;
        QThread *other = QThread::create([&] { decoder.feed(QByteArrayView(body).first(half)); });
        other->start();
        // Waiting keeps the two feeds from overlapping and lets the first thread end before the
        // second feed, which is the case under test.
        QVERIFY(other->wait(10000));
        delete other;
        decoder.feed(QByteArrayView(body).sliced(half));
        std::vector<Sale> sales;
        for (std::vector<Sale> &part : decoder.finish())
            sales.insert(sales.end(), part.begin(), part.end());
        QVERIFY(sales == decodeSales(body, std::nullopt, SaleOrder::asSent));
    }

    // A long answer is held a batch at a time, not whole.
    void holdsABatchNotTheAnswer()
    {
        QByteArray body = "{\"sales\":[";
        for (int i = 0; i < 20000; ++i)
            body += (i ? "," : "") + sale(QByteArray::number(i).constData(), 1 + i % 28, ",\"items\":[{\"name\":\"Tea\",\"qty\":2,\"price\":3.5}]");
        body += "]}";
        QVERIFY(body.size() > 2 * 1024 * 1024);
        SalesStreamDecoder decoder(std::nullopt, 128 * 1024);
        size_t most = 0;
        for (qsizetype at = 0; at < body.size(); at += 16 * 1024) {
            decoder.feed(QByteArrayView(body).sliced(at, std::min<qsizetype>(16 * 1024, body.size() - at)));
            // Sampled after each 16 KiB piece, so a peak in the middle of the answer counts, not
            // just what is held at the end.
            most = std::max(most, decoder.heldBytes());
        }
        size_t count = 0;
        for (const std::vector<Sale> &part : decoder.finish())
            count += part.size();
        QCOMPARE(count, size_t(20000));
        // 1 MiB is eight batches of 128 KiB: room for more than one batch, but under half of the
        // answer, whose size is checked above.
        QVERIFY2(most < 1024 * 1024, QByteArray::number(qulonglong(most)));
    }
};

QTEST_GUILESS_MAIN(TestSalesStream)
#include "tst_salesstream.moc"
