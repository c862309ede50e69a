#include "formats/fundfiles/newpddata.h"

#include "app/boundedfile.h"
#include "app/error.h"
#include "formats/fundfiles/nsxml.h"
#include "model/codelists.h"
#include "model/snils.h"
#include "xml/xmldoc.h"

#include <cmath>
#include <exception>
#include <memory>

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
    Reader(const Names &n, int kind) : n(n), p(n), person(n, kind) {}

    // The element of a person in this kind of document.
    const Name &personTag() const { return person.tag; }

    // Appends the records of one person that carry a privilege code.
    void readPerson(const xmlNode *personNode, std::vector<TNewPdData> &result) const
    {
        // What the person's rows are made of must be in namespaces the reader knows.
        for (const xmlNode *c : Xml::childElements(personNode))
            if (person.fields.contains(Xml::localName(c)))
                NsXml::requireKnownNamespaces(c, n.known);
        TNewPdData base;
        base.InsNum = CanonicalSnils(NsXml::text(personNode, person.snils));
        base.Surname = NsXml::text(personNode, person.surname);
        base.Name = NsXml::text(personNode, person.name);
        base.Patronymic = NsXml::text(personNode, person.patronymic);
        for (const xmlNode *period : NsXml::children(personNode, person.periodTag)) {
            NsXml::requireKnownNamespaces(period, n.known);
            // The person and the period's dates: where the row of each privilege of the period starts.
            TNewPdData dated = base;
            dated.PeriodStart = date(NsXml::text(period, person.start));
            dated.PeriodEnd = date(NsXml::text(period, person.end));
            TNewPdData m = dated;
            bool firstPrivilege = true;
            for (const xmlNode *privilege : NsXml::children(period, person.privilegeTag)) {
                if (firstPrivilege) {
                    fill(m, privilege, true);
                    firstPrivilege = false;
                    continue;
                }
                TNewPdData c = dated;
                const auto [o, v] = fill(c, privilege, false);
                merge(m, c, o, v, result);
            }
            // A period without a privilege code makes no row: it is not kept (a file of many
            // such periods would take memory for nothing).
            if (!m.FirstBase.isEmpty() || !m.SecondBase.isEmpty())
                result.push_back(std::move(m));
        }
    }

private:
    static QDate date(const QString &text) { return NsXml::isoDateValue(text); }

    // Fills r from one privilege node; returns its two codes.
    std::pair<QString, QString> fill(TNewPdData &r, const xmlNode *privilege, bool first) const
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

    // The paths of a person's fields and periods, bound once per file.
    struct PersonPaths {
        PersonPaths(const Names &n, int kind)
            : tag(n.ns1(kind == 0   ? "ЗЛ"
                        : kind == 1 ? "СЗВ-КОРР"
                                    : "СЗВ-ИСХ")),
              snils(within(n, kind, {n.ns1("СНИЛС")})), surname(within(n, kind, {n.ns1("ФИО"), n.u("Фамилия")})),
              name(within(n, kind, {n.ns1("ФИО"), n.u("Имя")})),
              patronymic(within(n, kind, {n.ns1("ФИО"), n.u("Отчество")})), start{n.i("Период"), n.u("С")},
              end{n.i("Период"), n.u("По")}, periodTag(n.ns1("СтажевыйПериод")), privilegeTag(n.i("ЛьготныйСтаж"))
        {}
        // A correction keeps the person's own fields in its ЗЛ.
        static Path within(const Names &n, int kind, std::initializer_list<Name> tail)
        {
            Path p = kind == 1 ? Path{n.ns1("ЗЛ")} : Path{};
            p.insert(p.end(), tail);
            return p;
        }
        Name tag;
        Path snils, surname, name, patronymic, start, end;
        Name periodTag, privilegeTag;
        const QStringList fields{QStringLiteral("ЗЛ"), QStringLiteral("СНИЛС"), QStringLiteral("ФИО")};
    };

    const Names n;
    const PrivilegePaths p;
    const PersonPaths person;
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

