#include "formats/fundfiles/newpddata.h"

#include "app/error.h"
#include "formats/fundfiles/nsxml.h"
#include "model/codelists.h"
#include "model/snils.h"
#include "xml/xmldoc.h"

#include <cmath>

namespace {

using NsXml::Name;
using NsXml::Path;

// Prefixes of the four namespace roles by subvariant: the fund changed the prefixes (not the
// meaning) between revisions of the format, and the file says which revision it is by the
// prefixes its root declares.
enum Role { UT, IS, VS, AF };
const char *const kPrefixes[4][4] = {
    // УТ      ИС      ВС      АФ
    {"УТ", "ИС", "ВС", "АФ"},
    {"УТ2", "ИС2", "ВС2", "АФ4"},
    {"УТ2", "ИС4", "ВС2", "АФ4"},
    {"УТ2", "ИС5", "ВС2", "АФ5"},
};

const char *const kKindFragments[3] = {"СЗВ-СТАЖ", "СЗВ-КОРР", "СЗВ-ИСХ"};

// Long-service codes that stay separate rows when two privileges of a period carry two of them.
bool isNeverMerged(const QString &code)
{
    static const QStringList codes{QStringLiteral("27-ГД"), QStringLiteral("27-СМ"), QStringLiteral("27-ГДХР"),
                                   QStringLiteral("27-СМХР")};
    return codes.contains(code);
}

const QString kActualTime = QStringLiteral("ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ");

// The names the reader looks for, bound to the URIs of this file: per role the URI of the
// subvariant's prefix and every URI of the role's family that the root declares.
struct Names {
    Name ns1(const char *local) const { return NsXml::name(defaultUri, local); }
    Name u(const char *local) const { return NsXml::name(uris[UT], local); }
    Name i(const char *local) const { return NsXml::name(uris[IS], local); }
    Name v(const char *local) const { return NsXml::name(uris[VS], local); }

    QString defaultUri;
    QStringList uris[4];
    NsXml::UriSet known; // every namespace the elements of a period may use
};

// Rates add up as numbers; one that does not convert counts as a whole rate.
double rateValue(const QString &rate)
{
    try {
        return NsXml::toNumber(rate);
    } catch (const SomratError &) {
        return 1;
    }
}

QString shortNumber(double v)
{
    return QString::number(v, 'g', 15);
}

class Reader {
public:
    Reader(const Names &n, int kind) : n(n), kind(kind), p(n) {}

    std::vector<TNewPdData> readPersons(const xmlNode *root)
    {
        std::vector<TNewPdData> result;
        const char *personTag = kind == 0 ? "ЗЛ" : kind == 1 ? "СЗВ-КОРР" : "СЗВ-ИСХ";
        // The root itself can never be a person: the walk covers what lies below it.
        const Path zl = kind == 1 ? Path{n.ns1("ЗЛ")} : Path{};
        auto withZl = [&](std::initializer_list<Name> tail) {
            Path p = zl;
            p.insert(p.end(), tail);
            return p;
        };
        const Path snils = withZl({n.ns1("СНИЛС")});
        const Path surname = withZl({n.ns1("ФИО"), n.u("Фамилия")});
        const Path name = withZl({n.ns1("ФИО"), n.u("Имя")});
        const Path patronymic = withZl({n.ns1("ФИО"), n.u("Отчество")});
        const Path start{n.i("Период"), n.u("С")};
        const Path end{n.i("Период"), n.u("По")};
        const Name periodTag = n.ns1("СтажевыйПериод");
        const Name privilegeTag = n.i("ЛьготныйСтаж");

        const QStringList personFields{QStringLiteral("ЗЛ"), QStringLiteral("СНИЛС"), QStringLiteral("ФИО")};
        for (const xmlNode *person : NsXml::descendants(root, n.ns1(personTag))) {
            // What the person's rows are made of must be in namespaces the reader knows.
            for (const xmlNode *c : Xml::childElements(person))
                if (personFields.contains(Xml::localName(c)))
                    NsXml::requireKnownNamespaces(c, n.known);
            TNewPdData base;
            base.InsNum = CanonicalSnils(NsXml::text(person, snils));
            base.Surname = NsXml::text(person, surname);
            base.Name = NsXml::text(person, name);
            base.Patronymic = NsXml::text(person, patronymic);
            for (const xmlNode *period : NsXml::children(person, periodTag)) {
                NsXml::requireKnownNamespaces(period, n.known);
                TNewPdData m = base;
                m.PeriodStart = date(NsXml::text(period, start));
                m.PeriodEnd = date(NsXml::text(period, end));
                bool firstPrivilege = true;
                for (const xmlNode *privilege : NsXml::children(period, privilegeTag)) {
                    if (firstPrivilege) {
                        fill(m, privilege, true);
                        firstPrivilege = false;
                        continue;
                    }
                    TNewPdData c;
                    c.InsNum = m.InsNum;
                    c.Surname = m.Surname;
                    c.Name = m.Name;
                    c.Patronymic = m.Patronymic;
                    c.PeriodStart = m.PeriodStart;
                    c.PeriodEnd = m.PeriodEnd;
                    const auto [o, v] = fill(c, privilege, false);
                    merge(m, c, o, v, result);
                }
                result.push_back(std::move(m));
            }
        }
        return result;
    }

private:
    static QDate date(const QString &text) { return NsXml::isoDateValue(text); }

