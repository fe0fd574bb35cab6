#include "features/sales/SaleReader.h"

#include "api/JsonRead.h"
#include "features/sales/LastingTexts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace tarnvale::sales {

namespace {

namespace dom = simdjson::dom;
using api::ReadError;
using simdjson::dom::element_type;

// ---- Field aliases -------------------------------------------------------
// Each object is walked once; every key is looked up in a table of aliases
// that names the field it feeds and its rank (0 = most preferred).

enum SaleField : quint8 {
    fId,
    fSerial,
    fBranch,
    fTotal,
    fSubtotal,
    fDiscount,
    fGst,
    fService,
    fDelivery,
    fOther,
    fRefund,
    fItemsCountSnake,
    fItemsCountCamel,
    fItems,
    fCreatedAt,
    fCashier,
    fMethod,
    fPaymentStatus,
    fOrderType,
    fSaleStatus,
    kSaleFields
};

enum ItemField : quint8 { iName, iQuantity, iPrice, iLineTotal, kItemFields };

struct Alias {
    std::string_view key;
    quint8 field;
    quint8 rank;
};

constexpr Alias kSaleAliases[] = {
    {"_id", fId, 0},
    {"externalId", fId, 1},
    {"id", fId, 2},
    {"serial_number", fSerial, 0},
    {"serialNumber", fSerial, 1},
    {"sn", fSerial, 2},
    {"saleSerialNumber", fSerial, 3},
    {"branchId", fBranch, 0},
    {"total", fTotal, 0},
    {"subtotal", fSubtotal, 0},
    {"discount_amount", fDiscount, 0},
    {"discountAmount", fDiscount, 1},
    {"gst_amount", fGst, 0},
    {"gstAmount", fGst, 1},
    {"service_charge", fService, 0},
    {"serviceCharge", fService, 1},
    {"service_charges", fService, 2},
    {"serviceCharges", fService, 3},
    {"service_fee", fService, 4},
    {"serviceFee", fService, 5},
    {"delivery_charges", fDelivery, 0},
    {"deliveryCharges", fDelivery, 1},
    {"other_charges", fOther, 0},
    {"otherCharges", fOther, 1},
    {"total_refund", fRefund, 0},
    {"totalRefund", fRefund, 1},
    {"items_count", fItemsCountSnake, 0},
    {"itemsCount", fItemsCountCamel, 0},
    {"items", fItems, 0},
    {"created_at", fCreatedAt, 0},
    {"saleCreatedAt", fCreatedAt, 1},
    {"createdAt", fCreatedAt, 2},
    {"cashier_name", fCashier, 0},
    {"cashierName", fCashier, 1},
    {"payment_method", fMethod, 0},
    {"paymentMethod", fMethod, 1},
    {"payment_status", fPaymentStatus, 0},
    {"paymentStatus", fPaymentStatus, 1},
    {"order_type", fOrderType, 0},
    {"orderType", fOrderType, 1},
    {"type", fOrderType, 2},
    {"sale_status", fSaleStatus, 0},
    {"saleStatus", fSaleStatus, 1},
};

constexpr Alias kItemAliases[] = {
    {"name", iName, 0},           {"productName", iName, 1},   {"product_name", iName, 2},
    {"title", iName, 3},          {"quantity", iQuantity, 0},  {"qty", iQuantity, 1},
    {"price", iPrice, 0},         {"unitPrice", iPrice, 1},    {"total", iLineTotal, 0},
    {"lineTotal", iLineTotal, 1}, {"subtotal", iLineTotal, 2},
};

// ---- Short texts ---------------------------------------------------------
// Keys and repeated values are short; these compare and hash them with a
// few word loads that overlap rather than a call per comparison. Nothing is
// read outside the text.

template <typename T> Q_ALWAYS_INLINE T load(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

Q_ALWAYS_INLINE bool sameBytes(const char *a, const char *b, size_t n)
{
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (load<quint64>(a + i) != load<quint64>(b + i))
                return false;
        return load<quint64>(a + n - 8) == load<quint64>(b + n - 8);
    }
    if (n >= 4)
        return load<quint32>(a) == load<quint32>(b) && load<quint32>(a + n - 4) == load<quint32>(b + n - 4);
    if (n >= 2)
        return load<quint16>(a) == load<quint16>(b) && load<quint16>(a + n - 2) == load<quint16>(b + n - 2);
    return n == 0 || *a == *b;
}

Q_ALWAYS_INLINE bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && sameBytes(a.data(), b.data(), a.size());
}

