/*
 * Converts a list (TTheList with its subdivisions, positions, employees and work periods) to and
 * from JSON text. Writing builds QJsonObject trees (toJson, toText) or, for big lists, goes
 * through TextWriter, which lets QJsonDocument write the header and writes each subdivision itself
 * through Indented in the same indented layout. Every read goes through readTop, which streams the
 * top-level object with JsonPull and hands each element of "subdiv" to a callback while the other
 * members are kept in a small tree that readHeader then checks through Reader. FileReader checks a
 * file first with the fast Quick reader and, when that raises, again through Reader, which names
 * the fault; forEachSubdivision rereads the file from the same start on a second thread.
 */
#include "formats/listjson/listjson.h"

#include "app/datetext.h"
#include "app/error.h"
#include "app/ui.h"

#include "db/liststore.h"
#include "db/sqlfunctions.h"
#include "formats/listjson/jsonpull.h"
#include "formats/listjson/recordkeys.h"
#include "model/recordfields.h"
#include "model/snils.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

namespace ListJson {

namespace {

// The keys of the records whose fields come from their tables.
const RecordKeys<TListPosition> &positionKeys()
{
    // Each set of keys is built once, on first use, from the fields of its table plus the extra
    // member names listed here; the switches in Quick and in the writer number these extras in
    // this order (for a position 0 is "basis", 1 "basisID", 2 "period", 3 "position_id").
    static const RecordKeys<TListPosition> k(positionFields(), {"basis", "basisID", "period", "position_id"});
    return k;
}

const RecordKeys<TWorkPeriod> &workPeriodKeys()
{
    static const RecordKeys<TWorkPeriod> k(workPeriodFields(), {"basis", "basisID", "period", "period_id"});
    return k;
}

const RecordKeys<TEmployee> &employeeKeys()
{
    static const RecordKeys<TEmployee> k(employeeFields(), {"empl_id", "fired", "workPeriod"});
    return k;
}

// ---- writing -------------------------------------------------------------------------------------

QJsonValue officialJson(const TOfficial *o)
{
    // A missing official is written as JSON null, which readOfficial reads back as no official.
    if (!o)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("off_id"), o->off_id},
                       {QStringLiteral("fio"), o->fio},
                       {QStringLiteral("post"), o->post},
                       {QStringLiteral("phone"), o->phone}};
}

// The eight date texts are written as stored; readPeriods reads them back under the same keys.
void putPeriods(QJsonObject &o, const TPeriodPairs &p)
{
    o.insert(QStringLiteral("nav1beg"), p.nav1beg);
    o.insert(QStringLiteral("nav1end"), p.nav1end);
    o.insert(QStringLiteral("nav2beg"), p.nav2beg);
    o.insert(QStringLiteral("nav2end"), p.nav2end);
    o.insert(QStringLiteral("ot1beg"), p.ot1beg);
    o.insert(QStringLiteral("ot1end"), p.ot1end);
    o.insert(QStringLiteral("ot2beg"), p.ot2beg);
    o.insert(QStringLiteral("ot2end"), p.ot2end);
}

QJsonObject periodJson(const TPeriod &p)
{
    return QJsonObject{{QStringLiteral("fBeg"), p.fBeg}, {QStringLiteral("fEnd"), p.fEnd}};
}

// Both arrays always have three elements, empty texts and zero ids included; readBasis takes at
// most three codes and does not take the ids.
void putBasis(QJsonObject &o, const std::array<QString, 3> &basis, const std::array<int, 3> &ids)
{
    o.insert(QStringLiteral("basis"), QJsonArray{basis[0], basis[1], basis[2]});
    o.insert(QStringLiteral("basisID"), QJsonArray{ids[0], ids[1], ids[2]});
}

// The flat members of a record, one per field of its table that the file has.
template <class Record> void putFields(QJsonObject &o, std::span<const RecordField<Record>> fields, const Record &r)
{
    // A field with no JSON name has no member in the file; readFields skips the same fields, so
    // writing and reading agree on which members a record has.
    for (const auto &f : fields)
        if (f.json)
            o.insert(QLatin1String(f.json), f.value(r));
}

QJsonObject positionJson(const TListPosition &p)
{
    // QJsonObject orders its members by key, so the order of insertion here has no effect on the
    // text.
    QJsonObject o{{QStringLiteral("position_id"), p.position_id}, {QStringLiteral("period"), periodJson(p.period)}};
    putFields(o, positionFields(), p);
    putBasis(o, p.basis, p.basisID);
    return o;
}

QJsonObject workPeriodJson(const TWorkPeriod &w)
{
    QJsonObject o{{QStringLiteral("period_id"), w.period_id}, {QStringLiteral("period"), periodJson(w.period)}};
    putFields(o, workPeriodFields(), w);
    putBasis(o, w.basis, w.basisID);
    return o;
}

QJsonObject employeeJson(const TEmployee &e)
{
    QJsonArray periods;
    for (const auto &w : e.workPeriod)
        periods.append(workPeriodJson(w));
    QJsonObject o{{QStringLiteral("empl_id"), e.empl_id},
                  {QStringLiteral("fired"), e.fired},
                  {QStringLiteral("workPeriod"), periods}};
    putFields(o, employeeFields(), e);
    return o;
}

QJsonObject subdivisionJson(const TSubdivision &s)
{
    QJsonArray pos, empl;
    for (const auto &p : s.pos)
        pos.append(positionJson(p));
    for (const auto &e : s.empl)
        empl.append(employeeJson(e));
    QJsonObject o{{QStringLiteral("subdiv_id"), s.subdiv_id},
                  {QStringLiteral("num"), s.num},
                  {QStringLiteral("name"), s.name},
                  {QStringLiteral("discript"), s.discript},
                  {QStringLiteral("attDate"), s.attDate},
                  {QStringLiteral("specDate"), s.specDate},
                  {QStringLiteral("manufName"), s.manufName},
                  {QStringLiteral("manufDiscr"), s.manufDiscr},
                  {QStringLiteral("sectName"), s.sectName},
                  {QStringLiteral("sectDiscr"), s.sectDiscr},
                  {QStringLiteral("address"), s.address},
                  {QStringLiteral("byNameListType"), s.byNameListType},
                  {QStringLiteral("actTypes"), QJsonArray::fromStringList(s.actTypes)},
                  {QStringLiteral("pos"), pos},
                  {QStringLiteral("empl"), empl}};
    putPeriods(o, s);
    return o;
}

// ---- reading -------------------------------------------------------------------------------------

// One JSON object being read: every field taken is remembered, so a field nobody reads (a typing
// error in a hand-made file) is reported instead of being dropped silently.
class Reader {
public:
    // The path is the dotted place of this object in the file ("subdiv[2].empl[0]"), empty for the
    // top-level object, and picks which message is raised.
    Reader(const JsonNode &value, QString path) : fPath(std::move(path)), fObj(value)
    {
        if (value.kind != JsonNode::Object)
            fail(fPath.isEmpty() ? QStringLiteral("Данные перечня должны быть объектом JSON")
                                 : QStringLiteral("Поле «%1» должно быть объектом").arg(fPath));
        // One flag per member, in the order of fObj.members, set by take() and checked by
        // finish().
        fSeen.assign(fObj.members.size(), false);
    }