// The names of the document for one kind, from the declarations of its root; nothing, with the
// refusal in error, for a root of another kind or an unknown subvariant.
std::optional<Names> namesOf(const xmlNode *root, QString &error)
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
    return n;
}

// The kinds a path names, in order.
QList<int> kindsByName(const QString &fileName)
{
    QList<int> kinds;
    for (int kind = 0; kind < 3; ++kind)
        if (fileName.contains(QString::fromUtf8(kKindFragments[kind])))
            kinds << kind;
    return kinds;
}

// The file read as a stream, one person at a time (a file of any size takes the memory of its
// largest person), as each of the kinds it may be. What decides between them, and whether the file
// is read at all (its type in ОДВ-1, which may come after the persons), is known only at the end:
// the records of each kind and the first failure of each wait until then.
class NewPdStream : public Xml::SubtreeHandler {
public:
    explicit NewPdStream(const QString &fileName) : fFileName(fileName) {}

    void rootStarted(const xmlNode *root) override
    {
        fRoot = root;
        if (isExchangeRoot(Xml::nodeName(root))) {
            for (const auto &[prefix, uri] : NsXml::declarations(root))
                if (prefix.isEmpty())
                    fDefaultUri = uri;
            // The namespace of the document names its kind; the file name may be anything.
            const QString document = NsXml::documentOf(fDefaultUri);
            for (int kind = 0; kind < 3; ++kind)
                if (document == QString::fromUtf8(kKindFragments[kind]))
                    fRootKinds << kind;
        }
        for (int kind : fRootKinds.isEmpty() ? kindsByName(fFileName) : fRootKinds) {
            Reading &r = fReadings.emplace_back();
            r.kind = kind;
            if (const auto names = namesOf(root, r.refusal))
                r.reader = std::make_unique<Reader>(*names, kind);
        }
    }

    bool keep(const xmlNode *element) override
    {
        if (isTypeElement(element))
            return true;
        for (const Reading &r : fReadings)
            if (r.reader && !r.failure && NsXml::matches(element, r.reader->personTag()))
                return true;
        return false;
    }

    void kept(const xmlNode *element) override
    {
        if (isTypeElement(element))
            noteType(element);
        for (Reading &r : fReadings) {
            if (!r.reader || r.failure)
                continue;
            try {
                forEachOf(element, r.reader->personTag(),
                          [&](const xmlNode *person) { r.reader->readPerson(person, r.records); });
            } catch (const SomratError &) {
                r.failure = std::current_exception();
            }
            if (qsizetype(r.records.size()) > kMaxNameListRows)
                throw SomratError(tooManyRowsMessage());
        }
    }

    // The list read, as the kinds decide (the last one counts), once the reading has ended with the
    // messages given.
    std::optional<std::vector<TNewPdData>> finish(const QList<Xml::Message> &messages, QString &error)
    {
        // A root that names its kind decides even when the file is refused further down: the
        // refusal then says what is wrong with it.
        const bool loaded = messages.isEmpty();
        const QList<int> kinds = !fRootKinds.isEmpty() ? fRootKinds : kindsByName(fFileName);
        if (kinds.isEmpty()) {
            error = QStringLiteral("Не удалось определить тип документа");
            return std::nullopt;
        }
        if (!loaded)
            throw SomratError(Xml::messagesText(messages));
        std::optional<std::vector<TNewPdData>> result;
        for (Reading &r : fReadings)
            result = r.finish(documentType(), error);
        return result;
    }

private:
    struct Reading {
        int kind = 0;
        std::unique_ptr<Reader> reader; // none when the root refuses this kind
        QString refusal;
        std::vector<TNewPdData> records;
        std::exception_ptr failure; // the first value that did not convert

