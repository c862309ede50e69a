/*
 * Loads the pension rules from a JSON file into a Rules object and answers lookups on it.
 * RulesReader::read parses the whole file, then reads the appendix tables, the IPK scale, the
 * old-code map and each entry of "codes" through small helpers. Each helper either returns a value
 * or throws SomratError with a dotted place such as "codes.27-2.male.special", so the first fault
 * stops the load. Once the rules are in, read derives the reverse summing index and checks every
 * old code against them. Rules::standard keeps one loaded copy, and the lookups below only read
 * the maps filled here.
 */
#include "pension/pensionrules.h"

#include "app/datetext.h"
#include "app/error.h"
#include "app/programfolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

namespace Pension {

// Reads the rules file, naming the file and the place of the first fault it meets.
class RulesReader {
public:
    explicit RulesReader(const QString &path) : fPath(path) {}

    // The order matters: both fSummedBy and the old-code check need fRules complete, so they run
    // after the loop over codes.
    Rules read()
    {
        Rules rules;
        rules.fPath = fPath;
        const QJsonObject root = parse(readBytes());
        rules.fAgeShift = intTable(root, QStringLiteral("appendix6"));
        rules.fDeferral = intTable(root, QStringLiteral("appendix7"));
        rules.fIpk = ipkTable(root);
        rules.fOldCodes = oldCodes(root);
        const QJsonObject codes = object(root, QStringLiteral("codes"), QStringLiteral("codes"));
        for (auto it = codes.begin(); it != codes.end(); ++it)
            rules.fRules.insert(it.key(), rule(it.key(), it.value()));
        // Builds the reverse index: a rule "27-2" listing "27-1" in summable or summableFull adds
        // "27-2" to fSummedBy["27-1"]. fRules iterates in key order, so each list comes out sorted
        // by the summing code, and a code listed in both lists of one rule is added twice.
        for (const Rule &r : std::as_const(rules.fRules))
            for (const QString &c : r.summable + r.summableFull)
                rules.fSummedBy[c] << r.code;
        // An old code must lead straight to a described code, since mapping takes one step; a
        // target that is itself only an old code fails here.
        for (auto it = rules.fOldCodes.cbegin(); it != rules.fOldCodes.cend(); ++it)
            if (!rules.fRules.contains(it.value()))
                fail(QStringLiteral("oldCodes.") + it.key(),
                     QStringLiteral("код %1 не описан в разделе codes").arg(it.value()));
        return rules;
    }

private:
    // Every fault goes through here, so each message names the file, then the place, then what was
    // expected.
    [[noreturn]] void fail(const QString &place, const QString &what) const
    {
        throw SomratError(QStringLiteral("Файл правил пенсии «%1», %2: %3").arg(fPath, place, what));
    }

    QByteArray readBytes() const
    {
        QFile file(fPath);
        if (!file.open(QIODevice::ReadOnly))
            throw SomratError(QStringLiteral("Файл правил пенсии «%1» не прочитан: %2").arg(fPath, file.errorString()));
        return file.readAll();
    }