    // For example path "subdiv[2]" and key "num" give "subdiv[2].num"; at the top level the key
    // alone.
    QString where(const QString &key) const { return fPath.isEmpty() ? key : fPath + QLatin1Char('.') + key; }

    [[noreturn]] static void fail(const QString &message) { throw SomratError(message); }

    // A member that is null counts as missing, so a required field written as null is rejected
    // like an absent one.
    bool has(const QString &key) const
    {
        const JsonNode *v = fObj.member(key);
        return v && v->kind != JsonNode::Null;
    }

    // The value of the field, nullptr when it is missing.
    const JsonNode *take(const QString &key)
    {
        // A linear search over the members; the match is marked read so that finish() does not
        // report it.
        for (size_t i = 0; i < fObj.members.size(); ++i)
            if (fObj.members[i].first == key) {
                fSeen[i] = true;
                return &fObj.members[i].second;
            }
        return nullptr;
    }

    // For members whose value is not taken (the ids), so that finish() accepts them.
    void ignore(const QString &key) { take(key); }

    // A text field: a string, or a number written without quotes (kept exactly as written);
    // missing or null is empty.
    QString text(const QString &key)
    {
        const JsonNode *v = take(key);
        if (!v || v->kind == JsonNode::Null)
            return {};
        // A number keeps the text JsonPull read, so "num": 12 gives "12" and 1.50 gives "1.50".
        if (v->kind == JsonNode::String || v->kind == JsonNode::Number)
            return v->text;
        fail(QStringLiteral("Поле «%1» должно быть строкой").arg(where(key)));
    }

    int integer(const QString &key, int def)
    {
        const JsonNode *v = take(key);
        if (!v || v->kind == JsonNode::Null)
            return def;
        if (v->kind == JsonNode::Number || v->kind == JsonNode::String) {
            bool ok = false;
            // Trimmed, so " 5 " gives 5; a fraction such as "5.0" or a value outside the range of
            // int fails toInt and raises.
            const int n = v->text.trimmed().toInt(&ok);
            if (ok)
                return n;
        }
        fail(QStringLiteral("Поле «%1» должно быть целым числом").arg(where(key)));
    }

    bool boolean(const QString &key)
    {
        const JsonNode *v = take(key);
        if (!v || v->kind == JsonNode::Null)
            return false;
        if (v->kind == JsonNode::Bool)
            return v->boolean;
        // Only the numbers written exactly 0 and 1 are taken as booleans; "1.0" or the string
        // "true" raise.
        if (v->kind == JsonNode::Number && (v->text == QLatin1String("0") || v->text == QLatin1String("1")))
            return v->text == QLatin1String("1");
        fail(QStringLiteral("Поле «%1» должно быть логическим значением (true или false)").arg(where(key)));
    }

    QStringList strings(const QString &key)
    {
        QStringList r;
        const std::vector<JsonNode> &a = array(key);
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].kind != JsonNode::String)
                fail(QStringLiteral("Элемент %1 поля «%2» должен быть строкой").arg(i).arg(where(key)));
            r << a[i].text;
        }
        return r;
    }

    const std::vector<JsonNode> &array(const QString &key)
    {
        // A missing or null array is read as this empty vector, so callers loop zero times; the
        // reference returned otherwise points into the tree, which must outlive its use.
        static const std::vector<JsonNode> none;
        const JsonNode *v = take(key);
        if (!v || v->kind == JsonNode::Null)
            return none;
        if (v->kind != JsonNode::Array)
            fail(QStringLiteral("Поле «%1» должно быть массивом").arg(where(key)));
        return v->items;
    }

    // Checks that every field was read.
    void finish() const
    {
        // Run after every field was taken: the first member never taken, in file order, is
        // reported.
        for (size_t i = 0; i < fObj.members.size(); ++i)
            if (!fSeen[i])
                fail(QStringLiteral("Неизвестное поле «%1»").arg(where(fObj.members[i].first)));
    }

    const QString &path() const { return fPath; }

private:
    QString fPath;
    const JsonNode &fObj;
    std::vector<bool> fSeen;
};

QString item(const QString &path, const QString &key, size_t i)
{
    // item("", "subdiv", 3) gives "subdiv[3]"; item("subdiv[3]", "pos", 0) gives
    // "subdiv[3].pos[0]".
    return (path.isEmpty() ? key : path + QLatin1Char('.') + key) + QStringLiteral("[%1]").arg(i);
}

// The checks of the values the database columns would refuse.
QString number(Reader &r, const QString &key)
{
    const QString v = r.text(key);
    // A blank value passes unchecked; any other must parse to a finite number, and the text is
    // returned as written, not reformatted.
    if (v.trimmed().isEmpty())
        return v;
    const auto n = NumberText::parse(v);
    if (!n || !std::isfinite(*n))
        Reader::fail(QStringLiteral("Поле «%1»: «%2» не является числом").arg(r.where(key), v));
    return v;
}

QString wholeNumber(Reader &r, const QString &key)
{
    const QString v = r.text(key);
    // ok starts true so that a blank value passes; the parsed number is only a check and is
    // dropped, so "12" passes and "12.5" raises.
    bool ok = true;
    if (!v.trimmed().isEmpty())
        v.trimmed().toLongLong(&ok);
    if (!ok)
        Reader::fail(QStringLiteral("Поле «%1»: «%2» не является целым числом").arg(r.where(key), v));
    return v;
}

QString date(Reader &r, const QString &key)
{
    const QString v = r.text(key);
    // An empty date passes; any other text must be a valid date in DateText's terms.
    if (!DateText::isEmpty(v) && !DateText::isValid(v))
        Reader::fail(QStringLiteral("Поле «%1»: «%2» не является датой").arg(r.where(key), v));
    return v;
}

void readPeriods(Reader &r, TPeriodPairs &p)
{
    // All eight are read and checked before any setter runs; each initializer is sequenced, so the
    // first bad date named is always the earliest in this order.
    const QString n1b = date(r, QStringLiteral("nav1beg")), n1e = date(r, QStringLiteral("nav1end"));
    const QString n2b = date(r, QStringLiteral("nav2beg")), n2e = date(r, QStringLiteral("nav2end"));
    const QString o1b = date(r, QStringLiteral("ot1beg")), o1e = date(r, QStringLiteral("ot1end"));
    const QString o2b = date(r, QStringLiteral("ot2beg")), o2e = date(r, QStringLiteral("ot2end"));
    p.setNav1(n1b, n1e);
    p.setNav2(n2b, n2e);
    p.setOt1(o1b, o1e);
    p.setOt2(o2b, o2e);
}

// A field checked as its kind asks.
QString readField(Reader &r, FieldKind kind, const QString &key)
{
    switch (kind) {
    case FieldKind::Date: return date(r, key);
    case FieldKind::Number: return number(r, key);
    case FieldKind::WholeNumber: return wholeNumber(r, key);
    case FieldKind::Text:
    // Text and code fields are taken without a check.
    case FieldKind::Code: break;
    }
    return r.text(key);
}