    // Fills r from one privilege node; returns its two codes.
    std::pair<QString, QString> fill(TNewPdData &r, const xmlNode *privilege, bool first)
    {
        const QString o = NsXml::text(privilege, p.outCode);
        if (first)
            r.FirstBase = o;
        r.ProfessionCode = NsXml::text(privilege, p.listPosition);
        r.StagCalcBase = NsXml::text(privilege, p.serviceBase);
        if (NsXml::text(privilege, p.terrBase) == QStringLiteral("СЕЛО"))
            r.FTerrCond = QStringLiteral("СЕЛО");
        const QString months = NsXml::text(privilege, p.months);
        if (!months.isEmpty())
            r.MonthsAndHours = NsXml::toInt(months);
        const QString days = NsXml::text(privilege, p.days);
        if (!days.isEmpty())
            r.DaysAndMinutes = NsXml::toInt(days);
        if (r.StagCalcBase.isEmpty() && (r.MonthsAndHours != 0 || r.DaysAndMinutes != 0))
            r.StagCalcBase = kActualTime;

        const QString v = NsXml::text(privilege, p.longBase);
        if (!v.isEmpty()) {
            if (first)
                r.SecondBase = v;
            r.Rate = NsXml::text(privilege, p.rate);
            const QString h = NsXml::text(privilege, p.hours);
            const QString mins = NsXml::text(privilege, p.minutes);
            // A teacher's hours are a number of hours with the minutes as a fraction; any other
            // long-service code that counts hours keeps them in the months and days fields.
            if (isTeacherBasis(v)) {
                double hours = 0;
                if (!h.isEmpty())
                    hours += NsXml::toNumber(h);
                if (!mins.isEmpty())
                    hours += NsXml::toNumber(mins) / 60;
                r.Hours = hours;
            }
            if (r.Hours == 0) {
                if (!h.isEmpty())
                    r.MonthsAndHours = NsXml::toInt(h);
                if (!mins.isEmpty())
                    r.DaysAndMinutes = NsXml::toInt(mins);
            }
        }
        r.Comment = NsXml::text(privilege, p.comment);
        return {o, v};
    }

    // Merges a further privilege c of a period into its main record m, or appends c as a record
    // of its own (before m, which is appended when the period ends).
    static void merge(TNewPdData &m, TNewPdData &c, QString o, const QString &v, std::vector<TNewPdData> &result)
    {
        if (!m.FirstBase.isEmpty() || !m.SecondBase.isEmpty()) {
            if (!o.isEmpty()) {
                if (!m.ProfessionCode.isEmpty() && !c.ProfessionCode.isEmpty() &&
                    m.ProfessionCode != c.ProfessionCode) {
                    c.FirstBase = o;
                    c.SecondBase = v;
                    result.push_back(std::move(c));
                    return;
                }
                if (o == m.FirstBase)
                    o.clear();
            }
            if (!v.isEmpty()) {
                if (v != m.SecondBase && isNeverMerged(v) && isNeverMerged(m.SecondBase)) {
                    c.FirstBase = o;
                    c.SecondBase = v;
                    result.push_back(std::move(c));
                    return;
                }
                if (v == m.SecondBase)
                    m.Rate = shortNumber(rateValue(m.Rate) + rateValue(c.Rate));
                else
                    m.Rate = c.Rate;
            }
        }
        if (m.SecondBase.isEmpty())
            m.SecondBase = v;
        if (m.FirstBase.isEmpty())
            m.FirstBase = o;
        if (m.ProfessionCode.isEmpty())
            m.ProfessionCode = c.ProfessionCode;
        if (m.Rate.isEmpty() || m.Rate == QLatin1String("0"))
            m.Rate = c.Rate;
        m.Hours += c.Hours;
        m.MonthsAndHours += c.MonthsAndHours;
        m.DaysAndMinutes += c.DaysAndMinutes;
    }

