#include "db/listjson.h"

#include "app/datetext.h"
#include "app/error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <cmath>

namespace ListJson {

namespace {

// ---- writing -------------------------------------------------------------------------------------

QJsonValue officialJson(const TOfficial *o)
{
    if (!o)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("off_id"), o->off_id},
                       {QStringLiteral("fio"), o->fio},
                       {QStringLiteral("post"), o->post},
                       {QStringLiteral("phone"), o->phone}};
}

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

void putBasis(QJsonObject &o, const std::array<QString, 3> &basis, const std::array<int, 3> &ids)
{
    o.insert(QStringLiteral("basis"), QJsonArray{basis[0], basis[1], basis[2]});
    o.insert(QStringLiteral("basisID"), QJsonArray{ids[0], ids[1], ids[2]});
}

QJsonObject positionJson(const TListPosition &p)
{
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
    putPeriods(o, s);
    return o;
}

// ---- reading -------------------------------------------------------------------------------------

// One JSON object being read: every field taken is remembered, so a field nobody reads (a typing
// error in a hand-made file) is reported instead of being dropped silently.
class Reader {
public:
    Reader(const QJsonValue &value, QString path) : fPath(std::move(path))
    {
        if (!value.isObject())
            fail(fPath.isEmpty() ? QStringLiteral("Данные перечня должны быть объектом JSON")
                                 : QStringLiteral("Поле «%1» должно быть объектом").arg(fPath));
        fObj = value.toObject();
    }

    QString where(const QString &key) const { return fPath.isEmpty() ? key : fPath + QLatin1Char('.') + key; }

    [[noreturn]] static void fail(const QString &message) { throw SomratError(message); }

    bool has(const QString &key) const
    {
        return fObj.contains(key) && !fObj.value(key).isNull() && !fObj.value(key).isUndefined();
    }

    QJsonValue take(const QString &key)
    {
        fSeen.insert(key);
        return fObj.value(key);
    }

    void ignore(const QString &key) { fSeen.insert(key); }

    // A text field: a string, or a number written without quotes; missing or null is empty.
    QString text(const QString &key)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined() || v.isNull())
            return {};
        if (v.isString())
            return v.toString();
        if (v.isDouble()) {
            const double d = v.toDouble();
            return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : NumberText::format(d);
        }
        fail(QStringLiteral("Поле «%1» должно быть строкой").arg(where(key)));
    }

    int integer(const QString &key, int def)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined() || v.isNull())
            return def;
        if (v.isDouble()) {
            const double d = v.toDouble();
            if (d == std::floor(d) && std::abs(d) <= 2147483647.0)
                return int(d);
        } else if (v.isString()) {
            bool ok = false;
            const int n = v.toString().trimmed().toInt(&ok);
            if (ok)
                return n;
        }
        fail(QStringLiteral("Поле «%1» должно быть целым числом").arg(where(key)));
    }

    bool boolean(const QString &key)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined() || v.isNull())
            return false;
        if (v.isBool())
            return v.toBool();
        if (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1))
            return v.toDouble() == 1;
        fail(QStringLiteral("Поле «%1» должно быть логическим значением (true или false)").arg(where(key)));
    }

    QStringList strings(const QString &key)
    {
        QStringList r;
        const QJsonArray a = array(key);
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!a.at(i).isString())
                fail(QStringLiteral("Элемент %1 поля «%2» должен быть строкой").arg(i).arg(where(key)));
            r << a.at(i).toString();
        }
        return r;
    }

    QJsonArray array(const QString &key)
    {
        const QJsonValue v = take(key);
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isArray())
            fail(QStringLiteral("Поле «%1» должно быть массивом").arg(where(key)));
        return v.toArray();
    }

    // Checks that every field was read.
    void finish() const
    {
        for (auto it = fObj.begin(); it != fObj.end(); ++it)
            if (!fSeen.contains(it.key()))
                fail(QStringLiteral("Неизвестное поле «%1»").arg(where(it.key())));
    }

    const QString &path() const { return fPath; }

private:
    QString fPath;
    QJsonObject fObj;
    QSet<QString> fSeen;
};

QString item(const QString &path, const QString &key, qsizetype i)
{
    return (path.isEmpty() ? key : path + QLatin1Char('.') + key) + QStringLiteral("[%1]").arg(i);
}

// The checks of the values the database columns would refuse.
QString number(Reader &r, const QString &key)
{
    const QString v = r.text(key);
    if (!v.trimmed().isEmpty() && !NumberText::parse(v))
        Reader::fail(QStringLiteral("Поле «%1»: «%2» не является числом").arg(r.where(key), v));
    return v;
}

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
    if (!DateText::isEmpty(v) && !DateText::isValid(v))
        Reader::fail(QStringLiteral("Поле «%1»: «%2» не является датой").arg(r.where(key), v));
    return v;
}

void readPeriods(Reader &r, TPeriodPairs &p)
{
    const QString n1b = r.text(QStringLiteral("nav1beg")), n1e = r.text(QStringLiteral("nav1end"));
    const QString n2b = r.text(QStringLiteral("nav2beg")), n2e = r.text(QStringLiteral("nav2end"));
    const QString o1b = r.text(QStringLiteral("ot1beg")), o1e = r.text(QStringLiteral("ot1end"));
    const QString o2b = r.text(QStringLiteral("ot2beg")), o2e = r.text(QStringLiteral("ot2end"));
    p.setNav1(n1b, n1e);
    p.setNav2(n2b, n2e);
    p.setOt1(o1b, o1e);
    p.setOt2(o2b, o2e);
}