template <class Record> void readFields(Reader &r, std::span<const RecordField<Record>> fields, Record &record)
{
    // Fields are read in table order, so of two bad fields the one earlier in the table is named.
    for (const auto &f : fields)
        if (f.json)
            f.at(record) = readField(r, f.kind, QString::fromLatin1(f.json));
}

TPeriod readPeriod(Reader &owner)
{
    const QString key = QStringLiteral("period");
    // A missing or null period gives an empty TPeriod; ignore() still marks a null member read.
    if (!owner.has(key)) {
        owner.ignore(key);
        return {};
    }
    Reader r(*owner.take(key), owner.where(key));
    // The beginning goes into a local first because the order in which constructor arguments are
    // evaluated is unspecified; this way fBeg is always checked before fEnd.
    const QString begin = date(r, QStringLiteral("fBeg"));
    TPeriod p(begin, date(r, QStringLiteral("fEnd")));
    r.finish();
    return p;
}

std::array<QString, 3> readBasis(Reader &r)
{
    const QString key = QStringLiteral("basis");
    const QStringList list = r.strings(key);
    // Four or more codes raise; fewer leave the remaining slots empty.
    if (list.size() > 3)
        Reader::fail(QStringLiteral("В поле «%1» больше трех оснований").arg(r.where(key)));
    std::array<QString, 3> b;
    for (qsizetype i = 0; i < list.size(); ++i)
        b[size_t(i)] = list.at(i);
    r.ignore(QStringLiteral("basisID"));
    return b;
}

std::unique_ptr<TOfficial> readOfficial(Reader &owner, const QString &key)
{
    // A missing or null official gives nullptr, mirroring officialJson.
    if (!owner.has(key)) {
        owner.ignore(key);
        return nullptr;
    }
    Reader r(*owner.take(key), owner.where(key));
    auto o = std::make_unique<TOfficial>();
    r.ignore(QStringLiteral("off_id"));
    o->fio = r.text(QStringLiteral("fio"));
    o->post = r.text(QStringLiteral("post"));
    o->phone = r.text(QStringLiteral("phone"));
    r.finish();
    return o;
}

TListPosition readPosition(const JsonNode &v, const QString &path)
{
    Reader r(v, path);
    TListPosition p;
    r.ignore(QStringLiteral("position_id"));
    p.period = readPeriod(r);
    readFields(r, positionFields(), p);
    p.basis = readBasis(r);
    r.finish();
    return p;
}

TWorkPeriod readWorkPeriod(const JsonNode &v, const QString &path)
{
    Reader r(v, path);
    TWorkPeriod w;
    r.ignore(QStringLiteral("period_id"));
    w.period = readPeriod(r);
    readFields(r, workPeriodFields(), w);
    w.basis = readBasis(r);
    r.finish();
    return w;
}

TEmployee readEmployee(const JsonNode &v, const QString &path)
{
    Reader r(v, path);
    TEmployee e;
    r.ignore(QStringLiteral("empl_id"));
    readFields(r, employeeFields(), e);
    // Stored in the one form every reader stores, so that the person is found again by the number.
    e.num = CanonicalSnils(e.num);
    // Missing or null gives 0; any other value must be 0 or 1, so 2 raises with its value in the
    // message.
    e.fired = r.integer(QStringLiteral("fired"), 0);
    if (e.fired != 0 && e.fired != 1)
        Reader::fail(
            QStringLiteral("Поле «%1»: %2 (должно быть 0 или 1)").arg(r.where(QStringLiteral("fired"))).arg(e.fired));
    const auto &periods = r.array(QStringLiteral("workPeriod"));
    for (size_t i = 0; i < periods.size(); ++i)
        e.workPeriod.push_back(readWorkPeriod(periods[i], item(path, QStringLiteral("workPeriod"), i)));
    r.finish();
    return e;
}

TSubdivision readSubdivision(const JsonNode &v, const QString &path)
{
    Reader r(v, path);
    TSubdivision s;
    r.ignore(QStringLiteral("subdiv_id"));
    s.num = r.text(QStringLiteral("num"));
    s.name = r.text(QStringLiteral("name"));
    s.discript = r.text(QStringLiteral("discript"));
    s.attDate = date(r, QStringLiteral("attDate"));
    s.specDate = date(r, QStringLiteral("specDate"));
    s.manufName = r.text(QStringLiteral("manufName"));
    s.manufDiscr = r.text(QStringLiteral("manufDiscr"));
    s.sectName = r.text(QStringLiteral("sectName"));
    s.sectDiscr = r.text(QStringLiteral("sectDiscr"));
    s.address = r.text(QStringLiteral("address"));
    s.byNameListType = r.text(QStringLiteral("byNameListType"));
    readPeriods(r, s);
    s.actTypes = r.strings(QStringLiteral("actTypes"));
    const auto &pos = r.array(QStringLiteral("pos"));
    for (size_t i = 0; i < pos.size(); ++i)
        s.pos.push_back(readPosition(pos[i], item(path, QStringLiteral("pos"), i)));
    const auto &empl = r.array(QStringLiteral("empl"));
    for (size_t i = 0; i < empl.size(); ++i)
        s.empl.push_back(readEmployee(empl[i], item(path, QStringLiteral("empl"), i)));
    r.finish();
    return s;
}

} // namespace

// Absent officials become null; QJsonObject orders the members by key in the written text.
QJsonObject toJson(const TTheList &org)
{
    QJsonArray subdiv;
    for (const auto &s : org.subdiv)
        subdiv.append(subdivisionJson(s));
    QJsonObject o{{QStringLiteral("list_id"), org.list_id},
                  {QStringLiteral("name"), org.name},
                  {QStringLiteral("num"), org.num},
                  {QStringLiteral("year"), org.year},
                  {QStringLiteral("period"), org.period},
                  {QStringLiteral("isProgrTotal"), org.isProgrTotal},
                  {QStringLiteral("date"), org.date},
                  {QStringLiteral("listType"), org.listType},
                  {QStringLiteral("accPK"), org.accPK},
                  {QStringLiteral("checkStatus"), org.checkStatus},
                  {QStringLiteral("orgType"), org.orgType},
                  {QStringLiteral("discript"), org.discript},
                  {QStringLiteral("address"), org.address},
                  {QStringLiteral("actTypes"), QJsonArray::fromStringList(org.actTypes)},
                  {QStringLiteral("dir"), officialJson(org.dir.get())},
                  {QStringLiteral("bossOK"), officialJson(org.bossOK.get())},
                  {QStringLiteral("bossPK"), officialJson(org.bossPK.get())},
                  {QStringLiteral("subdiv"), subdiv}};
    putPeriods(o, org);
    return o;
}

QByteArray toText(const TTheList &org)
{
    // Four blanks per level, the layout Indented reproduces for the subdivisions TextWriter
    // writes.
    return QJsonDocument(toJson(org)).toJson(QJsonDocument::Indented);
}