    // The paths below a privilege, bound once per file rather than once per privilege.
    struct PrivilegePaths {
        explicit PrivilegePaths(const Names &n)
            : outCode{n.i("ОУТ"), n.i("Код")}, listPosition{n.i("ОУТ"), n.i("ПозицияСписка")},
              serviceBase{n.i("ИС"), n.i("Основание")}, terrBase{n.i("ТУ"), n.i("Основание")},
              months{n.i("ИС"), n.v("ВыработкаКалендарная"), n.v("ВсеМесяцы")},
              days{n.i("ИС"), n.v("ВыработкаКалендарная"), n.v("ВсеДни")}, longBase{n.i("ВЛ"), n.i("Основание")},
              rate{n.i("ВЛ"), n.i("ДоляСтавки")}, hours{n.i("ВЛ"), n.v("ВыработкаВчасах"), n.v("Часы")},
              minutes{n.i("ВЛ"), n.v("ВыработкаВчасах"), n.v("Минуты")}, comment{n.i("ДопСведенияИС")}
        {
        }
        Path outCode, listPosition, serviceBase, terrBase, months, days, longBase, rate, hours, minutes, comment;
    };

    const Names &n;
    int kind;
    const PrivilegePaths p;
};

NsXml::Family familyOfRole(int role)
{
    switch (role) {
    case UT: return NsXml::Family::Ut;
    case IS: return NsXml::Family::Is;
    case VS: return NsXml::Family::Vs;
    default: return NsXml::Family::Af;
    }
}

// The document type of ОДВ-1. It is looked for in the document's namespace; a file that writes
// ОДВ-1 in a namespace of its own is read there.
QString documentType(const xmlNode *root, const Names &n)
{
    if (NsXml::first(root, {n.ns1("ОДВ-1")}))
        return NsXml::text(root, {n.ns1("ОДВ-1"), n.ns1("Тип")});
    const xmlNode *odv = Xml::firstChildElement(root, QStringLiteral("ОДВ-1"));
    return odv ? Xml::NodeText(Xml::firstChildElement(odv, QStringLiteral("Тип"))) : QString();
}

// Reads the document as one kind; refusals go to error.
std::optional<std::vector<TNewPdData>> readKind(const xmlNode *root, int kind, QString &error)
{
    if (!root || !isExchangeRoot(Xml::nodeName(root))) {
        error = QStringLiteral("Файл не содержит сведений, на основании которых можно сформировать поименный список");
        return std::nullopt;
    }

    Names n;
    const auto decls = NsXml::declarations(root);
    auto declared = [&](const QString &prefix) -> std::optional<QString> {
        for (const auto &d : decls)
            if (d.first == prefix)
                return d.second;
        return std::nullopt;
    };
    // A file without a default namespace has its elements in no namespace.
    n.defaultUri = declared(QString()).value_or(QString());

    int subvariant = -1;
    if (declared(QStringLiteral("ИС5")))
        subvariant = 3;
    else if (declared(QStringLiteral("ИС4")))
        subvariant = 2;
    else if (declared(QStringLiteral("АФ4")))
        subvariant = 1;
    else if (declared(QStringLiteral("АФ")))
        subvariant = 0;
    for (int role = UT; role <= AF; ++role) {
        if (subvariant >= 0)
            if (const auto uri = declared(QString::fromUtf8(kPrefixes[subvariant][role])))
                n.uris[role] << *uri;
        // Later revisions bring new prefixes for new dates of the same namespaces.
        for (const auto &d : decls)
            if (!d.first.isEmpty() && NsXml::familyOf(d.second) == familyOfRole(role))
                n.uris[role] << d.second;
        n.uris[role].removeDuplicates();
    }
    if (subvariant < 0 && n.uris[IS].isEmpty()) {
        error = QStringLiteral("Не удалось распознать подвид формата ИС, действующего с 2017 года");
        return std::nullopt;
    }
    QStringList known{n.defaultUri};
    for (const QStringList &uris : n.uris)
        known << uris;
    for (const auto &d : decls)
        if (NsXml::familyOf(d.second) != NsXml::Family::Unknown)
            known << d.second;
    n.known = NsXml::uriSet(known);

    const QString typeText = documentType(root, n);
    bool typeOk = false;
    const int type = typeText.trimmed().toInt(&typeOk);
    const bool accepted = typeOk && (kind == 2 || (kind == 0 && type >= 0 && type <= 2) || (kind == 1 && type == 0));
    if (!accepted) {
        error = QStringLiteral("Тип формы документа не поддерживается");
        return std::nullopt;
    }
    return Reader(n, kind).readPersons(root);
}

} // namespace