    QJsonObject parse(const QByteArray &bytes) const
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError) {
            // Locates the fault for the user. error.offset counts bytes, so the line is one more
            // than the newlines before it. The column counts decoded characters after the last
            // newline, so a Cyrillic letter counts once though it takes two bytes. With no newline
            // before the fault, lastIndexOf gives -1 and the whole prefix becomes the column text.
            const QByteArray before = bytes.left(error.offset);
            const int line = int(before.count('\n')) + 1;
            const int column = int(QString::fromUtf8(before.mid(before.lastIndexOf('\n') + 1)).size()) + 1;
            fail(QStringLiteral("строка %1, позиция %2").arg(line).arg(column),
                 QStringLiteral("текст не является правильным JSON"));
        }
        // Valid JSON whose top is an array or a scalar is refused too.
        if (!doc.isObject())
            fail(QStringLiteral("начало файла"), QStringLiteral("ожидается объект JSON"));
        return doc.object();
    }

    // A missing key reads as undefined and fails like a wrong type, so every section fetched
    // through here is required.
    QJsonObject object(const QJsonObject &parent, const QString &key, const QString &place) const
    {
        const QJsonValue value = parent.value(key);
        if (!value.isObject())
            fail(place, QStringLiteral("ожидается объект"));
        return value.toObject();
    }

    QMap<int, int> intTable(const QJsonObject &root, const QString &key) const
    {
        QMap<int, int> table;
        const QJsonObject o = object(root, key, key);
        // Keys must be whole years written as text and values JSON numbers; {"2024": 12} maps 2024
        // to 12 months.
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool ok = false;
            const int year = it.key().toInt(&ok);
            if (!ok || !it.value().isDouble())
                fail(key + QLatin1Char('.') + it.key(), QStringLiteral("ожидается год и число месяцев"));
            table.insert(year, it.value().toInt());
        }
        return table;
    }

    QMap<int, double> ipkTable(const QJsonObject &root) const
    {
        QMap<int, double> table;
        const QJsonObject o = object(root, QStringLiteral("ipk"), QStringLiteral("ipk"));
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool ok = false;
            const int year = it.key().toInt(&ok);
            if (!ok || !it.value().isDouble())
                fail(QStringLiteral("ipk.") + it.key(), QStringLiteral("ожидается год и значение коэффициента"));
            table.insert(year, it.value().toDouble());
        }
        return table;
    }

    QMap<QString, QString> oldCodes(const QJsonObject &root) const
    {
        QMap<QString, QString> map;
        const QJsonObject o = object(root, QStringLiteral("oldCodes"), QStringLiteral("oldCodes"));
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!it.value().isString())
                fail(QStringLiteral("oldCodes.") + it.key(), QStringLiteral("ожидается текущий код"));
            map.insert(it.key(), it.value().toString());
        }
        return map;
    }

    Ymd term(const QJsonValue &value, const QString &place) const
    {
        // Accepts "Y-M-D" with one or two digits in each part, months at most 11 and days at most
        // 29, so a term is already in the 30-day, 12-month count. "12-6-0" passes; "10-12-0" and
        // "5-0-30" fail. A missing or non-string value gives an empty text that cannot match.
        static const QRegularExpression form(QStringLiteral("^(\\d{1,2})-(\\d{1,2})-(\\d{1,2})$"));
        const auto m = form.match(value.toString());
        if (!value.isString() || !m.hasMatch() || m.captured(2).toInt() > 11 || m.captured(3).toInt() > 29)
            fail(place, QStringLiteral("ожидается срок вида «лет-месяцев-дней»"));
        return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
    }

    std::optional<Ymd> optionalTerm(const QJsonObject &o, const QString &key, const QString &place) const
    {
        // Absent means no requirement; a value that is present but malformed still fails.
        if (!o.contains(key))
            return std::nullopt;
        return term(o.value(key), place + QLatin1Char('.') + key);
    }

    int years(const QJsonObject &o, const QString &key, const QString &place) const
    {
        const QJsonValue v = o.value(key);
        // Requires a whole number from 0 to 100: 55.5, -1, a string or a missing key all fail. The
        // same check serves reduceMonths in partial.
        if (!v.isDouble() || v.toDouble() != double(v.toInt()) || v.toInt() < 0 || v.toInt() > 100)
            fail(place + QLatin1Char('.') + key, QStringLiteral("ожидается возраст в полных годах"));
        return v.toInt();
    }

    SexTerms::Partial partial(const QJsonObject &o, const QString &place) const
    {
        SexTerms::Partial p;
        p.minimum = term(o.value(QStringLiteral("minimum")), place + QStringLiteral(".minimum"));
        p.baseAge = years(o, QStringLiteral("baseAge"), place);
        p.step = term(o.value(QStringLiteral("step")), place + QStringLiteral(".step"));
        p.reduceMonths = years(o, QStringLiteral("reduceMonths"), place);
        // A zero step would leave no full steps to count, so the reduction could not be derived
        // from the service.
        if (p.step.toDays() == 0)
            fail(place + QStringLiteral(".step"), QStringLiteral("шаг не может быть нулевым"));
        return p;
    }

    SexTerms sexTerms(const QJsonObject &parent, const QString &key, const QString &place) const
    {
        SexTerms t;
        // With no key, applies stays false and the rule offers nothing to that sex.
        if (!parent.contains(key))
            return t;
        const QString at = place + QLatin1Char('.') + key;
        const QJsonObject o = object(parent, key, at);
        t.applies = true;
        // Without "age", age stays empty, which the struct reads as a right at any age; "special"
        // is always required.
        if (o.contains(QStringLiteral("age")))
            t.age = years(o, QStringLiteral("age"), at);
        t.special = term(o.value(QStringLiteral("special")), at + QStringLiteral(".special"));
        t.specialMks = optionalTerm(o, QStringLiteral("specialMks"), at);
        t.insurance = optionalTerm(o, QStringLiteral("insurance"), at);
        if (o.contains(QStringLiteral("partial")))
            t.partial = partial(object(o, QStringLiteral("partial"), at + QStringLiteral(".partial")),
                                at + QStringLiteral(".partial"));
        return t;
    }

    QString text(const QJsonObject &o, const QString &key, const QString &place, bool required) const
    {
        const QJsonValue v = o.value(key);
        // Required texts must be non-blank strings. Optional ones may be absent, but a value that
        // is present, even null or "  ", must still be a non-blank string.
        if ((required || !v.isUndefined()) && (!v.isString() || v.toString().trimmed().isEmpty()))
            fail(place + QLatin1Char('.') + key, QStringLiteral("ожидается непустой текст"));
        return v.toString();
    }

    bool flag(const QJsonObject &o, const QString &key, const QString &place, bool byDefault) const
    {
        const QJsonValue v = o.value(key);
        // Every call here passes false, so a rule or children entry without "verified" is read as
        // unverified, whatever the struct's own default.
        if (v.isUndefined())
            return byDefault;
        if (!v.isBool())
            fail(place + QLatin1Char('.') + key, QStringLiteral("ожидается true или false"));
        return v.toBool();
    }

    QStringList codeList(const QJsonObject &o, const QString &key, const QString &place) const
    {
        QStringList list;
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return list;
        if (!v.isArray())
            fail(place + QLatin1Char('.') + key, QStringLiteral("ожидается список кодов"));
        // Codes are taken as written: they are not trimmed and not checked against the codes
        // section.
        for (const QJsonValue &code : v.toArray()) {
            if (!code.isString())
                fail(place + QLatin1Char('.') + key, QStringLiteral("ожидается список кодов"));
            list << code.toString();
        }
        return list;
    }

    QHash<QString, double> multipliers(const QJsonObject &o, const QString &place) const
    {
        QHash<QString, double> map;
        if (!o.contains(QStringLiteral("multipliers")))
            return map;
        const QString at = place + QStringLiteral(".multipliers");
        const QJsonObject m = object(o, QStringLiteral("multipliers"), at);
        for (auto it = m.begin(); it != m.end(); ++it) {
            // Each multiplier must be a number from 1 to 3 inclusive; the keys are not checked.
            if (!it.value().isDouble() || it.value().toDouble() < 1 || it.value().toDouble() > 3)
                fail(at + QLatin1Char('.') + it.key(), QStringLiteral("ожидается множитель от 1 до 3"));
            map.insert(it.key(), it.value().toDouble());
        }
        return map;
    }

    std::optional<MixedWork> mixed(const QJsonObject &o, const QString &place) const
    {
        if (!o.contains(QStringLiteral("mixed")))
            return std::nullopt;
        const QString at = place + QStringLiteral(".mixed");
        const QJsonObject m = object(o, QStringLiteral("mixed"), at);
        MixedWork work;
        // "with" may be absent, which gives an empty list; "special" is required.
        work.with = codeList(m, QStringLiteral("with"), at);
        work.special = term(m.value(QStringLiteral("special")), at + QStringLiteral(".special"));
        work.multipliers = multipliers(m, at);
        return work;
    }

    std::optional<Rule::Children> children(const QJsonObject &o, const QString &place) const
    {
        if (!o.contains(QStringLiteral("children")))
            return std::nullopt;
        const QString at = place + QStringLiteral(".children");
        const QJsonObject c = object(o, QStringLiteral("children"), at);
        Rule::Children rule;
        rule.point = text(c, QStringLiteral("point"), at, true);
        rule.source = text(c, QStringLiteral("source"), at, true);
        rule.verified = flag(c, QStringLiteral("verified"), at, false);
        rule.female = sexTerms(c, QStringLiteral("female"), at);
        return rule;
    }

    QDate date(const QJsonObject &o, const QString &key, const QString &place) const
    {
        // An absent key gives an invalid QDate, meaning no such day; a present value must be text
        // that DateText::parse accepts.
        if (!o.contains(key))
            return {};
        const auto d = DateText::parse(o.value(key).toString());
        if (!d)
            fail(place + QLatin1Char('.') + key, QStringLiteral("ожидается дата ДД.ММ.ГГГГ"));
        return *d;
    }

    Rule rule(const QString &code, const QJsonValue &value) const
    {
        const QString at = QStringLiteral("codes.") + code;
        if (!value.isObject())
            fail(at, QStringLiteral("ожидается объект"));
        const QJsonObject o = value.toObject();
        Rule r;
        r.code = code;
        r.point = text(o, QStringLiteral("point"), at, true);
        r.source = text(o, QStringLiteral("source"), at, true);
        r.verified = flag(o, QStringLiteral("verified"), at, false);
        r.note = text(o, QStringLiteral("note"), at, false);
        r.male = sexTerms(o, QStringLiteral("male"), at);
        r.female = sexTerms(o, QStringLiteral("female"), at);
        // A code must give terms for at least one sex.
        if (!r.male.applies && !r.female.applies)
            fail(at, QStringLiteral("не заданы условия ни для мужчин (male), ни для женщин (female)"));
        r.summable = codeList(o, QStringLiteral("summable"), at);
        r.summableFull = codeList(o, QStringLiteral("summableFull"), at);
        r.multipliers = multipliers(o, at);
        r.mixed = mixed(o, at);
        r.ageShift = flag(o, QStringLiteral("ageShift"), at, false);
        r.deferral = flag(o, QStringLiteral("deferral"), at, false);
        r.northern = flag(o, QStringLiteral("northern"), at, false);
        r.countsAsNorthern = flag(o, QStringLiteral("countsAsNorthern"), at, false);
        r.fullRateFrom = date(o, QStringLiteral("fullRateFrom"), at);
        r.children = children(o, at);
        return r;
    }

    QString fPath;
};