namespace {

// The fields of the list itself (everything but "subdiv"), checked.
void readHeader(Reader &r, TTheList &org)
{
    // Presence of the three required fields is checked before any of them is read, so an absent
    // "year" is reported even when "num" holds a bad value.
    for (const char *required : {"num", "year", "period"})
        if (!r.has(QLatin1String(required)))
            Reader::fail(QStringLiteral("Нет обязательного поля «%1»").arg(QLatin1String(required)));
    r.ignore(QStringLiteral("list_id"));
    org.num = r.text(QStringLiteral("num"));
    // A "num" of blanks only is refused as if empty.
    if (org.num.trimmed().isEmpty())
        Reader::fail(QStringLiteral("Обязательное поле «num» пусто"));
    org.year = r.text(QStringLiteral("year"));
    bool yearOk = false;
    // The year is trimmed and must be a whole number within 1900 to 2100 inclusive, so 1899 raises
    // and 1900 passes.
    const int year = org.year.trimmed().toInt(&yearOk);
    if (!yearOk)
        Reader::fail(QStringLiteral("Поле «year»: «%1» не является годом").arg(org.year));
    if (year < 1900 || year > 2100)
        Reader::fail(QStringLiteral("Поле «year»: год %1 вне допустимых пределов 1900–2100").arg(year));
    // "period" is already known to be present and not null, so the default 0 is never used here.
    org.period = r.integer(QStringLiteral("period"), 0);
    // 0 and -1 stand for "no period chosen" in lists kept from older versions.
    if (!QList<int>{-1, 0, 3, 6, 9, 12}.contains(org.period))
        Reader::fail(QStringLiteral("Поле «period»: код отчетного периода %1 (допустимы 3, 6, 9 и 12)").arg(org.period));
    org.name = r.text(QStringLiteral("name"));
    org.isProgrTotal = r.boolean(QStringLiteral("isProgrTotal"));
    org.date = date(r, QStringLiteral("date"));
    org.listType = r.text(QStringLiteral("listType"));
    org.accPK = r.integer(QStringLiteral("accPK"), 0);
    org.checkStatus = r.text(QStringLiteral("checkStatus"));
    org.orgType = r.text(QStringLiteral("orgType"));
    org.discript = r.text(QStringLiteral("discript"));
    org.address = r.text(QStringLiteral("address"));
    readPeriods(r, org);
    org.actTypes = r.strings(QStringLiteral("actTypes"));
    // Each official is optional; a member of one that nobody reads raises from inside
    // readOfficial.
    org.dir = readOfficial(r, QStringLiteral("dir"));
    org.bossOK = readOfficial(r, QStringLiteral("bossOK"));
    org.bossPK = readOfficial(r, QStringLiteral("bossPK"));
}

// Two subdivisions of one list with the same number and section are one subdivision to the
// database (the section compared without regard to letter case); a file must not hold both.
class SubdivisionKeys {
public:
    // insert() leaves the map unchanged on an equal key and gives back the entry already there, so
    // the message names both paths, for example "subdiv[0]" and "subdiv[4]".
    void add(const TSubdivision &s, const QString &path)
    {
        const auto [it, added] = fKeys.insert({{s.num, s.sectName}, path});
        if (!added)
            Reader::fail(QStringLiteral("Подразделения «%1» и «%2» имеют один номер «%3» и участок «%4»: в перечне это "
                                        "одно подразделение")
                             .arg(it->second, path, s.num, s.sectName));
    }

private:
    struct Less {
        bool operator()(const std::pair<QString, QString> &a, const std::pair<QString, QString> &b) const
        {
            // Numbers are compared exactly, sections through compareRussian; the map treats two
            // keys as equal when neither is less.
            if (const int c = a.first.compare(b.first))
                return c < 0;
            return SqlFunctions::compareRussian(a.second, b.second) < 0;
        }
    };
    std::map<std::pair<QString, QString>, QString, Less> fKeys;
};

// Reads the records straight from the input, without a tree of each. It takes only files that
// readSubdivision takes and gives the same records, but it does not name faults: on anything it is
// not sure of it raises SomratError, and the caller reads the file again the full way, which finds
// and names the fault exactly. Checking only (keep false), the rows of a subdivision are read and
// checked through one scratch text and counted instead of kept.
class Quick {
public:
    // keep false is the checking pass: subdivision fields are still kept, but positions and
    // employees are only counted.
    Quick(JsonPull &in, bool keep) : fIn(in), fKeep(keep) {}

    // Positions and employees read while checking only.
    qsizetype items() const { return fItems; }

    TSubdivision subdivision(int depth)
    {
        // The enum values are indices into kKeys, so both lists must stay in the same order; this
        // is also the order writeSubdivision uses, so object() finds each key of a file it wrote
        // on its first comparison.
        static constexpr QByteArrayView kKeys[] = {
            "actTypes", "address",  "attDate", "byNameListType", "discript", "empl",    "manufDiscr",
            "manufName", "name",    "nav1beg", "nav1end",        "nav2beg",  "nav2end", "num",
            "ot1beg",    "ot1end",  "ot2beg",  "ot2end",         "pos",      "sectDiscr", "sectName",
            "specDate",  "subdiv_id"};
        enum {
            ActTypes, Address, AttDate, ByNameListType, Discript, Empl, ManufDiscr, ManufName, Name, Nav1beg,
            Nav1end, Nav2beg, Nav2end, Num, Ot1beg, Ot1end, Ot2beg, Ot2end, Pos, SectDiscr, SectName, SpecDate,
            SubdivId
        };
        TSubdivision s;
        // One text per key; only the slots of text and date members are filled.
        QString v[std::size(kKeys)];
        object(kKeys, depth, [&](int key, int d) {
            switch (key) {
            case ActTypes:
                items(d, [&](int) {
                    // Every element must be a string; a null element or a number goes to no(), as
                    // Reader::strings refuses them.
                    if (fIn.peek() != '"')
                        no();
                    s.actTypes << fIn.readString();
                });
                break;
            case Empl:
                items(d, [&](int e) {
                    TEmployee em = employee(e);
                    // Rows are kept while reading for storage, and only counted while checking.
                    if (fKeep)
                        s.empl.push_back(std::move(em));
                    else
                        ++fItems;
                });
                break;
            case Pos:
                items(d, [&](int e) {
                    TListPosition p = position(e);
                    if (fKeep)
                        s.pos.push_back(std::move(p));
                    else
                        ++fItems;
                });
                break;
            // The stored id is not taken, as readSubdivision ignores it.
            case SubdivId: fIn.skip(d); break;
            case AttDate:
            case SpecDate:
            case Nav1beg:
            case Nav1end:
            case Nav2beg:
            case Nav2end:
            case Ot1beg:
            case Ot1end:
            case Ot2beg:
            // Subdivision fields are always kept, because SubdivisionKeys needs the number and
            // section in both passes.
            case Ot2end: field(v[key], Date, true); break;
            default: field(v[key], Text, true);
            }
        });
        // The texts are moved into the record only after the whole object is read; the date pairs
        // go through the setters last.
        s.num = std::move(v[Num]);
        s.name = std::move(v[Name]);
        s.discript = std::move(v[Discript]);
        s.attDate = std::move(v[AttDate]);
        s.specDate = std::move(v[SpecDate]);
        s.manufName = std::move(v[ManufName]);
        s.manufDiscr = std::move(v[ManufDiscr]);
        s.sectName = std::move(v[SectName]);
        s.sectDiscr = std::move(v[SectDiscr]);
        s.address = std::move(v[Address]);
        s.byNameListType = std::move(v[ByNameListType]);
        s.setNav1(v[Nav1beg], v[Nav1end]);
        s.setNav2(v[Nav2beg], v[Nav2end]);
        s.setOt1(v[Ot1beg], v[Ot1end]);
        s.setOt2(v[Ot2beg], v[Ot2end]);
        return s;
    }

private:
    enum Kind { Text, Date, Number, WholeNumber };