bool isTeacherBasis(const QString &code)
{
    return checks::codeLists().TeacherBases.contains(code);
}

bool isExchangeRoot(const QString &qualifiedName)
{
    return qualifiedName == QStringLiteral("ЭДТВН") || qualifiedName == QStringLiteral("ЭДПФР") ||
           qualifiedName == QStringLiteral("ЭДСФР");
}

std::optional<std::vector<TNewPdData>> TNewPdData::LoadFromNewPD(const QString &fileName, QString &error)
{
    error.clear();
    Xml::Document doc;
    const bool loaded = doc.load(fileName);
    const xmlNode *root = loaded ? doc.root() : nullptr;

    // The namespace of the document names its kind; the file name may be anything.
    QList<int> kinds;
    if (root && isExchangeRoot(Xml::nodeName(root))) {
        QString defaultUri;
        for (const auto &[prefix, uri] : NsXml::declarations(root))
            if (prefix.isEmpty())
                defaultUri = uri;
        const QString document = NsXml::documentOf(defaultUri);
        for (int kind = 0; kind < 3; ++kind)
            if (document == QString::fromUtf8(kKindFragments[kind]))
                kinds << kind;
    }
    if (kinds.isEmpty())
        for (int kind = 0; kind < 3; ++kind)
            if (fileName.contains(QString::fromUtf8(kKindFragments[kind])))
                kinds << kind;
    if (kinds.isEmpty()) {
        error = QStringLiteral("Не удалось определить тип документа");
        return std::nullopt;
    }
    if (!loaded)
        throw SomratError(Xml::messagesText(doc.errors()));
    std::optional<std::vector<TNewPdData>> result;
    for (int kind : kinds)
        result = readKind(root, kind, error);
    return result;
}

void ShowNewPdData(const std::optional<std::vector<TNewPdData>> &list, QList<FoundRow> &rows)
{
    if (!list)
        return;
    for (const TNewPdData &d : *list) {
        if (d.FirstBase.isEmpty() && d.SecondBase.isEmpty())
            continue;
        FoundRow r = emptyFoundRow();
        r[FoundCol::InsNum] = d.InsNum;
        r[FoundCol::Surname] = d.Surname;
        r[FoundCol::Name] = d.Name;
        r[FoundCol::Patronymic] = d.Patronymic;
        r[FoundCol::Code] = d.FirstBase;
        // A date the file does not give stays empty.
        r[FoundCol::Start] = d.PeriodStart.isValid() ? d.PeriodStart.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        r[FoundCol::Finish] = d.PeriodEnd.isValid() ? d.PeriodEnd.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        r[FoundCol::ListCode] = d.ProfessionCode;
        r[FoundCol::AddCode] = d.SecondBase;
        r[FoundCol::Rate] = d.Rate;
        r[FoundCol::MonthsOrHours] = QString::number(d.MonthsAndHours);
        r[FoundCol::DaysOrMinutes] = QString::number(d.DaysAndMinutes);
        r[FoundCol::Comment] = d.Comment;
        r[FoundCol::TerrCond] = d.FTerrCond;
        if (d.Hours != 0)
            r[FoundCol::TeacherHours] = shortNumber(std::round(d.Hours * 100) / 100);
        r[FoundCol::ServiceBase] = d.StagCalcBase;
        rows.append(r);
    }
}
