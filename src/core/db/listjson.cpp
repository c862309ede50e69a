/*
 * Converts a stored list (organisation, subdivisions, positions, employees and their work periods)
 * to JSON and back. Writing builds QJsonObject trees through toJson and toText, or streams text
 * piece by piece through TextWriter, whose Indented writer writes the same indented form with
 * members in key order, so a big list needs no whole document. Reading goes through readTop, which
 * pulls the top object with JsonPull and passes each subdivision to a callback as soon as it is
 * parsed; the remaining header fields are then checked with Reader, which refuses wrong types, bad
 * dates and numbers, and any field left unread. FileReader reads a device twice: once in its
 * constructor to check everything and count, and again on each forEachSubdivision from the
 * remembered position.
 */
#include "db/listjson.h"

#include "app/datetext.h"
#include "app/error.h"

#include "db/jsonpull.h"
#include "db/sqlfunctions.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

namespace ListJson {

namespace {

// ---- writing -------------------------------------------------------------------------------------

QJsonValue officialJson(const TOfficial *o)
{
    // A missing official is written as null, and readOfficial reads null or a missing field back
    // as no official.
    if (!o)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("off_id"), o->off_id},
                       {QStringLiteral("fio"), o->fio},
                       {QStringLiteral("post"), o->post},
                       {QStringLiteral("phone"), o->phone}};
}