    // One message for every case, since the full pass that follows names the fault exactly.
    [[noreturn]] void no() { fIn.fail(QStringLiteral("не по образцу")); }

    // An object whose keys must be among `keys`, each at most once; member(index, depth) reads the
    // value of each. A file written by dump has its keys in the order of the table, so the search
    // starts after the last key found.
    template <class Member> void object(std::span<const QByteArrayView> keys, int depth, Member &&member)
    {
        const size_t N = keys.size();
        // At most 64 keys, because `seen` marks each key found with one bit of a 64-bit word.
        Q_ASSERT(N <= 64);
        if (fIn.peek() != '{')
            no();
        fIn.expect('{');
        quint64 seen = 0;
        size_t next = 0;
        for (bool first = true; fIn.more('}', first); first = false) {
            if (fIn.peek() != '"')
                no();
            // The key view is only valid until the next read, so it is matched against `keys`
            // before expect(':') takes more input.
            const QByteArrayView key = fIn.readKey();
            size_t found = N;
            for (size_t k = 0; k < N; ++k) {
                // The search wraps round: with 23 keys and next 20, k = 5 looks at index 2.
                const size_t i = next + k < N ? next + k : next + k - N;
                if (key == keys[i]) {
                    found = i;
                    break;
                }
            }
            // An unknown key or a key already seen goes to no().
            if (found == N || (seen >> found & 1))
                no();
            seen |= quint64(1) << found;
            // The next search starts after this key, so keys in table order cost one comparison
            // each.
            next = found + 1;
            fIn.expect(':');
            member(int(found), depth + 1);
        }
    }

    bool null()
    {
        if (fIn.peek() != 'n')
            return false;
        // readLiteral checks the whole word, so "nul" or "nulx" raises from JsonPull.
        fIn.readLiteral("null");
        return true;
    }

    // A text field: a string, a number kept as written, or null (empty); checked as its kind asks.
    // Kept in `slot`, or (checking only, rows of a subdivision) read into the scratch text.
    void field(QString &slot, Kind kind, bool keep)
    {
        // t is either the caller's slot or the scratch text, whose allocation is reused from one
        // row value to the next.
        QString &t = keep ? slot : fScratch;
        const char c = fIn.peek();
        if (c == '"') {
            if (keep)
                t = fIn.readString();
            else
                fIn.readString(t);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            // The number is kept exactly as written, for instance "-1.50".
            t = fIn.readNumber();
        } else if (null()) {
            // A null kept becomes an empty text; in scratch it is cut to zero length while its
            // room stays allocated.
            if (keep)
                t = QString();
            else
                t.truncate(0);
        } else {
            no();
        }
        // These checks repeat those of date(), number() and wholeNumber(), so the quick pass
        // refuses whatever the full pass would.
        switch (kind) {
        case Text: break;
        case Date:
            if (!DateText::isEmpty(t) && !DateText::isValid(t))
                no();
            break;
        case Number:
            if (!t.trimmed().isEmpty()) {
                const auto n = NumberText::parse(t);
                if (!n || !std::isfinite(*n))
                    no();
            }
            break;
        case WholeNumber: {
            bool ok = true;
            if (!t.trimmed().isEmpty())
                t.trimmed().toLongLong(&ok);
            if (!ok)
                no();
            break;
        }
        }
    }

    // Row fields follow fKeep: while checking only they are read into the scratch text.
    void field(QString &slot, Kind kind) { field(slot, kind, fKeep); }

    static Kind kindOf(FieldKind kind)
    {
        switch (kind) {
        case FieldKind::Date: return Date;
        case FieldKind::Number: return Number;
        case FieldKind::WholeNumber: return WholeNumber;
        case FieldKind::Text:
        case FieldKind::Code: break;
        }
        // Text and code fields are taken without a check, as in readField.
        return Text;
    }

    // An object of a record: each field of its table as its kind asks, the other members through
    // other(index among the others, depth).
    template <class Record, class Other>
    void recordObject(const RecordKeys<Record> &keys, int depth, Record &r, Other &&other)
    {
        object(keys.names(), depth, [&](int key, int d) {
            // keys.field() gives a table field for its index, or null for the extra names, which
            // go to `other` with their index among the extras.
            if (const auto *f = keys.field(size_t(key)))
                field(f->at(r), kindOf(f->kind));
            else
                other(keys.other(size_t(key)), d);
        });
    }

    template <class Item> void items(int depth, Item &&item)
    {
        // A null array is read as an empty one, like Reader::array.
        if (null())
            return;
        if (fIn.peek() != '[')
            no();
        fIn.expect('[');
        for (bool first = true; fIn.more(']', first); first = false)
            item(depth + 1);
    }

    void basis(int depth, std::array<QString, 3> &b)
    {
        size_t n = 0;
        items(depth, [&](int) {
            // A fourth code, or a code that is not a string, goes to no(), as readBasis refuses
            // them.
            if (fIn.peek() != '"' || n == 3)
                no();
            field(b[n++], Text);
        });
    }

    void period(int depth, TPeriod &p)
    {
        // A null period leaves p as it was constructed, like readPeriod giving an empty TPeriod.
        if (null())
            return;
        static constexpr QByteArrayView kKeys[] = {"fBeg", "fEnd"};
        QString v[2];
        object(kKeys, depth, [&](int key, int) { field(v[key], Date); });
        // While checking only, the dates are validated in scratch and nothing is stored.
        if (fKeep)
            p = TPeriod(std::move(v[0]), std::move(v[1]));
    }

    TListPosition position(int depth)
    {
        TListPosition p;
        recordObject(positionKeys(), depth, p, [&](int other, int d) {
            switch (other) {
            case 0: basis(d, p.basis); break;
            case 2: period(d, p.period); break;
            // Index 1 (basisID) and 3 (the record's id) are skipped unread.
            default: fIn.skip(d); // the keys
            }
        });
        return p;
    }

    TWorkPeriod workPeriod(int depth)
    {
        TWorkPeriod w;
        recordObject(workPeriodKeys(), depth, w, [&](int other, int d) {
            switch (other) {
            case 0: basis(d, w.basis); break;
            case 2: period(d, w.period); break;
            default: fIn.skip(d); // the keys
            }
        });
        return w;
    }

