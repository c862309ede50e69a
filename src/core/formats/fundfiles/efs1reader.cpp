#include "formats/fundfiles/efs1reader.h"

#include "app/boundedfile.h"
#include "app/error.h"
#include "formats/fundfiles/newpddata.h"
#include "formats/fundfiles/nsxml.h"
#include "model/snils.h"
#include "xml/xmldoc.h"

#include <cmath>
#include <exception>
#include <memory>
#include <optional>

namespace {

// The dates of this format are rewritten by position, "yyyy-mm-dd" to "dd.mm.yyyy".
QString dateByPosition(const QString &text)
{
    if (text.isEmpty())
        return QString();
    return text.mid(8, 2) + QLatin1Char('.') + text.mid(5, 2) + QLatin1Char('.') + text.left(4);
}

// Working-conditions class: 3.x is harmful ("В3.x"), 4 dangerous ("О4"); other classes give no
// class at all.
QString utClass(const QString &code)
{
    if (code.startsWith(QLatin1Char('3')))
        return QStringLiteral("В") + code;
    if (code.startsWith(QLatin1Char('4')))
        return QStringLiteral("О") + code;
    return QString();
}

} // namespace

namespace {

// The names of the form, bound to the URIs the root declares.
class Efs1Names {
public:
    explicit Efs1Names(const xmlNode *root)
    {
        // The addresses of the 2022 form, then what the root declares: the prefix ЕФС and the
        // default namespace replace theirs, and every declared URI of the УТ, ВС and ЕФС families
        // counts for its family, so that the 2024 (УТ7, ВС7) and 2026 (УТ8, ВС8, ЕФС8) revisions,
        // and whatever prefixes come next, read alike.
        QStringList e1{kFundNamespaceBase + QStringLiteral("/ЕФС-1/2022-09-22")};
        QStringList efs{kFundNamespaceBase + QStringLiteral("/ВС/ЕФС/2022-09-22")};
        QStringList ut2{kFundNamespaceBase + QStringLiteral("/УТ/2017-08-21")};
        QStringList vs2{kFundNamespaceBase + QStringLiteral("/ВС/типы/2017-10-23")};
        QStringList known;
        const auto declared = NsXml::declarations(root);
        for (const auto &[prefix, uri] : declared) {
            if (prefix == QStringLiteral("ЕФС"))
                efs[0] = uri;
            else if (prefix.isEmpty())
                e1[0] = uri;
        }
        for (const auto &[prefix, uri] : declared) {
            switch (NsXml::familyOf(uri)) {
            case NsXml::Family::Ut: ut2 << uri; break;
            case NsXml::Family::Vs: vs2 << uri; break;
            case NsXml::Family::Efs: efs << uri; break;
            case NsXml::Family::Is:
            case NsXml::Family::Af: known << uri; break;
            case NsXml::Family::Unknown: break;
            }
        }
        for (QStringList *l : {&e1, &efs, &ut2, &vs2}) {
            l->removeDuplicates();
            known << *l;
        }
        knownUris = NsXml::uriSet(known);
        auto ns1 = [&](const char *local) { return NsXml::name(e1, local); };
        auto ut = [&](const char *local) { return NsXml::name(ut2, local); };
        auto ef = [&](const char *local) { return NsXml::name(efs, local); };
        auto vs = [&](const char *local) { return NsXml::name(vs2, local); };
        person = ns1("ЗЛ");
        snils = {ut("СНИЛС")};
        surname = {ut("ФИО"), ut("Фамилия")};
        name = {ut("ФИО"), ut("Имя")};
        patronymic = {ut("ФИО"), ut("Отчество")};
        birth = {ut("ДатаРождения")};
        periods = {ns1("СЗВ-СТАЖ"), ns1("СтажевыйПериод")};
        start = {ns1("Период"), ut("С")};
        end = {ns1("Период"), ut("По")};
        code = {ef("ОУТ"), ef("Код")};
        position = {ef("ОУТ"), ef("ПозицияСписка")};
        comment = {ef("ДопСведенияИС")};
        terr = {ef("ТУ"), ef("Основание")};
        soutClass = {ef("СОУТ"), ef("Код")};
        months = {ef("ИС"), vs("ВыработкаКалендарная"), vs("ВсеМесяцы")};
        days = {ef("ИС"), vs("ВыработкаКалендарная"), vs("ВсеДни")};
        longService = {ef("ВЛ"), ef("Основание")};
        rateP = {ef("ВЛ"), ef("ДоляСтавки")};
        hoursP = {ef("ВЛ"), vs("ВыработкаВчасах"), vs("Часы")};
        minutesP = {ef("ВЛ"), vs("ВыработкаВчасах"), vs("Минуты")};
        privilegeTag = ns1("ЛьготныйСтаж");
    }

