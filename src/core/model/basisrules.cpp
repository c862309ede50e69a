/*
 * Loads the rules keyed by privilege-basis codes from the additional classifier XML and answers
 * questions about them. readLgot turns one basis element into a TLgot, and readBasisRules gathers
 * the three optional sections into a BasisRules with its notes. loadBasisRules then moves that
 * result into three function-local shared objects, which the rest of the run queries through
 * SameLgotGroups, DopTariffLgots and RateWarnings. The period checks go through TPeriod's date
 * conversions, so a date text that was kept unconverted is tested only when a rule asks for it.
 */
#include "model/basisrules.h"

#include "app/datetext.h"
#include "app/error.h"
#include "app/logger.h"
#include "app/programfolder.h"
#include "xml/xmldoc.h"

#include <QDir>
#include <QFileInfo>

void TLgot::addExclusion(const QString &listPosition)
{
    // The list is made only when the first exclusion is added, so a basis without exclusions keeps
    // fExclusion empty and Exclusion passes over it without a lookup.
    if (!fExclusion)
        fExclusion.emplace();
    fExclusion->append(listPosition);
}

bool TLgot::checkPeriod(const TPeriod &p) const
{
    // Both ends are compared as dates. A basis valid from 2015 to 2020 covers a period inside
    // those years, but not one that ends in 2021.
    return p.fBegAsDate() >= period.fBegAsDate() && p.fEndAsDate() <= period.fEndAsDate();
}

bool TLgot::isActual(int year) const
{
    const int b = period.fBegAsDate().year();
    // An empty end takes a year that no real date reaches, so the basis stays in force for every
    // later year. An empty begin still goes through fBegAsDate.
    const int e = period.fEnd.isEmpty() ? 3000000 : period.fEndAsDate().year();
    return b <= year && year <= e;
}

bool TSameLgot::hasBasis(const QString &basis) const
{
    for (const TLgot &l : lgots)
        if (l.name == basis)
            return true;
    return false;
}

// Worked case: the group holds A (2000–2010) and then B (from 2011). getActual("A", 2015) clears
// the result at A and returns "B". For 1990 neither is in force, so the result is empty. A code
// held by no group comes back unchanged.
QString TSameLgotGroup::getActual(const QString &basis, int year) const
{
    QString result = basis;
    if (basis.isEmpty() || group.isEmpty())
        return result;
    for (const TSameLgot &same : group) {
        if (same.lgots.isEmpty() || !same.hasBasis(basis))
            continue;
        for (const TLgot &l : same.lgots) {
            if (l.isActual(year))
                return l.name;
            // Each member not in force clears the result, but a later member, or a later group
            // that holds the code, can still return a name.
            result.clear();
        }
    }
    return result;
}

bool TDopTariffLgotGroup::NeedsAT(Bases bases, const TPeriod &period, const QString &) const
{
    for (const QString &b : bases)
        for (const TLgot &l : group)
            if (l.name == b && l.checkPeriod(period))
                return true;
    return false;
}

bool TDopTariffLgotGroup::Exclusion(Bases bases, const QString &listPosition) const
{
    // Validity periods are ignored here: a listed position is exempt through any basis of that
    // name.
    for (const QString &b : bases)
        for (const TLgot &l : group)
            if (l.name == b && l.fExclusion && l.fExclusion->contains(listPosition))
                return true;
    return false;
}