    // The dismissal mark: 0 or 1, as a number or a text.
    void fired(int &slot)
    {
        // A null mark leaves the slot unchanged.
        if (null())
            return;
        const char c = fIn.peek();
        if (c != '"' && c != '-' && (c < '0' || c > '9'))
            no();
        QString t;
        // Read into its own text with keep true, so the scratch is not touched; "1" and 1 both
        // give 1, 2 goes to no().
        field(t, Text, true);
        bool ok = false;
        slot = t.trimmed().toInt(&ok);
        if (!ok || (slot != 0 && slot != 1))
            no();
    }

    TEmployee employee(int depth)
    {
        TEmployee e;
        recordObject(employeeKeys(), depth, e, [&](int other, int d) {
            switch (other) {
            // The stored id is skipped, as readEmployee ignores it.
            case 0: fIn.skip(d); break; // the key
            case 1: fired(e.fired); break;
            case 2:
                // Work periods are always checked but kept only when keeping; they are not counted
                // in fItems, matching the pos plus empl count of the full pass.
                items(d, [&](int i) {
                    TWorkPeriod w = workPeriod(i);
                    if (fKeep)
                        e.workPeriod.push_back(std::move(w));
                });
                break;
            }
        });
        // The same canonical form readEmployee stores, so both passes give the same record.
        e.num = CanonicalSnils(e.num);
        return e;
    }

    JsonPull &fIn;
    const bool fKeep;
    QString fScratch;
    qsizetype fItems = 0;
};

// Reads the top-level object; `subdivision` reads each subdivision from the input (which holds
// one subdivision's value next) as soon as it comes, every other field is kept in `header`.
void readTop(QIODevice *input, JsonNode &header,
             const std::function<void(JsonPull &, const QString &path)> &subdivision)
{
    // Reading starts at the device's current position.
    JsonPull in(input);
    // A top value that is not an object is still read to its end first, so a syntax fault with its
    // position is raised before the shape message.
    if (in.peek() != '{') {
        (void)in.readValue();
        in.finish();
        Reader::fail(QStringLiteral("Данные перечня должны быть объектом JSON"));
    }
    in.expect('{');
    header.kind = JsonNode::Object;
    for (bool first = true; in.more('}', first); first = false) {
        if (in.peek() != '"')
            in.fail(QStringLiteral("ожидалось имя поля в кавычках"));
        // The path is cleared before the key is read, so nothing read here is named by the
        // previous member's path.
        in.setPath(QString());
        const QString key = QString::fromUtf8(in.readKey());
        // The top-level members are collected here by hand, so a repeated key is caught here.
        if (header.member(key))
            in.fail(QStringLiteral("поле «%1» повторяется").arg(key));
        in.expect(':');
        // Only an array "subdiv" is streamed; any other value is kept in the header and refused
        // after the header checks unless it is null.
        if (key == QLatin1String("subdiv") && in.peek() == '[') {
            in.expect('[');
            size_t i = 0;
            for (bool firstItem = true; in.more(']', firstItem); firstItem = false, ++i) {
                const QString path = item(QString(), key, i);
                // Each subdivision's values are named from "subdiv[i]" when one is too long.
                in.setPath(path);
                subdivision(in, path);
            }
            // A null node is recorded under "subdiv", so that a second "subdiv" is caught as a
            // repeat and callers can mark the member read.
            header.members.emplace_back(key, JsonNode{}); // read above
        } else {
            in.setPath(key);
            header.members.emplace_back(key, in.readValue());
        }
    }
    // Anything but white space after the closing brace raises.
    in.finish();
}

// The whole file is one list: subdivisions read in order, with the list's fields checked.
TTheList readAll(QIODevice *input)
{
    TTheList org;
    JsonNode header;
    SubdivisionKeys keys;
    readTop(input, header, [&](JsonPull &in, const QString &path) {
        // Every subdivision is kept in memory here, unlike FileReader, and each is checked against
        // those before it.
        org.subdiv.push_back(readSubdivision(in.readValue(), path));
        keys.add(org.subdiv.back(), path);
    });
    Reader r(header, QString());
    readHeader(r, org);
    r.ignore(QStringLiteral("subdiv"));
    // Checked after readHeader, so a header fault is reported before this one; a null "subdiv"
    // means no subdivisions.
    if (const JsonNode *sub = header.member(QStringLiteral("subdiv")); sub && sub->kind != JsonNode::Null &&
                                                                         sub->kind != JsonNode::Array)
        Reader::fail(QStringLiteral("Поле «subdiv» должно быть массивом"));
    r.finish();
    return org;
}

} // namespace