    NsXml::UriSet knownUris;
    NsXml::Name person, privilegeTag;
    NsXml::Path snils, surname, name, patronymic, birth, periods, start, end, code, position, comment, terr, soutClass,
        months, days, longService, rateP, hoursP, minutesP;
    const QStringList personFields{QStringLiteral("СНИЛС"), QStringLiteral("ФИО"), QStringLiteral("ДатаРождения")};
};

// The person's fields that every row of the person repeats.
struct Efs1Person {
    QString snils, surname, name, patronymic, birthDate;
};

// The row of one period; nothing for a period without a privilege code or rural conditions.
std::optional<TEmplData> periodRow(const Efs1Names &n, const Efs1Person &person, const xmlNode *period)
{
    NsXml::requireKnownNamespaces(period, n.knownUris);
    const QString periodStart = dateByPosition(NsXml::text(period, n.start));
    const QString periodEnd = dateByPosition(NsXml::text(period, n.end));
    QStringList codes;
    QString pos, comm, territorial, cls, mon, day, rate;
    double hours = 0;
    // Each privilege replaces the values of the one before; the codes of all of them are collected.
    for (const xmlNode *p : NsXml::children(period, n.privilegeTag)) {
        const QString c = NsXml::text(p, n.code);
        if (!c.isEmpty())
            codes << c;
        pos = NsXml::text(p, n.position);
        comm = NsXml::text(p, n.comment);
        territorial = NsXml::text(p, n.terr);
        cls = utClass(NsXml::text(p, n.soutClass));
        mon = NsXml::text(p, n.months);
        day = NsXml::text(p, n.days);
        const QString v = NsXml::text(p, n.longService);
        if (v.isEmpty()) {
            rate.clear();
            hours = 0;
            continue;
        }
        codes << v;
        rate = NsXml::text(p, n.rateP);
        const QString h = NsXml::text(p, n.hoursP);
        const QString m = NsXml::text(p, n.minutesP);
        hours = 0;
        bool teacher = false;
        for (const QString &k : codes)
            teacher = teacher || isTeacherBasis(k);
        if (teacher) {
            if (!h.isEmpty())
                hours += NsXml::toNumber(h);
            if (!m.isEmpty())
                hours += NsXml::toNumber(m) / 60;
            // A teacher's period takes its hours from here; what follows is not read.
            break;
        }
        if (!h.isEmpty())
            mon = h;
        if (!m.isEmpty())
            day = m;
    }
    if (codes.isEmpty() && territorial != QStringLiteral("СЕЛО"))
        return std::nullopt;
    TEmplData r;
    r.InsNum = person.snils;
    r.Surname = person.surname;
    r.Name = person.name;
    r.Patronymic = person.patronymic;
    r.Code = codes.value(0);
    r.Start = periodStart;
    r.Finish = periodEnd;
    r.ListCode = pos;
    r.AddCode = codes.value(1);
    r.Rate = rate;
    r.MonthsOrHours = mon;
    r.DaysOrMinutes = day;
    r.Comment = comm;
    r.TerrCond = territorial;
    if (hours != 0)
        r.TeacherHours = QString::number(std::round(hours * 100) / 100, 'g', 15);
    r.UtClass = cls;
    r.BirthDate = person.birthDate;
    return r;
}

void readPerson(const Efs1Names &n, const xmlNode *person, QList<TEmplData> &rows)
{
    // What the person's row is made of must be in namespaces the reader knows.
    for (const xmlNode *c : Xml::childElements(person))
        if (n.personFields.contains(Xml::localName(c)))
            NsXml::requireKnownNamespaces(c, n.knownUris);
    const Efs1Person p{CanonicalSnils(NsXml::text(person, n.snils)), NsXml::text(person, n.surname),
                       NsXml::text(person, n.name), NsXml::text(person, n.patronymic),
                       dateByPosition(NsXml::text(person, n.birth))};
    // Periods sit under the СЗВ-СТАЖ element of the person; more than one such element is walked in
    // order.
    for (xmlNodePtr szv : NsXml::children(person, n.periods[0]))
        for (const xmlNode *period : NsXml::children(szv, n.periods[1]))
            if (auto row = periodRow(n, p, period))
                rows.append(std::move(*row));
}

// The file read as a stream, one person at a time. The rows wait until the whole file has been
// read: a file that is not well-formed further down gives none.
class Efs1Stream : public Xml::SubtreeHandler {
public:
    void rootStarted(const xmlNode *root) override { fNames = std::make_unique<Efs1Names>(root); }
    bool keep(const xmlNode *element) override { return !fFailure && NsXml::matches(element, fNames->person); }
    void kept(const xmlNode *element) override
    {
        try {
            if (NsXml::matches(element, fNames->person))
                readPerson(*fNames, element, fRows);
            Xml::walkBelow(element, [&](const xmlNode *n) {
                if (NsXml::matches(n, fNames->person))
                    readPerson(*fNames, n, fRows);
                return true;
            });
        } catch (const SomratError &) {
            fFailure = std::current_exception();
        }
        if (fRows.size() > kMaxNameListRows)
            throw SomratError(tooManyRowsMessage());
    }

    // The rows read before the first value that did not convert, and that failure.
    QList<TEmplData> fRows;
    std::exception_ptr fFailure;

private:
    std::unique_ptr<Efs1Names> fNames;
};

} // namespace

void LoadFromEfs1(const QString &fileName, QList<TEmplData> &rows)
{
    Efs1Stream stream;
    const QList<Xml::Message> messages = Xml::readSubtrees(fileName, BoundedFile::kIsFileLimit, stream);
    if (!messages.isEmpty())
        throw SomratError(Xml::messagesText(messages));
    rows += std::move(stream.fRows);
    if (stream.fFailure)
        std::rethrow_exception(stream.fFailure);
}