QStringList TDopTariffLgotGroup::GetUtClasses(Bases bases, const TPeriod &period, const QString &) const
{
    QStringList result;
    for (const QString &b : bases) {
        for (const TLgot &l : group) {
            // Only the first tariff entry with the slot's name that covers the period is taken,
            // because of the inner break. If that entry has no classes, the next slot is tried;
            // the first slot that yields classes ends the search.
            if (l.name == b && l.checkPeriod(period)) {
                result += l.FUTClasses;
                break;
            }
        }
        if (!result.isEmpty())
            break;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------

namespace {

const QString kSameSection = QStringLiteral("СоответствиеОснованийЛьгот");
const QString kTariffSection = QStringLiteral("НеобходимостьПроставленияДополнительногоТарифа");
const QString kWarningSection = QStringLiteral("ПредупрежденияНеполнойСтавки");

// A basis element of either section; nothing for one without a code (it could only ever match
// an empty slot).
std::optional<TLgot> readLgot(xmlNodePtr e, bool tariffSection, BasisRules &rules)
{
    TLgot l(Xml::attributeText(e, QStringLiteral("Наименование")));
    // A nameless element is noted with its line and dropped, so callers never get a TLgot with an
    // empty code.
    if (l.name.isEmpty()) {
        rules.notes.append(QStringLiteral("Строка %1: у основания льготы не указано Наименование, оно пропущено")
                               .arg(xmlGetLineNo(e)));
        return std::nullopt;
    }
    const QString beg = Xml::attributeText(e, QStringLiteral("ДействуетС"));
    if (!beg.isEmpty())
        l.period.fBeg = beg;
    // Xml::attribute tells an absent end from an empty one. An absent end stays empty in both
    // sections, and so does an empty one outside the tariff section.
    if (const auto end = Xml::attribute(e, QStringLiteral("ДействуетПо"))) {
        // In the tariff section a present but empty end means "still in force".
        if (!end->isEmpty())
            l.period.fEnd = *end;
        else if (tariffSection)
            l.period.fEnd = QStringLiteral("01.01.2070");
    }
    // Bad dates are only noted. The basis is kept with its text, and the conversion fails later,
    // when a check needs that date.
    for (const QString *date : {&l.period.fBeg, &l.period.fEnd})
        if (!date->isEmpty() && !DateText::isValid(*date))
            rules.notes.append(QStringLiteral("Строка %1: у основания льготы %2 неверная дата \"%3\"")
                                   .arg(xmlGetLineNo(e))
                                   .arg(l.name, *date));
    return l;
}

} // namespace

BasisRules readBasisRules(const QString &path)
{
    // Document::open throws SomratError for a missing or malformed file; the whole read then
    // fails, and loadBasisRules catches it.
    const Xml::Document doc = Xml::Document::open(path);
    const xmlNodePtr root = doc.root();
    BasisRules rules;

    if (const xmlNodePtr sec = Xml::firstChildElement(root, kSameSection)) {
        rules.hasSameLgotSection = true;
        // Each ОдноименныеЛьготы element becomes a group even when none of its bases survives
        // readLgot; getActual skips such empty groups.
        for (xmlNodePtr g : Xml::childElements(sec, QStringLiteral("ОдноименныеЛьготы"))) {
            TSameLgot same;
            for (xmlNodePtr e : Xml::childElements(g, QStringLiteral("Льгота")))
                if (auto l = readLgot(e, false, rules))
                    same.lgots.append(std::move(*l));
            rules.sameLgotGroups.group.append(std::move(same));
        }
    }

    if (const xmlNodePtr sec = Xml::firstChildElement(root, kTariffSection)) {
        rules.hasDopTariffSection = true;
        if (const auto v = Xml::attribute(sec, QStringLiteral("ДляВерсийФорматаОт")))
            rules.dopTariffLgots.setVersionFormat(*v);
        for (xmlNodePtr e : Xml::childElements(sec, QStringLiteral("Льгота"))) {
            auto l = readLgot(e, true, rules);
            if (!l)
                continue;
            for (xmlNodePtr ex : Xml::childElements(e, QStringLiteral("Исключение"))) {
                // Only the first child element of an Исключение is looked at. If it is not
                // ПозицияСписка, the exclusion is noted and skipped; a blank position is dropped
                // without a note.
                const xmlNodePtr pos = Xml::firstChildElement(ex);
                if (Xml::localName(pos) != QStringLiteral("ПозицияСписка")) {
                    rules.notes.append(
                        QStringLiteral("Строка %1: в исключении нет элемента ПозицияСписка, оно пропущено")
                            .arg(xmlGetLineNo(ex)));
                    continue;
                }
                const QString code = Xml::NodeText(pos).trimmed();
                if (!code.isEmpty())
                    l->addExclusion(code);
            }
            // Class texts are trimmed but not filtered, so an empty КлассУТ element adds an empty
            // class.
            for (xmlNodePtr c : Xml::childElements(e, QStringLiteral("КлассУТ")))
                l->FUTClasses.append(Xml::NodeText(c).trimmed());
            rules.dopTariffLgots.addLgot(std::move(*l));
        }
    }

    if (const xmlNodePtr sec = Xml::firstChildElement(root, kWarningSection)) {
        rules.hasRateWarningSection = true;
        // Missing attributes give empty fields, so every entry has three fields, for example
        // "A;B;" when ОснованиеВыслуги is absent.
        for (xmlNodePtr w : Xml::childElements(sec, QStringLiteral("Предупреждение")))
            rules.rateWarnings.append(Xml::attributeText(w, QStringLiteral("ЛьготноеОснование")) + QLatin1Char(';') +
                                      Xml::attributeText(w, QStringLiteral("Код")) + QLatin1Char(';') +
                                      Xml::attributeText(w, QStringLiteral("ОснованиеВыслуги")));
    }

    const std::pair<bool, QString> sections[] = {{rules.hasSameLgotSection, kSameSection},
                                                 {rules.hasDopTariffSection, kTariffSection},
                                                 {rules.hasRateWarningSection, kWarningSection}};
    for (const auto &[present, name] : sections)
        if (!present)
            rules.notes.append(QStringLiteral("Нет раздела ") + name + QStringLiteral(": эти правила не загружены"));
    return rules;
}

TSameLgotGroup &SameLgotGroups()
{
    // Function-local statics: each object is created on its first call and lives for the whole
    // run, and loadBasisRules replaces their contents in place.
    static TSameLgotGroup instance;
    return instance;
}

TDopTariffLgotGroup &DopTariffLgots()
{
    static TDopTariffLgotGroup instance;
    return instance;
}

QStringList &RateWarnings()
{
    static QStringList instance;
    return instance;
}

void loadBasisRules()
{
    TLogger &log = TLogger::instance();
    const QString path = dataFile(kAdditionalClassifierFile);
    const QString shown = QDir::toNativeSeparators(path);
    log.AddEntry(QStringLiteral("Загрузка дополнительного классификатора ") + shown);

    // BasisRules never fills fValues, so the classifier values already attached are saved here and
    // put back after the assignment below, which would otherwise empty them.
    const QStringList tariffValues = DopTariffLgots().fValues;
    BasisRules rules;
    // A missing file is not an error: rules stays default, so the assignments below clear every
    // rule.
    if (!QFileInfo::exists(path)) {
        log.AddEntry(QStringLiteral("Файл дополнительного классификатора не найден: ") + shown);
        log.AddEntry(QStringLiteral("Правила оснований льгот не загружены, программа работает без них"));
    } else {
        try {
            rules = readBasisRules(path);
        } catch (const SomratError &e) {
            log.AddEntry(e.message());
            log.AddEntry(QStringLiteral("Правила оснований льгот не загружены, программа работает без них"));
            // Keeps rules empty, so every shared rule is cleared below and no notes are logged.
            rules = BasisRules();
        }
        for (const QString &note : rules.notes)
            log.AddEntry(QStringLiteral("Дополнительный классификатор: ") + note);
    }

    SameLgotGroups() = std::move(rules.sameLgotGroups);
    DopTariffLgots() = std::move(rules.dopTariffLgots);
    DopTariffLgots().fValues = tariffValues;
    RateWarnings() = std::move(rules.rateWarnings);

    log.AddEntry(QStringLiteral("Загружено групп одноименных оснований льгот: %1").arg(SameLgotGroups().group.size()));
    log.AddEntry(QStringLiteral("Загружено оснований льгот, требующих дополнительного тарифа: %1")
                     .arg(DopTariffLgots().group.size()));
    log.AddEntry(QStringLiteral("Загружено предупреждений о неполной ставке: %1").arg(RateWarnings().size()));
}