TPeriod readPeriod(Reader &owner)
{
    const QString key = QStringLiteral("period");
    if (!owner.has(key)) {
        owner.ignore(key);
        return {};
    }
    Reader r(owner.take(key), owner.where(key));
    TPeriod p(r.text(QStringLiteral("fBeg")), r.text(QStringLiteral("fEnd")));
    r.finish();
    return p;
}

std::array<QString, 3> readBasis(Reader &r)
{
    const QString key = QStringLiteral("basis");
    const QStringList list = r.strings(key);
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
    if (!owner.has(key)) {
        owner.ignore(key);
        return nullptr;
    }
    Reader r(owner.take(key), owner.where(key));
    auto o = std::make_unique<TOfficial>();
    r.ignore(QStringLiteral("off_id"));
    o->fio = r.text(QStringLiteral("fio"));
    o->post = r.text(QStringLiteral("post"));
    o->phone = r.text(QStringLiteral("phone"));
    r.finish();
    return o;
}

TListPosition readPosition(const QJsonValue &v, const QString &path)
{
    Reader r(v, path);
    TListPosition p;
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

TWorkPeriod readWorkPeriod(const QJsonValue &v, const QString &path)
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
    w.factMH = wholeNumber(r, QStringLiteral("factMH"));
    w.TerrCond = r.text(QStringLiteral("TerrCond"));
    w.factDM = wholeNumber(r, QStringLiteral("factDM"));
    w.basis = readBasis(r);
    r.finish();
    return w;
}

TEmployee readEmployee(const QJsonValue &v, const QString &path)
{
    Reader r(v, path);
    TEmployee e;
    r.ignore(QStringLiteral("empl_id"));
    e.num = r.text(QStringLiteral("num"));
    e.fam = r.text(QStringLiteral("fam"));
    e.nam = r.text(QStringLiteral("nam"));
    e.ot = r.text(QStringLiteral("ot"));
    e.pensionDate = r.text(QStringLiteral("pensionDate"));
    e.address = r.text(QStringLiteral("address"));
    e.fired = r.integer(QStringLiteral("fired"), 0);
    e.docCheckResult = r.text(QStringLiteral("docCheckResult"));
    e.birthDate = r.text(QStringLiteral("birthDate"));
    const QJsonArray periods = r.array(QStringLiteral("workPeriod"));
    for (qsizetype i = 0; i < periods.size(); ++i)
        e.workPeriod.push_back(readWorkPeriod(periods.at(i), item(path, QStringLiteral("workPeriod"), i)));
    r.finish();
    return e;
}

TSubdivision readSubdivision(const QJsonValue &v, const QString &path)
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
    const QJsonArray pos = r.array(QStringLiteral("pos"));
    for (qsizetype i = 0; i < pos.size(); ++i)
        s.pos.push_back(readPosition(pos.at(i), item(path, QStringLiteral("pos"), i)));
    const QJsonArray empl = r.array(QStringLiteral("empl"));
    for (qsizetype i = 0; i < empl.size(); ++i)
        s.empl.push_back(readEmployee(empl.at(i), item(path, QStringLiteral("empl"), i)));
    r.finish();
    return s;
}

} // namespace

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
    return QJsonDocument(toJson(org)).toJson(QJsonDocument::Indented);
}

TTheList fromJson(const QJsonObject &root)
{
    Reader r(root, QString());
    TTheList org;
    for (const char *required : {"num", "year", "period"})
        if (!r.has(QLatin1String(required)))
            Reader::fail(QStringLiteral("Нет обязательного поля «%1»").arg(QLatin1String(required)));
    r.ignore(QStringLiteral("list_id"));
    org.num = r.text(QStringLiteral("num"));
    if (org.num.trimmed().isEmpty())
        Reader::fail(QStringLiteral("Обязательное поле «num» пусто"));
    org.year = r.text(QStringLiteral("year"));
    bool yearOk = false;
    org.year.trimmed().toInt(&yearOk);
    if (!yearOk)
        Reader::fail(QStringLiteral("Поле «year»: «%1» не является годом").arg(org.year));
    org.period = r.integer(QStringLiteral("period"), 0);
    org.name = r.text(QStringLiteral("name"));
    org.isProgrTotal = r.boolean(QStringLiteral("isProgrTotal"));
    org.date = r.text(QStringLiteral("date"));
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
    const QJsonArray subdiv = r.array(QStringLiteral("subdiv"));
    for (qsizetype i = 0; i < subdiv.size(); ++i)
        org.subdiv.push_back(readSubdivision(subdiv.at(i), item(QString(), QStringLiteral("subdiv"), i)));
    r.finish();
    return org;
}

TTheList fromText(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw SomratError(
            QStringLiteral("Неверный формат JSON (позиция %1): %2").arg(error.offset).arg(error.errorString()));
    if (!doc.isObject())
        throw SomratError(QStringLiteral("Данные перечня должны быть объектом JSON"));
    return fromJson(doc.object());
}

} // namespace ListJson