        std::optional<std::vector<TNewPdData>> finish(const QString &typeText, QString &error)
        {
            if (!reader) {
                error = refusal;
                return std::nullopt;
            }
            bool typeOk = false;
            const int type = typeText.trimmed().toInt(&typeOk);
            const bool accepted =
                typeOk && (kind == 2 || (kind == 0 && type >= 0 && type <= 2) || (kind == 1 && type == 0));
            if (!accepted) {
                error = QStringLiteral("Тип формы документа не поддерживается");
                return std::nullopt;
            }
            if (failure)
                std::rethrow_exception(failure);
            return std::move(records);
        }
    };

    // An ОДВ-1 of the root: the document's type is read from it.
    bool isTypeElement(const xmlNode *element) const
    {
        return element->parent == fRoot && Xml::localName(element) == QStringLiteral("ОДВ-1");
    }

    // The type is looked for in the document's namespace (the first ОДВ-1 there with a Тип); a file
    // that writes ОДВ-1 in a namespace of its own is read there (its first ОДВ-1, whatever it holds).
    void noteType(const xmlNode *odv)
    {
        const Name inDocument = NsXml::name(fDefaultUri, "ОДВ-1");
        if (NsXml::matches(odv, inDocument)) {
            fDocumentOdv = true;
            if (!fDocumentType)
                if (const xmlNode *type = NsXml::first(odv, {NsXml::name(fDefaultUri, "Тип")}))
                    fDocumentType = Xml::NodeText(type);
        }
        if (!fAnyType)
            fAnyType = Xml::NodeText(Xml::firstChildElement(odv, QStringLiteral("Тип")));
    }

    QString documentType() const
    {
        return fDocumentOdv ? fDocumentType.value_or(QString()) : fAnyType.value_or(QString());
    }

    // Hands over the element itself and every element below it with that name, in document order.
    template <class Visit> static void forEachOf(const xmlNode *element, const Name &name, Visit &&visit)
    {
        if (NsXml::matches(element, name))
            visit(element);
        Xml::walkBelow(element, [&](const xmlNode *n) {
            if (NsXml::matches(n, name))
                visit(n);
            return true;
        });
    }

    QString fFileName;
    const xmlNode *fRoot = nullptr;
    QString fDefaultUri;
    QList<int> fRootKinds;
    std::vector<Reading> fReadings;
    bool fDocumentOdv = false;
    std::optional<QString> fDocumentType, fAnyType;
};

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
    NewPdStream stream(fileName);
    const QList<Xml::Message> messages = Xml::readSubtrees(fileName, BoundedFile::kIsFileLimit, stream);
    return stream.finish(messages, error);
}

void ShowNewPdData(const std::optional<std::vector<TNewPdData>> &list, QList<TEmplData> &rows)
{
    if (!list)
        return;
    for (const TNewPdData &d : *list) {
        if (d.FirstBase.isEmpty() && d.SecondBase.isEmpty())
            continue;
        TEmplData r;
        r.InsNum = d.InsNum;
        r.Surname = d.Surname;
        r.Name = d.Name;
        r.Patronymic = d.Patronymic;
        r.Code = d.FirstBase;
        // A date the file does not give stays empty.
        r.Start = d.PeriodStart.isValid() ? d.PeriodStart.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        r.Finish = d.PeriodEnd.isValid() ? d.PeriodEnd.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        r.ListCode = d.ProfessionCode;
        r.AddCode = d.SecondBase;
        r.Rate = d.Rate;
        r.MonthsOrHours = QString::number(d.MonthsAndHours);
        r.DaysOrMinutes = QString::number(d.DaysAndMinutes);
        r.Comment = d.Comment;
        r.TerrCond = d.FTerrCond;
        if (d.Hours != 0)
            r.TeacherHours = shortNumber(std::round(d.Hours * 100) / 100);
        r.ServiceBase = d.StagCalcBase;
        rows.append(r);
    }
}