Rules Rules::load(const QString &path)
{
    return RulesReader(path).read();
}

const Rules &Rules::standard()
{
    // A function-local static is loaded on the first call only. If the load throws, the error
    // reaches the caller and the next call tries again.
    static const Rules rules = load(dataFile(kPensionRulesFile));
    return rules;
}

QString Rules::currentCode(const QString &code) const
{
    const QString c = code.trimmed();
    // The mapping takes one step only; an unknown code comes back trimmed, so " 27-2 " gives
    // "27-2".
    return fOldCodes.value(c, c);
}

const Rule *Rules::find(const QString &code) const
{
    const auto it = fRules.constFind(currentCode(code));
    // The pointer points into fRules and stays valid as long as this Rules object lives.
    return it == fRules.cend() ? nullptr : &*it;
}

QString Rules::unknownCodeReason(const QString &code)
{
    return QStringLiteral("Правило для кода %1 не задано").arg(code);
}

double Rules::ipkRequired(int year) const
{
    // upperBound gives the first year after the one asked, so stepping back finds the latest entry
    // not after it. With entries for 2020 and 2025, years 2020 to 2024 take the 2020 value, 2025
    // and later take the 2025 value, and 2019 gives 0.
    auto it = fIpk.upperBound(year);
    if (it == fIpk.cbegin())
        return 0;
    return (--it).value();
}

int Rules::tableValue(const QMap<int, int> &table, int year)
{
    // Same lookup as ipkRequired: the last entry at or before the year carries forward, and a year
    // before the first entry gives 0.
    auto it = table.upperBound(year);
    if (it == table.cbegin())
        return 0;
    return (--it).value();
}

} // namespace Pension