void putPeriods(QJsonObject &o, const TPeriodPairs &p)
{
    // The eight dates go out as stored text; readPeriods checks each one before setting them.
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

// Each array always gets three entries, empty codes included; readBasis takes back at most three
// codes and skips basisID.
void putBasis(QJsonObject &o, const std::array<QString, 3> &basis, const std::array<int, 3> &ids)
{
    o.insert(QStringLiteral("basis"), QJsonArray{basis[0], basis[1], basis[2]});
    o.insert(QStringLiteral("basisID"), QJsonArray{ids[0], ids[1], ids[2]});
}

QJsonObject positionJson(const TListPosition &p)
{
    // The key position_id is written, but readPosition ignores it, so the text does not carry the
    // key back into a read list.
    QJsonObject o{{QStringLiteral("position_id"), p.position_id},
                  {QStringLiteral("period"), periodJson(p.period)},
                  {QStringLiteral("posType"), p.posType},
                  {QStringLiteral("chStatus"), p.chStatus},
                  {QStringLiteral("proff"), p.proff},
                  {QStringLiteral("discr"), p.discr},
                  {QStringLiteral("attDate"), p.attDate},
                  {QStringLiteral("specDate"), p.specDate},
                  {QStringLiteral("list12"), p.list12},
                  {QStringLiteral("dopTariff"), p.dopTariff},
                  {QStringLiteral("docs"), p.docs},
                  {QStringLiteral("total"), p.total},
                  {QStringLiteral("fact"), p.fact},
                  {QStringLiteral("okpdtr"), p.okpdtr},
                  {QStringLiteral("TerrCond"), p.TerrCond},
                  {QStringLiteral("utClass"), p.utClass}};
    putBasis(o, p.basis, p.basisID);
    return o;
}

QJsonObject workPeriodJson(const TWorkPeriod &w)
{
    // QJsonObject keeps its members sorted by key, whatever the order here; writeWorkPeriod must
    // write them in that sorted order to give the same text.
    QJsonObject o{{QStringLiteral("period_id"), w.period_id}, {QStringLiteral("period"), periodJson(w.period)},
                  {QStringLiteral("post"), w.post},           {QStringLiteral("post_staff"), w.post_staff},
                  {QStringLiteral("list12"), w.list12},       {QStringLiteral("dopTariff"), w.dopTariff},
                  {QStringLiteral("utClass"), w.utClass},     {QStringLiteral("stag"), w.stag},
                  {QStringLiteral("rate"), w.rate},           {QStringLiteral("hours"), w.hours},
                  {QStringLiteral("comment"), w.comment},     {QStringLiteral("factMH"), w.factMH},
                  {QStringLiteral("TerrCond"), w.TerrCond},   {QStringLiteral("factDM"), w.factDM}};
    putBasis(o, w.basis, w.basisID);
    return o;
}

QJsonObject employeeJson(const TEmployee &e)
{
    // Periods go out in the employee's own order, and readEmployee appends them back in array
    // order.
    QJsonArray periods;
    for (const auto &w : e.workPeriod)
        periods.append(workPeriodJson(w));
    return QJsonObject{{QStringLiteral("empl_id"), e.empl_id},
                       {QStringLiteral("num"), e.num},
                       {QStringLiteral("fam"), e.fam},
                       {QStringLiteral("nam"), e.nam},
                       {QStringLiteral("ot"), e.ot},
                       {QStringLiteral("pensionDate"), e.pensionDate},
                       {QStringLiteral("address"), e.address},
                       {QStringLiteral("fired"), e.fired},
                       {QStringLiteral("docCheckResult"), e.docCheckResult},
                       {QStringLiteral("birthDate"), e.birthDate},
                       {QStringLiteral("workPeriod"), periods}};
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
    // putPeriods takes the subdivision itself as its TPeriodPairs, so its eight dates sit beside
    // its other fields rather than in a nested object.
    putPeriods(o, s);
    return o;
}

// ---- reading -------------------------------------------------------------------------------------

// One JSON object being read: every field taken is remembered, so a field nobody reads (a typing
// error in a hand-made file) is reported instead of being dropped silently.
class Reader {
public:
    // fObj is a reference, so the node must outlive the Reader; an empty path marks the top-level
    // object and chooses the top-level message.
    Reader(const JsonNode &value, QString path) : fPath(std::move(path)), fObj(value)
    {
        if (value.kind != JsonNode::Object)
            fail(fPath.isEmpty() ? QStringLiteral("Данные перечня должны быть объектом JSON")
                                 : QStringLiteral("Поле «%1» должно быть объектом").arg(fPath));
        // One flag per member, parallel to fObj.members in file order.
        fSeen.assign(fObj.members.size(), false);
    }

    // Dotted path for messages, e.g. path "subdiv[0].empl[2]" and key "fam" give
    // "subdiv[0].empl[2].fam".
    QString where(const QString &key) const { return fPath.isEmpty() ? key : fPath + QLatin1Char('.') + key; }

    [[noreturn]] static void fail(const QString &message) { throw SomratError(message); }

    // Does not mark the field as read, and a present null counts as absent, so the caller must
    // still take or ignore the key.
    bool has(const QString &key) const
    {
        const JsonNode *v = fObj.member(key);
        return v && v->kind != JsonNode::Null;
    }

    // The value of the field, nullptr when it is missing.
    const JsonNode *take(const QString &key)
    {
        // Linear search in file order; the first member with the key is marked and returned.
        for (size_t i = 0; i < fObj.members.size(); ++i)
            if (fObj.members[i].first == key) {
                fSeen[i] = true;
                return &fObj.members[i].second;
            }
        return nullptr;
    }

    void ignore(const QString &key) { take(key); }

    // A text field: a string, or a number written without quotes (kept exactly as written);
    // missing or null is empty.
    QString text(const QString &key)
    {
        const JsonNode *v = take(key);
        if (!v || v->kind == JsonNode::Null)
            return {};
        // A number's text is returned as written, so 1.50 stays 1.50 rather than becoming 1.5.
        if (v->kind == JsonNode::String || v->kind == JsonNode::Number)
            return v->text;
        // fail is [[noreturn]], so no return statement is needed after it.
        fail(QStringLiteral("Поле «%1» должно быть строкой").arg(where(key)));
    }

    int integer(const QString &key, int def)
    {
        const JsonNode *v = take(key);
        if (!v || v->kind == JsonNode::Null)
            return def;
        // A quoted number is accepted too, with blanks trimmed: " 12 " gives 12, while "12.0" or
        // "abc" fail.
        if (v->kind == JsonNode::Number || v->kind == JsonNode::String) {
            bool ok = false;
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
        // Besides true and false, only numbers written exactly 0 or 1 are accepted; 1.0 or the
        // string "1" fail.
        if (v->kind == JsonNode::Number && (v->text == QLatin1String("0") || v->text == QLatin1String("1")))
            return v->text == QLatin1String("1");
        fail(QStringLiteral("Поле «%1» должно быть логическим значением (true или false)").arg(where(key)));
    }

    QStringList strings(const QString &key)
    {
        QStringList r;
        // A missing or null field gives an empty list through array(); a non-string element fails
        // with its index in the message.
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
        // One shared empty vector lets a missing array be returned by reference like a present
        // one.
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
        // Reports only the first unread member, in file order.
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

// Path of an array element, e.g. item("subdiv[1]", "pos", 3) gives "subdiv[1].pos[3]"; an empty
// path gives "pos[3]".
QString item(const QString &path, const QString &key, size_t i)
{
    return (path.isEmpty() ? key : path + QLatin1Char('.') + key) + QStringLiteral("[%1]").arg(i);
}

// The checks of the values the database columns would refuse.
QString number(Reader &r, const QString &key)
{
    // Blank text passes as it is; any other text must parse as a finite number, and the text, not
    // the parsed value, is returned.
    const QString v = r.text(key);
    if (v.trimmed().isEmpty())
        return v;
    const auto n = NumberText::parse(v);
    if (!n || !std::isfinite(*n))
        Reader::fail(QStringLiteral("Поле «%1»: «%2» не является числом").arg(r.where(key), v));
    return v;
}

// ok starts true so blank text passes; " 42 " passes and is returned untrimmed, while "4.2" fails.
QString wholeNumber(Reader &r, const QString &key)
{
    const QString v = r.text(key);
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
    // Text that DateText counts as empty passes; any other text must be a valid date.
    if (!DateText::isEmpty(v) && !DateText::isValid(v))
        Reader::fail(QStringLiteral("Поле «%1»: «%2» не является датой").arg(r.where(key), v));
    return v;
}

void readPeriods(Reader &r, TPeriodPairs &p)
{
    // All eight dates are checked before any setter runs, so a bad date throws before p changes.
    const QString n1b = date(r, QStringLiteral("nav1beg")), n1e = date(r, QStringLiteral("nav1end"));
    const QString n2b = date(r, QStringLiteral("nav2beg")), n2e = date(r, QStringLiteral("nav2end"));
    const QString o1b = date(r, QStringLiteral("ot1beg")), o1e = date(r, QStringLiteral("ot1end"));
    const QString o2b = date(r, QStringLiteral("ot2beg")), o2e = date(r, QStringLiteral("ot2end"));
    p.setNav1(n1b, n1e);
    p.setNav2(n2b, n2e);
    p.setOt1(o1b, o1e);
    p.setOt2(o2b, o2e);
}

TPeriod readPeriod(Reader &owner)
{
    const QString key = QStringLiteral("period");
    // A missing or null period: a present null member is still marked read, and the owner gets a
    // default TPeriod.
    if (!owner.has(key)) {
        owner.ignore(key);
        return {};
    }
    Reader r(*owner.take(key), owner.where(key));
    // fBeg goes into its own variable first because C++ leaves the order of constructor arguments
    // unspecified; this fixes which bad date is reported first.
    const QString begin = date(r, QStringLiteral("fBeg"));
    TPeriod p(begin, date(r, QStringLiteral("fEnd")));
    r.finish();
    return p;
}

std::array<QString, 3> readBasis(Reader &r)
{
    const QString key = QStringLiteral("basis");
    const QStringList list = r.strings(key);
    // More than three codes fail, and fewer leave the remaining entries empty.
    if (list.size() > 3)
        Reader::fail(QStringLiteral("В поле «%1» больше трех оснований").arg(r.where(key)));
    std::array<QString, 3> b;
    for (qsizetype i = 0; i < list.size(); ++i)
        b[size_t(i)] = list.at(i);
    // basisID is accepted and dropped, so only the codes are taken back.
    r.ignore(QStringLiteral("basisID"));
    return b;
}

std::unique_ptr<TOfficial> readOfficial(Reader &owner, const QString &key)
{
    if (!owner.has(key)) {
        owner.ignore(key);
        return nullptr;
    }
    Reader r(*owner.take(key), owner.where(key));
    auto o = std::make_unique<TOfficial>();
    // off_id is skipped like the other keys of the list.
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
    // Fields may appear in any order in the file because take() searches by key; the order here
    // only decides which error is reported first.
    r.ignore(QStringLiteral("position_id"));
    p.period = readPeriod(r);
    p.posType = r.text(QStringLiteral("posType"));
    p.chStatus = r.text(QStringLiteral("chStatus"));
    p.proff = r.text(QStringLiteral("proff"));
    p.discr = r.text(QStringLiteral("discr"));
    p.attDate = date(r, QStringLiteral("attDate"));
    p.specDate = date(r, QStringLiteral("specDate"));
    p.list12 = r.text(QStringLiteral("list12"));
    p.dopTariff = r.text(QStringLiteral("dopTariff"));
    p.docs = r.text(QStringLiteral("docs"));
    p.total = number(r, QStringLiteral("total"));
    p.fact = number(r, QStringLiteral("fact"));
    p.okpdtr = r.text(QStringLiteral("okpdtr"));
    p.TerrCond = r.text(QStringLiteral("TerrCond"));
    p.utClass = r.text(QStringLiteral("utClass"));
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
    w.post = r.text(QStringLiteral("post"));
    w.post_staff = r.text(QStringLiteral("post_staff"));
    w.list12 = r.text(QStringLiteral("list12"));
    w.dopTariff = r.text(QStringLiteral("dopTariff"));
    w.utClass = r.text(QStringLiteral("utClass"));
    w.stag = r.text(QStringLiteral("stag"));
    w.rate = number(r, QStringLiteral("rate"));
    w.hours = number(r, QStringLiteral("hours"));
    w.comment = r.text(QStringLiteral("comment"));
    // factMH and factDM must be whole numbers, while rate and hours may be any finite number.
    w.factMH = wholeNumber(r, QStringLiteral("factMH"));
    w.TerrCond = r.text(QStringLiteral("TerrCond"));
    w.factDM = wholeNumber(r, QStringLiteral("factDM"));
    w.basis = readBasis(r);
    r.finish();
    return w;
}

TEmployee readEmployee(const JsonNode &v, const QString &path)
{
    Reader r(v, path);
    TEmployee e;
    r.ignore(QStringLiteral("empl_id"));
    e.num = r.text(QStringLiteral("num"));
    e.fam = r.text(QStringLiteral("fam"));
    e.nam = r.text(QStringLiteral("nam"));
    e.ot = r.text(QStringLiteral("ot"));
    e.pensionDate = date(r, QStringLiteral("pensionDate"));
    e.address = r.text(QStringLiteral("address"));
    // fired is read through integer(), so true or false fail there; the next check lets only 0 and
    // 1 through.
    e.fired = r.integer(QStringLiteral("fired"), 0);
    if (e.fired != 0 && e.fired != 1)
        Reader::fail(QStringLiteral("Поле «%1»: %2 (должно быть 0 или 1)").arg(r.where(QStringLiteral("fired"))).arg(e.fired));
    e.docCheckResult = r.text(QStringLiteral("docCheckResult"));
    e.birthDate = date(r, QStringLiteral("birthDate"));
    // Each work period carries its own path into its messages, e.g.
    // "subdiv[0].empl[1].workPeriod[2]".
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
    // The eight period dates are read from the subdivision's own fields, where putPeriods wrote
    // them.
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

// Builds every subdivision as an object in memory first; TextWriter avoids that for big lists.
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
    // Indented form, with members in QJsonObject's sorted key order.
    return QJsonDocument(toJson(org)).toJson(QJsonDocument::Indented);
}

namespace {

// The fields of the list itself (everything but "subdiv"), checked.
void readHeader(Reader &r, TTheList &org)
{
    // Required means present and not null; a missing one fails before any other header check.
    for (const char *required : {"num", "year", "period"})
        if (!r.has(QLatin1String(required)))
            Reader::fail(QStringLiteral("Нет обязательного поля «%1»").arg(QLatin1String(required)));
    r.ignore(QStringLiteral("list_id"));
    org.num = r.text(QStringLiteral("num"));
    if (org.num.trimmed().isEmpty())
        Reader::fail(QStringLiteral("Обязательное поле «num» пусто"));
    // The year is kept as written, untrimmed, and only its trimmed integer value is checked, e.g.
    // " 2024" passes and stays " 2024".
    org.year = r.text(QStringLiteral("year"));
    bool yearOk = false;
    const int year = org.year.trimmed().toInt(&yearOk);
    if (!yearOk)
        Reader::fail(QStringLiteral("Поле «year»: «%1» не является годом").arg(org.year));
    if (year < 1900 || year > 2100)
        Reader::fail(QStringLiteral("Поле «year»: год %1 вне допустимых пределов 1900–2100").arg(year));
    // A period written as quoted text is accepted too, through integer().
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
    org.dir = readOfficial(r, QStringLiteral("dir"));
    org.bossOK = readOfficial(r, QStringLiteral("bossOK"));
    org.bossPK = readOfficial(r, QStringLiteral("bossPK"));
}

// Two subdivisions of one list with the same number and section are one subdivision to the
// database (the section compared without regard to letter case); a file must not hold both.
class SubdivisionKeys {
public:
    // The first subdivision with a key keeps its path, so the message names both subdivisions, the
    // earlier one first.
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
            // The number is compared exactly, letter case included; only the section goes through
            // compareRussian.
            if (const int c = a.first.compare(b.first))
                return c < 0;
            return SqlFunctions::compareRussian(a.second, b.second) < 0;
        }
    };
    std::map<std::pair<QString, QString>, QString, Less> fKeys;
};

// Reads the top-level object; every subdivision goes to `subdivision` as soon as it is read
// (and is dropped then), every other field is kept in `header`.
void readTop(QIODevice *input, JsonNode &header,
             const std::function<void(const JsonNode &, const QString &path)> &subdivision)
{
    JsonPull in(input);
    // A top value that is no object is still read to its end, so a syntax error in it is reported
    // before the message that it must be an object.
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
        const QString key = in.readString();
        // Repeated top-level keys are refused, subdiv included, so one text cannot carry two
        // subdivision arrays.
        if (header.member(key))
            in.fail(QStringLiteral("поле «%1» повторяется").arg(key));
        in.expect(':');
        // Only an array under subdiv is streamed; any other value of subdiv is kept whole for the
        // caller's check, and a null is kept and gives no subdivisions.
        if (key == QLatin1String("subdiv") && in.peek() == '[') {
            in.expect('[');
            size_t i = 0;
            // Each element is parsed, passed to the callback and then dropped, so memory holds one
            // subdivision at a time; its path is "subdiv[i]".
            for (bool firstItem = true; in.more(']', firstItem); firstItem = false, ++i)
                subdivision(in.readValue(), item(QString(), key, i));
            // An empty node is kept under the key, so the duplicate check above and the caller's
            // unread-field check still see subdiv.
            header.members.emplace_back(key, JsonNode{}); // read above
        } else {
            header.members.emplace_back(key, in.readValue());
        }
    }
    in.finish();
}

// The whole file is one list: subdivisions read in order, with the list's fields checked.
TTheList readAll(QIODevice *input)
{
    TTheList org;
    JsonNode header;
    SubdivisionKeys keys;
    // Subdivisions are read and checked during the pull, before the header, so an error in a
    // subdivision is reported before a missing num or a bad year.
    readTop(input, header, [&](const JsonNode &v, const QString &path) {
        org.subdiv.push_back(readSubdivision(v, path));
        keys.add(org.subdiv.back(), path);
    });
    Reader r(header, QString());
    readHeader(r, org);
    r.ignore(QStringLiteral("subdiv"));
    // A null subdiv passes here and leaves the list without subdivisions.
    if (const JsonNode *sub = header.member(QStringLiteral("subdiv")); sub && sub->kind != JsonNode::Null &&
                                                                         sub->kind != JsonNode::Array)
        Reader::fail(QStringLiteral("Поле «subdiv» должно быть массивом"));
    r.finish();
    return org;
}

} // namespace

TTheList fromJson(const QJsonObject &root)
{
    // Goes through compact text, so a QJsonObject passes exactly the same checks as a file.
    return fromText(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

TTheList fromText(const QByteArray &json)
{
    QBuffer buffer;
    buffer.setData(json);
    buffer.open(QIODevice::ReadOnly);
    return readAll(&buffer);
}

// First pass: every subdivision is read, checked, counted and then dropped, so only the header and
// the counts remain.
FileReader::FileReader(QIODevice *input) : fInput(input)
{
    const qint64 start = input->pos();
    JsonNode header;
    SubdivisionKeys keys;
    readTop(input, header, [&](const JsonNode &v, const QString &path) {
        const TSubdivision s = readSubdivision(v, path);
        keys.add(s, path);
        ++fSubdivisions;
        // fItems sums positions and employees over all subdivisions, e.g. two subdivisions with 3
        // positions and 5 employees each give 16.
        fItems += qsizetype(s.pos.size() + s.empl.size());
    });
    Reader r(header, QString());
    readHeader(r, fHeader);
    r.ignore(QStringLiteral("subdiv"));
    if (const JsonNode *sub = header.member(QStringLiteral("subdiv")); sub && sub->kind != JsonNode::Null &&
                                                                         sub->kind != JsonNode::Array)
        Reader::fail(QStringLiteral("Поле «subdiv» должно быть массивом"));
    r.finish();
    // fStart is set only after the whole file has passed, so forEachSubdivision replays the stream
    // from where the constructor began.
    fStart = start;
}

void FileReader::forEachSubdivision(const std::function<void(TSubdivision &)> &fn)
{
    // The device must be seekable and still hold the same data as in the constructor, because each
    // call reads the file again from fStart.
    if (!fInput->seek(fStart))
        throw SomratError(QStringLiteral("Не удалось перечитать файл: ") + fInput->errorString());
    // The header is read again and dropped, and subdivision keys are not checked again, since the
    // first pass did both.
    JsonNode header;
    readTop(fInput, header, [&](const JsonNode &v, const QString &path) {
        // Each subdivision is a fresh object handed to fn as non-const, so fn may change it or
        // move from it.
        TSubdivision s = readSubdivision(v, path);
        fn(s);
    });
}

// ---- writing piece by piece -----------------------------------------------------------------------

namespace {
// Writes the values of a list the way QJsonDocument::toJson(Indented) writes them, straight into
// one buffer: members in the order of their keys, four blanks per level, strings in UTF-8 with the
// same escapes. A big list is written without building a document for each subdivision.
class Indented {
public:
    explicit Indented(QByteArray &out) : fOut(out) {}

    void pad(int level) { fOut.append(qsizetype(level) * 4, ' '); }

    // A string as toJson writes it: UTF-8, with the escapes of a quote, a backslash and the control
    // characters; half of a surrogate pair has no UTF-8 form and becomes a \u escape.
    void string(const QString &s)
    {
        // Works on UTF-16 code units: code points up to U+FFFF are single units, and the others
        // are a high surrogate followed by a low one.
        const char16_t *p = reinterpret_cast<const char16_t *>(s.utf16());
        const qsizetype n = s.size();
        const qsizetype at = fOut.size();
        const qsizetype most = at + n * 6 + 2;
        if (fOut.capacity() < most)
            fOut.reserve(std::max(most, fOut.capacity() * 2));
        fOut.resize(most);
        char *out = fOut.data() + at;
        *out++ = '"';
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = p[i];
            // Printable ASCII is copied as it is; a quote, a backslash or a control character gets
            // a backslash escape.
            if (c < 0x80) {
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
                // A valid pair combines into one code point written in four bytes, e.g. 0xD83D
                // 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                const char32_t u = 0x10000 + ((char32_t(c) - 0xd800) << 10) + (char32_t(p[i + 1]) - 0xdc00);
                *out++ = char(0xf0 | (u >> 18));
                *out++ = char(0x80 | ((u >> 12) & 0x3f));
                *out++ = char(0x80 | ((u >> 6) & 0x3f));
                *out++ = char(0x80 | (u & 0x3f));
                // Skips the low half, which the four bytes above already cover.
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
        // Cuts the buffer back from the reserved bound to the bytes actually written.
        fOut.resize(out - fOut.constData());
    }

    void integer(qint64 v) { fOut += QByteArray::number(v); }

    // `"key": ` on its own line at the level of the members.
    void key(int level, const char *name)
    {
        // The name is appended without escapes, so it must be a plain ASCII literal, as every
        // caller here passes.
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
    // Always followed by a comma, because period is never the last member of a position or work
    // period.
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
    // std::size lets the same code take std::array, QStringList and the element vectors; n decides
    // which element goes without a comma.
    const qsizetype n = qsizetype(std::size(items));
    qsizetype i = 0;
    for (const auto &item : items) {
        w.pad(level + 1);
        write(item);
        // ++i == n is true only for the last element, whose line ends without a comma.
        w.next(++i == n);
    }
    w.pad(level);
    w.out() += ']';
    w.next(last);
}

void basisMembers(Indented &w, int level, const std::array<QString, 3> &basis, const std::array<int, 3> &ids)
{
    // Both arrays always hold three entries, as putBasis writes them.
    arrayMember(w, level, "basis", basis, [&](const QString &b) { w.string(b); });
    arrayMember(w, level, "basisID", ids, [&](int id) { w.integer(id); });
}

// An object whose members are written by `members` at level + 1.
template <class Members> void object(Indented &w, int level, Members &&members)
{
    // Leaves the line open after the closing brace, so the caller's next() adds the comma or the
    // bare newline.
    w.out() += "{\n";
    members(level + 1);
    w.pad(level);
    w.out() += '}';
}

void writePosition(Indented &w, int level, const TListPosition &p)
{
    // Members go in QJsonObject's sorted key order, uppercase before lowercase (TerrCond first,
    // basis before basisID, posType before position_id), so the text matches toJson's; a new field
    // must go in its sorted place.
    object(w, level, [&](int l) {
        textMember(w, l, "TerrCond", p.TerrCond);
        textMember(w, l, "attDate", p.attDate);
        basisMembers(w, l, p.basis, p.basisID);
        textMember(w, l, "chStatus", p.chStatus);
        textMember(w, l, "discr", p.discr);
        textMember(w, l, "docs", p.docs);
        textMember(w, l, "dopTariff", p.dopTariff);
        textMember(w, l, "fact", p.fact);
        textMember(w, l, "list12", p.list12);
        textMember(w, l, "okpdtr", p.okpdtr);
        periodMember(w, l, p.period);
        textMember(w, l, "posType", p.posType);
        intMember(w, l, "position_id", p.position_id);
        textMember(w, l, "proff", p.proff);
        textMember(w, l, "specDate", p.specDate);
        textMember(w, l, "total", p.total);
        textMember(w, l, "utClass", p.utClass, true);
    });
}

void writeWorkPeriod(Indented &w, int level, const TWorkPeriod &p)
{
    // The same sorted order as toJson: TerrCond before basis, factDM before factMH, period before
    // period_id.
    object(w, level, [&](int l) {
        textMember(w, l, "TerrCond", p.TerrCond);
        basisMembers(w, l, p.basis, p.basisID);
        textMember(w, l, "comment", p.comment);
        textMember(w, l, "dopTariff", p.dopTariff);
        textMember(w, l, "factDM", p.factDM);
        textMember(w, l, "factMH", p.factMH);
        textMember(w, l, "hours", p.hours);
        textMember(w, l, "list12", p.list12);
        periodMember(w, l, p.period);
        intMember(w, l, "period_id", p.period_id);
        textMember(w, l, "post", p.post);
        textMember(w, l, "post_staff", p.post_staff);
        textMember(w, l, "rate", p.rate);
        textMember(w, l, "stag", p.stag);
        textMember(w, l, "utClass", p.utClass, true);
    });
}

void writeEmployee(Indented &w, int level, const TEmployee &e)
{
    // In sorted order workPeriod comes last, so it closes the object without a comma.
    object(w, level, [&](int l) {
        textMember(w, l, "address", e.address);
        textMember(w, l, "birthDate", e.birthDate);
        textMember(w, l, "docCheckResult", e.docCheckResult);
        intMember(w, l, "empl_id", e.empl_id);
        textMember(w, l, "fam", e.fam);
        intMember(w, l, "fired", e.fired);
        textMember(w, l, "nam", e.nam);
        textMember(w, l, "num", e.num);
        textMember(w, l, "ot", e.ot);
        textMember(w, l, "pensionDate", e.pensionDate);
        arrayMember(
            w, l, "workPeriod", e.workPeriod, [&](const TWorkPeriod &p) { writeWorkPeriod(w, l + 1, p); }, true);
    });
}

void writeSubdivision(Indented &w, int level, const TSubdivision &s)
{
    // In sorted order the period dates fall among the other fields by their keys, and subdiv_id
    // comes last.
    object(w, level, [&](int l) {
        arrayMember(w, l, "actTypes", s.actTypes, [&](const QString &a) { w.string(a); });
        textMember(w, l, "address", s.address);
        textMember(w, l, "attDate", s.attDate);
        textMember(w, l, "byNameListType", s.byNameListType);
        textMember(w, l, "discript", s.discript);
        // Employees nest at l + 1, and their members at l + 2.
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

// The list's own fields are written with toJson, so they match toText, and everything before the
// subdivision array goes out through out at once.
TextWriter::TextWriter(const TTheList &header, std::function<void(const QByteArray &)> out) : fOut(std::move(out))
{
    // The list object with a stand-in for the subdivisions, cut where they go.
    QJsonObject o = toJson(header);
    // A marker string replaces the header's own subdivisions under subdiv, and the indented text
    // is split where the marker appears.
    o.insert(QStringLiteral("subdiv"), QStringLiteral("@@subdiv@@"));
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Indented);
    const QByteArray mark = "\"subdiv\": \"@@subdiv@@\"";
    const qsizetype at = text.indexOf(mark);
    // The first piece ends with the opening bracket; fTail keeps the rest, from after the marker
    // to the closing brace, for finish().
    fOut(text.left(at) + "\"subdiv\": [");
    fTail = text.mid(at + mark.size());
}

void TextWriter::subdivision(const TSubdivision &s)
{
    // Each subdivision starts on a new line at eight blanks, the indent of an element of the
    // top-level subdiv array; every one but the first opens with the comma that ends the previous
    // one.
    QByteArray text(fCount++ == 0 ? "\n        " : ",\n        ");
    Indented w(text);
    // Written at level 2, so its members sit at level 3, as toJson places them.
    writeSubdivision(w, 2, s);
    fOut(text);
}

void TextWriter::finish()
{
    // Closes the array at the level-1 indent and appends the rest of the list object; call it
    // once, after the last subdivision.
    fOut(QByteArray("\n    ]") + fTail);
}

} // namespace ListJson
