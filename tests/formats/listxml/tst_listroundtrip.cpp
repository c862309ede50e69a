#include "app/ui.h"
#include "db/database.h"
#include "db/liststore.h"
#include "formats/listjson/listjson.h"
#include "formats/listxml/listloader.h"
#include "formats/listxml/listsaver.h"
#include "storedlists.h"
#include "testhome.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// A list written to its file and read back into an empty database is the list it was, but for what
// the file does not carry or carries in another form.
namespace {
QString fixture(const char *name)
{
    return QStringLiteral(SOMRAT_FIXTURES "/") + QString::fromUtf8(name);
}

const QStringList kKeys{"list_id", "subdiv_id", "position_id", "empl_id", "period_id", "off_id", "basisID"};

// The keys of the records are new after the trip.
QJsonValue withoutKeys(const QJsonValue &v)
{
    if (v.isArray()) {
        QJsonArray a;
        for (const QJsonValue &e : v.toArray())
            a.append(withoutKeys(e));
        return a;
    }
    if (!v.isObject())
        return v;
    QJsonObject o;
    const QJsonObject in = v.toObject();
    for (auto it = in.begin(); it != in.end(); ++it)
        if (!kKeys.contains(it.key()))
            o.insert(it.key(), withoutKeys(it.value()));
    return o;
}

// Activity types travel as one text with blanks between them, and are split at the blanks again.
QJsonArray activityAfterTrip(const QJsonArray &types, bool organisation)
{
    QStringList names;
    for (const QJsonValue &t : types)
        names << t.toString();
    const QString joined = names.join(QLatin1Char(' ')).trimmed();
    QJsonArray r;
    if (joined.isEmpty())
        return r;
    QStringList pieces = joined.split(QLatin1Char(' '));
    if (!organisation && pieces.last().isEmpty())
        pieces.removeLast();
    for (const QString &p : pieces)
        r.append(p);
    return r;
}

// Basis slots: blank slots are not written, so the others move up.
QJsonArray basesAfterTrip(const QJsonArray &basis)
{
    QJsonArray r;
    for (const QJsonValue &b : basis)
        if (!b.toString().trimmed().isEmpty())
            r.append(b);
    while (r.size() < 3)
        r.append(QString());
    return r;
}

QJsonObject datesAfterTrip(QJsonObject o, const QStringList &fields)
{
    for (const QString &f : fields)
        o[f] = normalizeListDate(o[f].toString());
    return o;
}

QString listPositionAfterTrip(const QString &code)
{
    return ListXmlOptions::standard().listPositions.value(code.toLower(), code);
}

// The differences a trip through the file makes, and nothing else:
// - from the reading: the stored check status becomes the one the writer puts in the file, the
//   dismissal marks and the name-list type are not in the file;
// - from the writing: an empty document check result is written as "НЕ-ПРОВЕРЕНО", the actual
//   time only for the four kinds of service that count it (and an empty one as 0), a single blank
//   as the kind of service is not written, list-position codes take the classifier's form, dates
//   with two-digit years get 20 in front, activity types are joined with blanks, blank basis slots
//   are left out, an official without a name is left out.
QJsonObject afterTrip(const QJsonObject &original)
{
    static const QStringList seasons{"nav1beg", "nav1end", "nav2beg", "nav2end",
                                     "ot1beg",  "ot1end",  "ot2beg",  "ot2end"};
    static const QStringList factStags{"ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ", "ВОДОЛАЗ", "УИК104", "ПОЛЕ"};
    QJsonObject o = datesAfterTrip(withoutKeys(original).toObject(), seasons);
    o[QStringLiteral("checkStatus")] = QStringLiteral("НЕ-ПРОВЕРЯЛСЯ");
    o[QStringLiteral("actTypes")] = activityAfterTrip(o[QStringLiteral("actTypes")].toArray(), true);
    for (const char *official : {"dir", "bossOK", "bossPK"})
        if (o[QLatin1String(official)].isObject() &&
            o[QLatin1String(official)].toObject().value(QStringLiteral("fio")).toString().isEmpty())
            o[QLatin1String(official)] = QJsonValue::Null;

    QJsonArray subdivs;
    for (const QJsonValue &sv : o[QStringLiteral("subdiv")].toArray()) {
        QJsonObject s = datesAfterTrip(sv.toObject(), seasons);
        s[QStringLiteral("byNameListType")] = QString();
        s[QStringLiteral("actTypes")] = activityAfterTrip(s[QStringLiteral("actTypes")].toArray(), false);
        QJsonArray positions;
        for (const QJsonValue &pv : s[QStringLiteral("pos")].toArray()) {
            QJsonObject p = pv.toObject();
            p[QStringLiteral("period")] = datesAfterTrip(p[QStringLiteral("period")].toObject(), {"fBeg", "fEnd"});
            p[QStringLiteral("basis")] = basesAfterTrip(p[QStringLiteral("basis")].toArray());
            p[QStringLiteral("list12")] = listPositionAfterTrip(p[QStringLiteral("list12")].toString());
            positions.append(p);
        }
        s[QStringLiteral("pos")] = positions;
        QJsonArray employees;
        for (const QJsonValue &ev : s[QStringLiteral("empl")].toArray()) {
            QJsonObject e = ev.toObject();
            e[QStringLiteral("fired")] = 0;
            if (e[QStringLiteral("docCheckResult")].toString().isEmpty())
                e[QStringLiteral("docCheckResult")] = QStringLiteral("НЕ-ПРОВЕРЕНО");
            QJsonArray periods;
            for (const QJsonValue &wv : e[QStringLiteral("workPeriod")].toArray()) {
                QJsonObject w = wv.toObject();
                w[QStringLiteral("period")] = datesAfterTrip(w[QStringLiteral("period")].toObject(), {"fBeg", "fEnd"});
                w[QStringLiteral("basis")] = basesAfterTrip(w[QStringLiteral("basis")].toArray());
                w[QStringLiteral("list12")] = listPositionAfterTrip(w[QStringLiteral("list12")].toString());
                const QString stag = w[QStringLiteral("stag")].toString();
                if (stag == QLatin1String(" "))
                    w[QStringLiteral("stag")] = QString();
                for (const char *f : {"factMH", "factDM"}) {
                    if (!factStags.contains(stag))
                        w[QLatin1String(f)] = QString();
                    else if (w[QLatin1String(f)].toString().isEmpty())
                        w[QLatin1String(f)] = QStringLiteral("0");
                }
                periods.append(w);
            }
            e[QStringLiteral("workPeriod")] = periods;
            employees.append(e);
        }
        s[QStringLiteral("empl")] = employees;
        subdivs.append(s);
    }
    o[QStringLiteral("subdiv")] = subdivs;
    return o;
}

// The path of the first difference, empty when there is none.
QString firstDifference(const QJsonValue &a, const QJsonValue &b, const QString &path = QString())
{
    if (a.type() != b.type())
        return path + QStringLiteral(": ") +
               QString::fromUtf8(QJsonDocument(QJsonArray{a}).toJson(QJsonDocument::Compact)) + QStringLiteral(" / ") +
               QString::fromUtf8(QJsonDocument(QJsonArray{b}).toJson(QJsonDocument::Compact));
    if (a.isObject()) {
        const QJsonObject x = a.toObject(), y = b.toObject();
        QStringList keys = x.keys() + y.keys();
        keys.removeDuplicates();
        for (const QString &k : keys)
            if (const QString d = firstDifference(x.value(k), y.value(k), path + '/' + k); !d.isEmpty())
                return d;
        return {};
    }
    if (a.isArray()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        if (x.size() != y.size())
            return path + QStringLiteral(": %1 / %2 elements").arg(x.size()).arg(y.size());
        for (qsizetype i = 0; i < x.size(); ++i)
            if (const QString d = firstDifference(x.at(i), y.at(i), path + '/' + QString::number(i)); !d.isEmpty())
                return d;
        return {};
    }
    return a == b ? QString()
                  : path + QStringLiteral(": ") +
                        QString::fromUtf8(QJsonDocument(QJsonArray{a, b}).toJson(QJsonDocument::Compact));
}
} // namespace

class TestListRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void numberTakesTheFileForm();
};

void TestListRoundTrip::roundTrip_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("stored list with quotes and apostrophes") << fixture("list-store.json");
    QTest::newRow("full list file") << fixture("list-full-1251.xml");
    QTest::newRow("minimal list file") << fixture("list-minimal.xml");
}

void TestListRoundTrip::roundTrip()
{
    QFETCH(QString, source);
    QTemporaryDir out;
    QJsonObject original;
    QString file;
    {
        TestHome home;
        TListDBModule db;
        int listId = -1;
        if (source.endsWith(QLatin1String(".json"))) {
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadOnly));
            TTheList org = ListJson::fromText(f.readAll());
            // What the file cannot carry.
            org.checkStatus = QStringLiteral("ПРОВЕРЕН");
            org.subdiv[0].byNameListType = QStringLiteral("ОСНОВНОЙ");
            org.subdiv[0].empl[0].fired = 1;
            SilentProgress progress;
            saveListToDB(org, QString(), progress);
            listId = org.list_id;
        } else {
            TListLoader loader;
            QCOMPARE(loader.check(source), QStringList());
            SilentProgress progress;
            loader.loadList(progress);
            listId = loader.list_id;
        }
        original = storedList(listId);
        SilentProgress progress;
        TListSaver saver(progress);
        file = QDir(out.path()).filePath(saver.save(out.path(), listId, true));
    }

    TestHome home;
    TListDBModule db;
    TListLoader loader;
    QCOMPARE(loader.check(file), QStringList());
    SilentProgress progress;
    loader.loadList(progress);
    const QJsonObject imported = withoutKeys(storedList(loader.list_id)).toObject();
    const QString difference = firstDifference(afterTrip(original), imported);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The trip changes at most what afterTrip lists: for the stored fixture it does change something.
    if (source.endsWith(QLatin1String(".json")))
        QVERIFY(withoutKeys(original) != QJsonValue(imported));
}

// A list file of another program that writes the insurance number with other separators: the
// number is stored in the file form, so that the name-list import finds the person by it.
void TestListRoundTrip::numberTakesTheFileForm()
{
    QFile f(fixture("list-store.json"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    TTheList org = ListJson::fromText(f.readAll());
    TEmployee &e = org.subdiv[0].empl[0];
    const QString canonical = e.num;
    QCOMPARE(canonical.size(), 14);
    e.num = QString(canonical).replace(11, 1, QLatin1Char('-'));
    org.subdiv[0].empl[1].num = QStringLiteral("12345");
    QStringList numbers;
    const auto errors = TListLoader::readLists(listToXml(org, true), QStringLiteral("перечень.xml"), [&](TTheList &l) {
        for (const TEmployee &x : l.subdiv[0].empl)
            numbers << x.num;
    });
    QVERIFY(errors.isEmpty());
    QCOMPARE(numbers.mid(0, 2), (QStringList{canonical, QStringLiteral("12345")}));
}

SOMRAT_TEST_GUILESS_MAIN(TestListRoundTrip)
#include "tst_listroundtrip.moc"