TTheList fromJson(const QJsonObject &root)
{
    // The object is turned into text and read back, so it passes the same checks as a file.
    return fromText(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

TTheList fromText(const QByteArray &json)
{
    // A read-only QBuffer gives the streaming reader a device over the bytes.
    QBuffer buffer;
    buffer.setData(json);
    buffer.open(QIODevice::ReadOnly);
    return readAll(&buffer);
}

// fStart is where every later read starts again.
FileReader::FileReader(QIODevice *input) : fInput(input), fStart(input->pos())
{
    // A well-formed file is read the quick way; anything the quick reader is not sure of is read
    // again the full way, which names the fault (or takes the file, and the full way reads it again).
    try {
        // The first pass runs with fQuick as initialized; only SomratError leads to the second
        // pass, any other exception leaves the constructor.
        check();
        return;
    } catch (const SomratError &) {
        fQuick = false;
    }
    // Back to the start, and the counts of the abandoned pass are cleared.
    if (!fInput->seek(fStart))
        throw SomratError(QStringLiteral("Не удалось перечитать файл: ") + fInput->errorString());
    fHeader = TTheList();
    fSubdivisions = 0;
    fItems = 0;
    // If this pass raises, its message names the fault; if it passes, fQuick stays false, so
    // forEachSubdivision reads the full way too.
    check();
}

void FileReader::check()
{
    JsonNode header;
    SubdivisionKeys keys;
    readTop(fInput, header, [&](JsonPull &in, const QString &path) {
        if (fQuick) {
            // Rows checked and counted, not kept.
            Quick quick(in, false);
            // Checking only: the subdivision's own fields are kept for the duplicate check, its
            // rows only counted.
            keys.add(quick.subdivision(0), path);
            fItems += quick.items();
        } else {
            const TSubdivision s = readSubdivision(in.readValue(), path);
            keys.add(s, path);
            // The same count the quick pass gives: positions plus employees, work periods not
            // included.
            fItems += qsizetype(s.pos.size() + s.empl.size());
        }
        ++fSubdivisions;
    });
    Reader r(header, QString());
    readHeader(r, fHeader);
    r.ignore(QStringLiteral("subdiv"));
    if (const JsonNode *sub = header.member(QStringLiteral("subdiv")); sub && sub->kind != JsonNode::Null &&
                                                                         sub->kind != JsonNode::Array)
        Reader::fail(QStringLiteral("Поле «subdiv» должно быть массивом"));
    r.finish();
}

void FileReader::forEachSubdivision(const std::function<void(TSubdivision &)> &fn)
{
    // Each call reads from fStart again.
    if (!fInput->seek(fStart))
        throw SomratError(QStringLiteral("Не удалось перечитать файл: ") + fInput->errorString());
    // The file is read on a second thread, at most two subdivisions ahead of the one `fn` works on:
    // reading and storing take about the same time. The subdivisions still come in file order, all
    // those read before a fault first, then the fault.
    struct Stopped {};
    // Everything below is shared by the two threads and touched only under `mutex`.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<TSubdivision> ready;
    bool end = false, stop = false;
    std::exception_ptr fault;
    // The thread captures locals by reference; every path out of this function joins it before
    // they go away.
    std::thread reader([&] {
        try {
            JsonNode header;
            readTop(fInput, header, [&](JsonPull &in, const QString &path) {
                // A Quick reader that keeps everything, or the full path after the constructor
                // fell back.
                TSubdivision s = fQuick ? Quick(in, true).subdivision(0) : readSubdivision(in.readValue(), path);
                std::unique_lock lock(mutex);
                // Waits while two subdivisions are queued, or until the consumer has stopped.
                changed.wait(lock, [&] { return ready.size() < 2 || stop; });
                if (stop)
                    throw Stopped();
                ready.push_back(std::move(s));
                changed.notify_all();
            });
        } catch (const Stopped &) {
        } catch (...) {
            // Any other exception is kept; `end` is set only afterwards, so the consumer drains
            // the queue before seeing it.
            fault = std::current_exception();
        }
        std::lock_guard lock(mutex);
        end = true;
        changed.notify_all();
    });
    try {
        for (;;) {
            TSubdivision s;
            {
                std::unique_lock lock(mutex);
                // Done only when the queue is empty and the reader has ended.
                changed.wait(lock, [&] { return !ready.empty() || end; });
                if (ready.empty())
                    break;
                s = std::move(ready.front());
                ready.pop_front();
                // Wakes the reader, which may be waiting for room.
                changed.notify_all();
            }
            // fn runs outside the lock, so the reader keeps reading meanwhile.
            fn(s);
        }
    } catch (...) {
        {
            // When fn throws, the reader is told to stop and joined before the exception goes on.
            std::lock_guard lock(mutex);
            stop = true;
            changed.notify_all();
        }
        reader.join();
        throw;
    }
    reader.join();
    // Raised only after every subdivision read before it has gone through fn.
    if (fault)
        std::rethrow_exception(fault);
}

// ---- writing piece by piece -----------------------------------------------------------------------

namespace {
// Writes the values of a list the way QJsonDocument::toJson(Indented) writes them, straight into
// one buffer: members in the order of their keys, four blanks per level, strings in UTF-8 with the
// same escapes. A big list is written without building a document for each subdivision.
class Indented {
public:
    explicit Indented(QByteArray &out) : fOut(out) {}

    // Four blanks per level, as the indented output of QJsonDocument.
    void pad(int level) { fOut.append(qsizetype(level) * 4, ' '); }

    // A string as toJson writes it: UTF-8, with the escapes of a quote, a backslash and the control
    // characters; half of a surrogate pair has no UTF-8 form and becomes a \u escape.
    void string(const QString &s)
    {
        const char16_t *p = reinterpret_cast<const char16_t *>(s.utf16());
        const qsizetype n = s.size();
        const qsizetype at = fOut.size();
        const qsizetype most = at + n * 6 + 2;
        if (fOut.capacity() < most)
            fOut.reserve(std::max(most, fOut.capacity() * 2));
        // The size is set to the worst case first and cut to what was written at the end.
        fOut.resize(most);
        char *out = fOut.data() + at;
        *out++ = '"';
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = p[i];
            if (c < 0x80) {
                // Printable ASCII other than the quote and backslash is copied as it is.
                if (c >= 0x20 && c != u'"' && c != u'\\') {
                    *out++ = char(c);
                    continue;
                }
                *out++ = '\\';
                switch (c) {
                case u'"': *out++ = '"'; break;
                case u'\\': *out++ = '\\'; break;
                case 0x8: *out++ = 'b'; break;
                case 0xc: *out++ = 'f'; break;
                case 0xa: *out++ = 'n'; break;
                case 0xd: *out++ = 'r'; break;
                case 0x9: *out++ = 't'; break;
                default:
                    *out++ = 'u';
                    *out++ = '0';
                    *out++ = '0';
                    *out++ = hex(c >> 4);
                    *out++ = hex(c & 0xf);
                }
            } else if (c < 0x800) {
                *out++ = char(0xc0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3f));
            } else if (c < 0xd800 || c > 0xdfff) {
                *out++ = char(0xe0 | (c >> 12));
                *out++ = char(0x80 | ((c >> 6) & 0x3f));
                *out++ = char(0x80 | (c & 0x3f));
            } else if (c < 0xdc00 && i + 1 < n && p[i + 1] >= 0xdc00 && p[i + 1] <= 0xdfff) {
                // A high half followed by a low half is one code point: 0xD83D then 0xDE00 give
                // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written in four bytes.
                const char32_t u = 0x10000 + ((char32_t(c) - 0xd800) << 10) + (char32_t(p[i + 1]) - 0xdc00);
                *out++ = char(0xf0 | (u >> 18));
                *out++ = char(0x80 | ((u >> 12) & 0x3f));
                *out++ = char(0x80 | ((u >> 6) & 0x3f));
                *out++ = char(0x80 | (u & 0x3f));
                // The low half was taken with the high one.
                ++i;
            } else {
                *out++ = '\\';
                *out++ = 'u';
                *out++ = hex(c >> 12 & 0xf);
                *out++ = hex(c >> 8 & 0xf);
                *out++ = hex(c >> 4 & 0xf);
                *out++ = hex(c & 0xf);
            }
        }
        *out++ = '"';
        // The final size is the distance from the start of the buffer to the last byte written.
        fOut.resize(out - fOut.constData());
    }

    void integer(qint64 v) { fOut += QByteArray::number(v); }

    // `"key": ` on its own line at the level of the members.
    void key(int level, const char *name)
    {
        // The key is copied without escapes, so it must be plain text with no quote or backslash.
        pad(level);
        fOut += '"';
        fOut += name;
        fOut += "\": ";
    }

    // Between members (or elements): the comma of all but the last.
    void next(bool last) { fOut += last ? "\n" : ",\n"; }

    QByteArray &out() { return fOut; }

private:
    static char hex(unsigned u) { return char(u < 10 ? '0' + u : 'a' + u - 10); }

    QByteArray &fOut;
};

// A member holding a string, an integer, a date pair or three basis codes and their keys; each ends
// its line (last: without a comma).
void textMember(Indented &w, int level, const char *key, const QString &value, bool last = false)
{
    w.key(level, key);
    w.string(value);
    w.next(last);
}

void intMember(Indented &w, int level, const char *key, qint64 value, bool last = false)
{
    w.key(level, key);
    w.integer(value);
    w.next(last);
}

void periodMember(Indented &w, int level, const TPeriod &p)
{
    // Always followed by a comma: the period is never written as a record's last member.
    w.key(level, "period");
    w.out() += "{\n";
    textMember(w, level + 1, "fBeg", p.fBeg);
    textMember(w, level + 1, "fEnd", p.fEnd, true);
    w.pad(level);
    w.out() += '}';
    w.next(false);
}

template <class Item, class Write>
void arrayMember(Indented &w, int level, const char *key, const Item &items, Write &&write, bool last = false)
{
    w.key(level, key);
    w.out() += "[\n";
    // Elements are counted so that the last one gets no comma; an empty array is written as "[", a
    // newline and the padded "]".
    const qsizetype n = qsizetype(std::size(items));
    qsizetype i = 0;
    for (const auto &item : items) {
        w.pad(level + 1);
        write(item);
        w.next(++i == n);
    }
    w.pad(level);
    w.out() += ']';
    w.next(last);
}

void basisMembers(Indented &w, int level, const std::array<QString, 3> &basis, const std::array<int, 3> &ids)
{
    // Both arrays always end with a comma.
    arrayMember(w, level, "basis", basis, [&](const QString &b) { w.string(b); });
    arrayMember(w, level, "basisID", ids, [&](int id) { w.integer(id); });
}

// An object whose members are written by `members` at level + 1.
template <class Members> void object(Indented &w, int level, Members &&members)
{
    // The braces are written here; the members' lines come from `members` one level deeper.
    w.out() += "{\n";
    members(level + 1);
    w.pad(level);
    w.out() += '}';
}

// The members of a record in key order: each field of its table as text, the other members through
// other(index among the others, last).
template <class Record, class Other>
void recordMembers(Indented &w, int level, const RecordKeys<Record> &keys, const Record &r, Other &&other)
{
    const size_t n = keys.names().size();
    for (size_t i = 0; i < n; ++i) {
        // Only the last member of the record is written without a trailing comma.
        const bool last = i + 1 == n;
        if (const auto *f = keys.field(i))
            textMember(w, level, keys.name(i), f->value(r), last);
        else
            other(keys.other(i), last);
    }
}

// The other members of a position or a work period: the basis codes with their keys (written
// together at "basis"), the period and the record's own key.
template <class Record>
void periodRecordMembers(Indented &w, int level, const RecordKeys<Record> &keys, const Record &r, const char *keyName,
                         int key)
{
    // Index 1 (basisID) writes nothing because case 0 writes both arrays; the basis and the period
    // always end with a comma, so only the record's own key is written as possibly last.
    recordMembers(w, level, keys, r, [&](int other, bool last) {
        switch (other) {
        case 0: basisMembers(w, level, r.basis, r.basisID); break;
        case 2: periodMember(w, level, r.period); break;
        case 3: intMember(w, level, keyName, key, last); break;
        }
    });
}

void writePosition(Indented &w, int level, const TListPosition &p)
{
    // The id of the position is written under "position_id".
    object(w, level, [&](int l) { periodRecordMembers(w, l, positionKeys(), p, "position_id", p.position_id); });
}

void writeWorkPeriod(Indented &w, int level, const TWorkPeriod &p)
{
    object(w, level, [&](int l) { periodRecordMembers(w, l, workPeriodKeys(), p, "period_id", p.period_id); });
}

void writeEmployee(Indented &w, int level, const TEmployee &e)
{
    object(w, level, [&](int l) {
        recordMembers(w, l, employeeKeys(), e, [&](int other, bool last) {
            switch (other) {
            // The id, the dismissal mark and the work periods are written as the extras of the
            // employee's keys come.
            case 0: intMember(w, l, "empl_id", e.empl_id, last); break;
            case 1: intMember(w, l, "fired", e.fired, last); break;
            case 2:
                arrayMember(
                    w, l, "workPeriod", e.workPeriod, [&](const TWorkPeriod &p) { writeWorkPeriod(w, l + 1, p); },
                    last);
                break;
            }
        });
    });
}

void writeSubdivision(Indented &w, int level, const TSubdivision &s)
{
    // Members in key order, as QJsonObject would order them, with subdiv_id last and without a
    // comma.
    object(w, level, [&](int l) {
        arrayMember(w, l, "actTypes", s.actTypes, [&](const QString &a) { w.string(a); });
        textMember(w, l, "address", s.address);
        textMember(w, l, "attDate", s.attDate);
        textMember(w, l, "byNameListType", s.byNameListType);
        textMember(w, l, "discript", s.discript);
        arrayMember(w, l, "empl", s.empl, [&](const TEmployee &e) { writeEmployee(w, l + 1, e); });
        textMember(w, l, "manufDiscr", s.manufDiscr);
        textMember(w, l, "manufName", s.manufName);
        textMember(w, l, "name", s.name);
        textMember(w, l, "nav1beg", s.nav1beg);
        textMember(w, l, "nav1end", s.nav1end);
        textMember(w, l, "nav2beg", s.nav2beg);
        textMember(w, l, "nav2end", s.nav2end);
        textMember(w, l, "num", s.num);
        textMember(w, l, "ot1beg", s.ot1beg);
        textMember(w, l, "ot1end", s.ot1end);
        textMember(w, l, "ot2beg", s.ot2beg);
        textMember(w, l, "ot2end", s.ot2end);
        arrayMember(w, l, "pos", s.pos, [&](const TListPosition &p) { writePosition(w, l + 1, p); });
        textMember(w, l, "sectDiscr", s.sectDiscr);
        textMember(w, l, "sectName", s.sectName);
        textMember(w, l, "specDate", s.specDate);
        intMember(w, l, "subdiv_id", s.subdiv_id, true);
    });
}
} // namespace