// Mixes the length with every byte, eight at a time (the last eight may
// overlap the ones before).
Q_ALWAYS_INLINE quint64 shortHash(std::string_view s)
{
    const char *p = s.data();
    const size_t n = s.size();
    quint64 head = 0;
    quint64 tail = 0;
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            head = (head ^ load<quint64>(p + i)) * 0x9FB21C651E98DF25ULL;
        tail = load<quint64>(p + n - 8);
    } else if (n >= 4) {
        head = load<quint32>(p);
        tail = load<quint32>(p + n - 4);
    } else if (n > 0) {
        head = quint8(p[0]) | quint64(quint8(p[n / 2])) << 8 | quint64(quint8(p[n - 1])) << 16;
    }
    quint64 h = (head ^ (n * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
    h ^= (tail + (h >> 29)) * 0x94D049BB133111EBULL;
    return h ^ (h >> 32);
}

// The aliases of one kind of object, in an open-addressing table: a key is
// found (or found missing) with one hash and, mostly, one comparison.
class AliasTable {
public:
    template <size_t N> explicit AliasTable(const Alias (&aliases)[N])
    {
        static_assert(N * 4 <= kSlots);
        m_slots.fill(nullptr);
        for (const Alias &a : aliases) {
            size_t i = shortHash(a.key) & (kSlots - 1);
            while (m_slots[i])
                i = (i + 1) & (kSlots - 1);
            m_slots[i] = &a;
        }
    }
    const Alias *find(std::string_view key) const
    {
        for (size_t i = shortHash(key) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
            const Alias *a = m_slots[i];
            if (!a || sameText(a->key, key))
                return a;
        }
    }

    // The alias of the key at `position` in an object. The objects of one
    // answer mostly spell the same keys in the same order, so the key is
    // first compared with the one found at that place in the object before.
    // The keys remembered are views into the parsed document: forget() them
    // before another document is read.
    const Alias *findAt(size_t position, std::string_view key)
    {
        if (position >= kRemembered)
            return find(key);
        Remembered &last = m_last[position];
        if (!sameText(last.key, key)) {
            last.key = key;
            last.alias = find(key);
        }
        return last.alias;
    }
    void forget() { m_last.fill({}); }

private:
    static constexpr size_t kSlots = 256;
    static constexpr size_t kRemembered = 32;
    struct Remembered {
        std::string_view key;
        const Alias *alias = nullptr;
    };
    std::array<const Alias *, kSlots> m_slots;
    std::array<Remembered, kRemembered> m_last{};
};

// The first present (non-null) alias of each field of one object.
template <size_t N> struct Fields {
    std::array<dom::element, N> value{};
    std::array<quint8, N> rank;

    Fields(dom::object object, AliasTable &table)
    {
        rank.fill(0xff);
        size_t position = 0;
        for (dom::key_value_pair member : object) {
            const Alias *alias = table.findAt(position++, member.key);
            if (!alias || member.value.type() == element_type::NULL_VALUE)
                continue;
            if (alias->rank < rank[alias->field]) {
                rank[alias->field] = alias->rank;
                value[alias->field] = member.value;
            }
        }
    }
    bool has(quint8 f) const { return rank[f] != 0xff; }
    const dom::element *get(quint8 f) const { return has(f) ? &value[f] : nullptr; }
};

// ---- Value readers -------------------------------------------------------

bool isNumber(const dom::element &e)
{
    const element_type t = e.type();
    return t == element_type::INT64 || t == element_type::UINT64 || t == element_type::DOUBLE;
}

double numberOf(const dom::element &e)
{
    switch (e.type()) {
    case element_type::INT64:
        return double(e.get_int64().value_unsafe());
    case element_type::UINT64:
        return double(e.get_uint64().value_unsafe());
    default:
        return e.get_double().value_unsafe();
    }
}

qint64 clampedTruncation(double d)
{
    if (std::isnan(d))
        return 0;
    constexpr double kLimit = 9.2e18;
    return qint64(std::clamp(std::trunc(d), -kLimit, kLimit));
}

// readAmount: a number, or a string holding a decimal number; 0 otherwise
// and for anything that is not a holdable amount.
double readAmount(const dom::element *e)
{
    if (!e)
        return 0;
    if (isNumber(*e)) {
        const double d = numberOf(*e);
        return api::read::holdableAmount(d) ? d : 0;
    }
    if (e->type() == element_type::STRING) {
        const double d = amountFromText(e->get_string().value_unsafe()).value_or(0);
        return api::read::holdableAmount(d) ? d : 0;
    }
    return 0;
}

// readWholeNumber: an integer as it is, another number cut towards zero,
// a string holding a decimal integer; nothing otherwise.
std::optional<qint64> readWholeNumber(const dom::element *e)
{
    if (!e)
        return std::nullopt;
    switch (e->type()) {
    case element_type::INT64:
        return e->get_int64().value_unsafe();
    case element_type::UINT64: {
        const quint64 n = e->get_uint64().value_unsafe();
        if (n > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(n);
    }
    case element_type::DOUBLE: {
        const double d = std::trunc(e->get_double().value_unsafe());
        if (!std::isfinite(d) || std::abs(d) >= 9.2e18)
            return std::nullopt;
        return qint64(d);
    }
    case element_type::STRING:
        return wholeNumberFromText(e->get_string().value_unsafe());
    default:
        return std::nullopt;
    }
}

// Texts that repeat from sale to sale (branch, cashier, statuses, product
// names) are looked up once per answer in the program's lasting texts, and
// then found here without a lock: an open-addressing table of up to kLimit
// texts (the rest are looked up each time they come).
class Interner {
public:
    Interner() : m_entries(64) { }

    RecordText get(std::string_view s)
    {
        const quint64 hash = shortHash(s);
        size_t mask = m_entries.size() - 1;
        size_t i = hash & mask;
        for (; m_entries[i].used; i = (i + 1) & mask) {
            const Entry &e = m_entries[i];
            if (e.hash == hash && sameText(e.key, s))
                return textOf(e.kept, s);
        }
        const QString *kept = LastingTexts::shared().keep(s);
        if (m_count >= kLimit)
            return textOf(kept, s);
        if ((m_count + 1) * 2 > m_entries.size()) {
            grow();
            mask = m_entries.size() - 1;
            for (i = hash & mask; m_entries[i].used; i = (i + 1) & mask) { }
        }
        m_entries[i] = Entry{hash, std::string(s), kept, true};
        ++m_count;
        return textOf(kept, s);
    }

private:
    struct Entry {
        quint64 hash = 0;
        std::string key;
        const QString *kept = nullptr; // none once the lasting texts are full
        bool used = false;
    };
    // Past the lasting texts' budget, a text is the record's own.
    static RecordText textOf(const QString *kept, std::string_view s)
    {
        return kept ? RecordText::lasting(kept) : RecordText(api::textFromUtf8(s));
    }
    void grow()
    {
        std::vector<Entry> old(m_entries.size() * 2);
        old.swap(m_entries);
        const size_t mask = m_entries.size() - 1;
        for (Entry &e : old) {
            if (!e.used)
                continue;
            size_t i = e.hash & mask;
            while (m_entries[i].used)
                i = (i + 1) & mask;
            m_entries[i] = std::move(e);
        }
    }
    static constexpr size_t kLimit = 16384;
    std::vector<Entry> m_entries; // a power of two, at most half used
    size_t m_count = 0;
};

// The text form of a value: a string as it is, an integer in decimal, a
// real in its shortest form with at least one decimal ("5.0"), anything
// else as its JSON text. Nothing for a missing value.
std::optional<QString> textForm(const dom::element *e)
{
    if (!e)
        return std::nullopt;
    switch (e->type()) {
    case element_type::STRING: {
        const std::string_view s = api::boundedText(e->get_string().value_unsafe());
        return api::textFromUtf8(s);
    }
    case element_type::INT64:
        return QString::number(e->get_int64().value_unsafe());
    case element_type::UINT64:
        return QString::number(e->get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return api::read::realText(e->get_double().value_unsafe());
    case element_type::BOOL:
        return e->get_bool().value_unsafe() ? QStringLiteral("true") : QStringLiteral("false");
    case element_type::NULL_VALUE:
        return std::nullopt;
    default: {
        const std::string json = simdjson::minify(*e);
        const std::string_view kept = api::boundedText(json);
        return QString::fromUtf8(kept.data(), qsizetype(kept.size()));
    }
    }
}

// The text form of a value as a sale keeps it: a string through the
// answer's repeating texts.
RecordText recordTextOf(const dom::element *e, Interner &interner)
{
    if (e && e->type() == element_type::STRING)
        return interner.get(api::boundedText(e->get_string().value_unsafe()));
    return textForm(e);
}

// readIdText: an embedded object gives its "id" (else "_id"); the text form
// of the result, empty when there is none.
QString readIdText(const dom::element *e, Interner &interner)
{
    if (e && e->type() == element_type::OBJECT) {
        const dom::object o = e->get_object().value_unsafe();
        dom::element id;
        const dom::element *found = nullptr;
        for (const char *key : {"id", "_id"}) {
            if (o.at_key(key).get(id) == simdjson::SUCCESS && id.type() != element_type::NULL_VALUE) {
                found = &id;
                break;
            }
        }
        return recordTextOf(found, interner).value_or(QString());
    }
    return recordTextOf(e, interner).value_or(QString());
}

// The instant at the start of an identifier built from a clock reading, as
// timestampFromId reads it, from the identifier's UTF-8 text (its digits
// are the same in either form).
std::optional<qint64> timestampFromIdText(std::string_view id)
{
    qint64 n = 0;
    size_t count = 0;
    while (count < id.size() && count < 13 && id[count] >= '0' && id[count] <= '9') {
        n = n * 10 + (id[count] - '0');
        ++count;
    }
    if (count < 10)
        return std::nullopt;
    return n <= 9'999'999'999LL ? n * 1000 : n;
}

// What the checks of a sale find: when it was made (the field, else its
// id's clock reading, else the time of reading) and its id's clock reading.
struct SaleTime {
    qint64 createdAtMs = 0;
    std::optional<qint64> idTimestampMs;
    bool fallback = false;
};

} // namespace

struct SaleReader::Impl {
    Impl() : m_sales(kSaleAliases), m_items(kItemAliases) { }

    // The fields of a sale; throws when it is not an object.
    Fields<kSaleFields> fieldsOf(dom::element element)
    {
        if (element.type() != element_type::OBJECT)
            throw ReadError("a sale in the answer is not an object");
        return Fields<kSaleFields>(element.get_object().value_unsafe(), m_sales);
    }

    // Checks the rest of what makes a sale unreadable (its items count is
    // not a number, a line is not an object) and finds its time, without
    // building anything else.
    SaleTime check(const Fields<kSaleFields> &f) const
    {
        const dom::element *id = f.get(fId);
        SaleTime time;
        if (id && id->type() == element_type::STRING)
            time.idTimestampMs = timestampFromIdText(id->get_string().value_unsafe());
        else if (id)
            time.idTimestampMs = timestampFromId(textForm(id).value_or(QString()));
        for (quint8 field : {fItemsCountSnake, fItemsCountCamel}) {
            if (f.has(field) && !isNumber(*f.get(field)))
                throw ReadError(QStringLiteral("the items count of sale \"%1\" is not a number")
                                    .arg(textForm(id).value_or(QString()))
                                    .toStdString());
        }
        const dom::element *items = f.get(fItems);
        if (items && items->type() == element_type::ARRAY) {
            const dom::array lines = items->get_array().value_unsafe();
            for (dom::element line : lines)
                if (line.type() != element_type::OBJECT)
                    throw ReadError(QStringLiteral("a line of sale \"%1\" is not an object")
                                        .arg(textForm(id).value_or(QString()))
                                        .toStdString());
        }
        readCreatedAt(time, f.get(fCreatedAt));
        return time;
    }

    // Reads into `s`, a default Sale (so a large list is built in place),
    // a sale that check() passed and the time it found.
    void read(const Fields<kSaleFields> &f, const SaleTime &time, Sale &s)
    {
        s.id = textForm(f.get(fId)).value_or(QString());
        s.setSerialNumber(readWholeNumber(f.get(fSerial)));
        s.setTotal(readAmount(f.get(fTotal)));
        s.setSubtotal(readAmount(f.get(fSubtotal)));
        s.setDiscountAmount(readAmount(f.get(fDiscount)));
        s.setGstAmount(readAmount(f.get(fGst)));
        s.setServiceCharge(readAmount(f.get(fService)));
        s.setDeliveryCharges(readAmount(f.get(fDelivery)));
        s.setOtherCharges(readAmount(f.get(fOther)));
        s.setTotalRefund(readAmount(f.get(fRefund)));

        const dom::element *items = f.get(fItems);
        const bool hasItemList = items && items->type() == element_type::ARRAY;
        if (const dom::element *count
            = f.get(fItemsCountSnake) ? f.get(fItemsCountSnake) : f.get(fItemsCountCamel))
            s.itemsCount = clampedTruncation(numberOf(*count));
        else if (hasItemList)
            s.itemsCount = qint64(items->get_array().value_unsafe().size());

        s.createdAtMs = time.createdAtMs;
        s.createdAtIsFallback = time.fallback;

        s.labels = m_labels.keep({.branchId = readIdText(f.get(fBranch), m_text),
                                  .cashierName = recordTextOf(f.get(fCashier), m_text),
                                  .paymentMethod = recordTextOf(f.get(fMethod), m_text),
                                  .paymentStatus = recordTextOf(f.get(fPaymentStatus), m_text),
                                  .orderType = recordTextOf(f.get(fOrderType), m_text),
                                  .saleStatus = recordTextOf(f.get(fSaleStatus), m_text)});

        if (hasItemList) {
            const dom::array lines = items->get_array().value_unsafe();
            m_read.clear();
            for (dom::element line : lines)
                m_read.push_back(readItem(line));
            s.items = m_lines.linesOf(std::move(m_read)); // keeps the vector's room for the next sale
        }
    }

    void readCreatedAt(SaleTime &time, const dom::element *e) const
    {
        std::optional<qint64> at;
        if (e && e->type() == element_type::STRING) {
            at = instantFromIso(e->get_string().value_unsafe());
        } else if (e) {
            const QByteArray text = textForm(e).value_or(QString()).toUtf8();
            at = instantFromIso(std::string_view(text.constData(), size_t(text.size())));
        }
        if (!at)
            at = time.idTimestampMs;
        time.fallback = !at;
        time.createdAtMs = at ? *at : m_nowMs;
    }

    SaleItem readItem(dom::element element)
    {
        const Fields<kItemFields> f(element.get_object().value_unsafe(), m_items);
        SaleItem item;
        item.name = recordTextOf(f.get(iName), m_text);
        if (!item.name)
            item.name = m_text.get("Item");
        item.quantity = readAmount(f.get(iQuantity));
        if (item.quantity == 0)
            item.quantity = 1;
        item.unitPrice = readAmount(f.get(iPrice));
        item.lineTotal = readAmount(f.get(iLineTotal));
        return item;
    }

    AliasTable m_sales;
    AliasTable m_items;
    Interner m_text;
    LineKeeper m_lines;
    LabelKeeper m_labels;
    std::vector<SaleItem> m_read; // the lines of the sale at hand
    qint64 m_nowMs = QDateTime::currentMSecsSinceEpoch();
};

SaleReader::SaleReader() : d(std::make_unique<Impl>()) { }
SaleReader::~SaleReader() = default;

void SaleReader::startDocument()
{
    d->m_sales.forget();
    d->m_items.forget();
}

bool SaleReader::read(dom::element element, qint64 start, qint64 end, Sale &out)
{
    const Fields<kSaleFields> fields = d->fieldsOf(element);
    const SaleTime time = d->check(fields);
    if (time.createdAtMs < start || time.createdAtMs >= end)
        return false;
    d->read(fields, time, out);
    return true;
}

Sale readSale(QByteArrayView objectJson)
{
    dom::parser parser;
    dom::element root;
    if (parser.parse(objectJson.data(), size_t(objectJson.size())).get(root) != simdjson::SUCCESS)
        throw ReadError("a sale is not JSON");
    Sale sale;
    SaleReader().read(root, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), sale);
    return sale;
}

} // namespace tarnvale::sales