TextWriter::TextWriter(const TTheList &header, std::function<void(const QByteArray &)> out) : fOut(std::move(out))
{
    // The list object with a stand-in for the subdivisions, cut where they go.
    QJsonObject o = toJson(header);
    // The subdivisions are written later, so the header text is made with a mark at their place
    // and split around it.
    o.insert(QStringLiteral("subdiv"), QStringLiteral("@@subdiv@@"));
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Indented);
    const QByteArray mark = "\"subdiv\": \"@@subdiv@@\"";
    // The head ends just before the mark; the tail begins after it with the rest of that line and
    // the header members that follow "subdiv".
    const qsizetype at = text.indexOf(mark);
    fOut(text.left(at) + "\"subdiv\": [");
    fTail = text.mid(at + mark.size());
}

void TextWriter::subdivision(const TSubdivision &s)
{
    // Eight blanks put each subdivision at level 2, inside the array that is a member of the top
    // object; every subdivision but the first is preceded by a comma.
    QByteArray text(fCount++ == 0 ? "\n        " : ",\n        ");
    Indented w(text);
    writeSubdivision(w, 2, s);
    fOut(text);
}

void TextWriter::finish()
{
    // Closes the array at level 1, then the rest of the header and its closing brace.
    fOut(QByteArray("\n    ]") + fTail);
}

void writeStoredList(int listId, const std::function<void(const QByteArray &)> &out)
{
    SilentProgress progress;
    TTheList header;
    // The header is loaded alone; each subdivision is then loaded into its own TTheList and
    // written, so one subdivision is held at a time.
    loadListHeader(listId, header);
    TextWriter writer(header, out);
    for (const int subdivId : subdivisionIds(listId)) {
        TTheList one;
        loadSubdivision(listId, subdivId, one, progress);
        for (const TSubdivision &s : one.subdiv)
            writer.subdivision(s);
    }
    writer.finish();
}

} // namespace ListJson
