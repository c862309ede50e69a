#include "formats/listxml/listloader.h"

#include "app/error.h"
#include "app/plural.h"
#include "app/programfolder.h"
#include "db/database.h"
#include "db/liststore.h"
#include "model/regnum.h"
#include "model/snils.h"
#include "xml/xmldoc.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

const QString kLineBreak = QStringLiteral("\n\r");

// "3 месяца", "9 месяцев": the length of a reporting period.
QString monthsText(int months)
{
    return countRu(months, QStringLiteral("месяц"), QStringLiteral("месяца"), QStringLiteral("месяцев"));
}

// The elements the reader acts on; everything else is passed over.
enum class Tag {
    Other,
    Root,
    List,
    Org,
    Description,
    Activity,
    Director,
    BossOK,
    BossPK,
    Fio,
    Post,
    Phone,
    HeatingSeason,
    Navigation,
    Subdivision,
    Production,
    Section,
    Position,
    Profession,
    WorkNature,
    Okpdtr,
    Basis,
    ListPosition,
    DopTariff,
    UtClass,
    Documents,
    StaffCount,
    FactCount,
    TerrCond,
    NameList,
    Employee,
    WorkPeriod,
    StagBasis,
    Rate,
    Hours,
    Fact,
    FactMonths,
    FactDays,
    FactHours,
    FactMinutes,
    Comment,
    Rural,
};

const std::unordered_map<std::string, Tag> &tagNames()
{
    static const std::unordered_map<std::string, Tag> names{
        {"ПеречниЛьготныхПрофессий", Tag::Root},
        {"Перечень", Tag::List},
        {"Предприятие", Tag::Org},
        {"Характеристика", Tag::Description},
        {"ВидДеятельности", Tag::Activity},
        {"Директор", Tag::Director},
        {"НачальникОтделаКадров", Tag::BossOK},
        {"ПредседательПрофкома", Tag::BossPK},
        {"ФИО", Tag::Fio},
        {"Должность", Tag::Post},
        {"Телефон", Tag::Phone},
        {"ОтопительныйСезон", Tag::HeatingSeason},
        {"НавигационныйПериод", Tag::Navigation},
        {"Подразделение", Tag::Subdivision},
        {"Производство", Tag::Production},
        {"Участок", Tag::Section},
        {"Позиция", Tag::Position},
        {"Профессия", Tag::Profession},
        {"ХарактерРаботы", Tag::WorkNature},
        {"НаименованиеПоОКПДТР", Tag::Okpdtr},
        {"ОснованиеЛьготы", Tag::Basis},
        {"ПозицияСписка", Tag::ListPosition},
        {"ДополнительныйТариф", Tag::DopTariff},
        {"КлассУТ", Tag::UtClass},
        {"ПодтверждающиеДокументы", Tag::Documents},
        {"КоличествоШтат", Tag::StaffCount},
        {"КоличествоФакт", Tag::FactCount},
        {"ТерриториальныеУсловия", Tag::TerrCond},
        {"ПоименныйСписок", Tag::NameList},
        {"Работник", Tag::Employee},
        {"ПериодРаботы", Tag::WorkPeriod},
        {"ОснованиеИсчисленияСтажа", Tag::StagBasis},
        {"Ставка", Tag::Rate},
        {"Часы", Tag::Hours},
        {"ФактическиОтработано", Tag::Fact},
        {"Месяцев", Tag::FactMonths},
        {"Дней", Tag::FactDays},
        {"Часов", Tag::FactHours},
        {"Минут", Tag::FactMinutes},
        {"Примечание", Tag::Comment},
        {"СЕЛО", Tag::Rural},
    };
    return names;
}

// A whole number as the file writes it; nothing for any other text.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

int requiredNumber(const QString &text, const char *attribute)
{
    const auto v = wholeNumber(text);
    if (!v)
        throw SomratError(QStringLiteral("Значение «%1» атрибута %2 не является целым числом")
                              .arg(text, QString::fromUtf8(attribute)));
    return *v;
}

// A piece per blank of the trimmed text; two blanks in a row give an empty piece. The last piece
// is kept for the organisation even when empty, for a subdivision only when it is not.
QStringList splitActivity(const QString &text, bool keepEmptyLast)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text.trimmed()) {
        if (c == QLatin1Char(' ')) {
            pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (keepEmptyLast || !piece.isEmpty())
        pieces << piece;
    return pieces;
}

// Reads the lists of a file from the stream of its elements. A summary keeps only what check
// compares (year, period, number and name of the organisation, number, name and section of each
// subdivision); a full reading builds each list whole and hands it over at its end tag, so only
// one list is in memory at a time.
class ListReader : public Xml::StreamHandler {
public:
    using Sink = std::function<void(TTheList &)>;
    using SubdivisionSink = std::function<void(TTheList &list, TSubdivision &s)>;
    explicit ListReader(Sink sink, bool full) : fSink(std::move(sink)), fFull(full) {}

    // A full reading with a subdivision sink hands each subdivision over at its end tag, with the
    // list it belongs to (its card and officials are read by then: they come first in a valid
    // file), and forgets it; the list sink then gets the list without subdivisions. Only one
    // subdivision is held at a time.
    void setSubdivisionSink(SubdivisionSink sink) { fSubdivisionSink = std::move(sink); }
    // A summary counts the positions and employees of the list read last (the progress of a load).
    qsizetype items() const { return fItems; }

    void startElement(const char *name, const Attributes &a) override
    {
        const Tag parent = fStack.empty() ? Tag::Other : fStack.back();
        const Tag tag = tagOf(name);
        fStack.push_back(tag);
        fText.clear();

        switch (tag) {
        case Tag::List:
            // Only a list of the root is a list: one anywhere else would replace the list being read
            // under the pointers into it.
            if (parent == Tag::Root)
                startList(a);
            break;
        case Tag::Org:
            if (parent == Tag::List) {
                // Stored in the one form the look-ups compare (check refuses any other).
                fList.num = normalizedRegNum(a.text("РегНомер"));
                fList.name = a.text("Наименование");
                fList.address = a.text("Адрес");
                fList.orgType = a.text("Тип");
            }
            break;
        case Tag::Subdivision:
            if (parent == Tag::Org)
                startSubdivision(a);
            break;
        case Tag::Position:
        case Tag::Employee:
        case Tag::WorkPeriod:
            countRecord();
            fFull ? startDetail(tag, parent, a) : countItem(tag, parent);
            break;
        case Tag::Section:
            if (parent == Tag::Subdivision && fSub) {
                fSub->sectName = a.text("Наименование");
                fSub->sectDiscr = a.text("Характеристика");
            }
            break;
        default:
            if (fFull)
                startDetail(tag, parent, a);
            else
                countItem(tag, parent);
            break;
        }
    }

    void endElement(const char *) override
    {
        const Tag tag = fStack.back();
        fStack.pop_back();
        const Tag parent = fStack.empty() ? Tag::Other : fStack.back();
        if (tag == Tag::List && parent == Tag::Root) {
            fSub = nullptr;
            fOfficial = nullptr; // the officials go with the list
            fSink(fList);
            fList = TTheList();
            return;
        }
        if (fFull)
            endDetail(tag, parent);
        if (tag == Tag::Subdivision && parent == Tag::Org && fSub && fSubdivisionSink) {
            fSubdivisionSink(fList, *fSub);
            fList.subdiv.pop_back();
            fSub = nullptr;
            fPos = nullptr;
            fEmpl = nullptr;
            fPeriod = nullptr;
        }
        // An official's fields are taken only inside its own element: a ФИО in a Директор placed
        // anywhere else must not reach an official read before (or one freed with its list).
        if (tag == Tag::Director || tag == Tag::BossOK || tag == Tag::BossPK)
            fOfficial = nullptr;
    }

    void characters(const char *text, int length) override { fText.append(text, length); }

private:
    Tag tagOf(const char *name)
    {
        // Names come from the parser's dictionary: the same name has the same address while one
        // document is read.
        if (const auto it = fSeen.find(name); it != fSeen.end())
            return it->second;
        const auto known = tagNames().find(name);
        const Tag tag = known == tagNames().end() ? Tag::Other : known->second;
        fSeen.emplace(name, tag);
        return tag;
    }

    QString text() const { return QString::fromUtf8(fText); }

    // The positions and the employees of the first name list of each subdivision, as a full
    // reading takes them.
    void countItem(Tag tag, Tag parent)
    {
        if (!fSub)
            return;
        if (tag == Tag::Position && parent == Tag::Subdivision)
            ++fItems;
        else if (tag == Tag::NameList && parent == Tag::Subdivision)
            ++fNameLists;
        else if (tag == Tag::Employee && parent == Tag::NameList && fNameLists == 1)
            ++fItems;
    }

    void startList(const Attributes &a)
    {
        fList = TTheList();
        fSub = nullptr;
        fPos = nullptr;
        fEmpl = nullptr;
        fPeriod = nullptr;
        fOfficial = nullptr;
        fOrgHeating = fOrgNavigation = 0;
        fItems = 0;
        fList.year = a.value("ОтчетныйГод").value_or(QStringLiteral("2007"));
        // No period, an empty one and 0 all mean the year.
        fList.period = 12;
        if (const auto p = a.value("ОтчетныйПериод"); p && !p->isEmpty()) {
            if (fFull) {
                fList.period = requiredNumber(*p, "ОтчетныйПериод");
            } else {
                fList.period = wholeNumber(*p).value_or(12);
            }
            if (fList.period == 0)
                fList.period = 12;
        }
        if (!fFull)
            return;
        fList.date = a.text("ДатаСоставления");
        fList.listType = a.text("Тип");
        const auto acc = a.value("СогласованоСПрофсоюзом");
        fList.accPK = acc ? requiredNumber(*acc, "СогласованоСПрофсоюзом") : 0;
        fList.isProgrTotal = a.text("НакопитИтогом") == QLatin1String("1");
        fList.checkStatus = a.value("СтатусПроверки").value_or(QStringLiteral("0"));
    }

    // The bounds of the file: a refusal ends the reading.
    void countSubdivision()
    {
        if (++fSubdivisions > TListLoader::kMaxSubdivisions)
            throw SomratError(QStringLiteral("В файле больше %1 подразделений: такой файл не загружается")
                                  .arg(TListLoader::kMaxSubdivisions));
        fRecords = 0;
    }
    void countRecord()
    {
        if (fSub && ++fRecords > TListLoader::kMaxSubdivisionRecords)
            throw SomratError(
                QStringLiteral("В подразделении «%1» больше %2 записей (должностей, работников и периодов "
                               "работы): такой файл не загружается")
                    .arg(fSub->num)
                    .arg(TListLoader::kMaxSubdivisionRecords));
    }

    void startSubdivision(const Attributes &a)
    {
        countSubdivision();
        fSub = &fList.subdiv.emplace_back();
        fSub->num = a.text("Номер");
        fSub->name = a.text("Наименование");
        fPos = nullptr;
        fEmpl = nullptr;
        fPeriod = nullptr;
        fSubHeating = fSubNavigation = fNameLists = 0;
        if (!fFull)
            return;
        fSub->address = a.text("Адрес");
        fSub->attDate = a.text("ДатаПроведенияАттестацииРабочихМест");
        fSub->specDate = a.text("ДатаПроведенияСпециальнойОценкиРабочихМест");
    }

    // The first and second season (navigation period) of the list or the subdivision; further
    // ones are passed over.
    template <class Pairs> static void takePeriod(Pairs &target, int &count, bool heating, const Attributes &a)
    {
        ++count;
        if (count > 2)
            return;
        const QString beg = a.text("ДатаНач"), end = a.text("ДатаКон");
        if (heating)
            count == 1 ? target.setOt1(beg, end) : target.setOt2(beg, end);
        else
            count == 1 ? target.setNav1(beg, end) : target.setNav2(beg, end);
    }

    void startDetail(Tag tag, Tag parent, const Attributes &a)
    {
        switch (tag) {
        case Tag::Director:
        case Tag::BossOK:
        case Tag::BossPK:
            if (parent == Tag::Org) {
                auto &slot = tag == Tag::Director ? fList.dir : tag == Tag::BossOK ? fList.bossOK : fList.bossPK;
                slot = std::make_unique<TOfficial>();
                fOfficial = slot.get();
            }
            break;
        case Tag::HeatingSeason:
        case Tag::Navigation: {
            const bool heating = tag == Tag::HeatingSeason;
            if (parent == Tag::Org)
                takePeriod(fList, heating ? fOrgHeating : fOrgNavigation, heating, a);
            else if (parent == Tag::Subdivision && fSub)
                takePeriod(*fSub, heating ? fSubHeating : fSubNavigation, heating, a);
            break;
        }
        case Tag::Production:
            if (parent == Tag::Subdivision && fSub) {
                fSub->manufName = a.text("Наименование");
                fSub->manufDiscr = a.text("Характеристика");
            }
            break;
        case Tag::Position:
            if (parent == Tag::Subdivision && fSub) {
                fPos = &fSub->pos.emplace_back();
                fPos->period.fBeg = a.text("ДатаНач");
                fPos->period.fEnd = a.text("ДатаКон");
                fPos->posType = a.text("Тип");
                fPos->chStatus = a.text("СтатусПроверки");
                fPos->attDate = a.text("ДатаПроведенияАттестацииРабочегоМеста");
                fPos->specDate = a.text("ДатаПроведенияСпециальнойОценкиРабочегоМеста");
                fPos->fact = QStringLiteral("0");
                fPosBases = 0;
            }
            break;
        case Tag::NameList:
            if (parent == Tag::Subdivision && fSub && ++fNameLists == 1)
                fSub->byNameListType = a.text("Тип");
            break;
        case Tag::Employee:
            // Only the first name list of a subdivision is read.
            fEmpl = nullptr;
            if (parent == Tag::NameList && fSub && fNameLists == 1) {
                fEmpl = &fSub->empl.emplace_back();
                fEmpl->num = CanonicalSnils(a.text("СтраховойНомер"));
                fEmpl->fam = a.text("Фамилия").trimmed();
                fEmpl->nam = a.text("Имя").trimmed();
                fEmpl->ot = a.text("Отчество").trimmed();
                fEmpl->pensionDate = a.text("ДатаПенс");
                fEmpl->address = a.text("Адрес");
                fEmpl->birthDate = a.text("ДатаРождения");
                fEmpl->docCheckResult =
                    a.value("РезультатДокументальнойПроверки").value_or(QStringLiteral("НЕ-ПРОВЕРЯЛОСЬ"));
            }
            break;
        case Tag::WorkPeriod:
            fPeriod = nullptr;
            if (parent == Tag::Employee && fEmpl) {
                fPeriod = &fEmpl->workPeriod.emplace_back();
                fPeriod->period.fBeg = a.text("ДатаНач");
                fPeriod->period.fEnd = a.text("ДатаКон");
                fPeriodBases = 0;
                fRural = false;
                fFacts = 0;
                fHoursSeen = fMinutesSeen = false;
            }
            break;
        case Tag::Fact:
            if (parent == Tag::WorkPeriod && fPeriod)
                ++fFacts;
            break;
        case Tag::Rural:
            if (parent == Tag::WorkPeriod && fPeriod)
                fRural = true;
            break;
        default: break;
        }
    }

    // A basis into the next free slot; there are three.
    static void addBasis(std::array<QString, 3> &basis, int &used, const QString &code)
    {
        if (used < 3)
            basis[size_t(used++)] = code;
    }

    void endDetail(Tag tag, Tag parent)
    {
        switch (parent) {
        case Tag::Org:
            if (tag == Tag::Description)
                fList.discript = text();
            else if (tag == Tag::Activity)
                fList.actTypes = splitActivity(text(), true);
            break;
        case Tag::Director:
        case Tag::BossOK:
        case Tag::BossPK:
            if (!fOfficial)
                break;
            if (tag == Tag::Fio)
                fOfficial->fio = text();
            else if (tag == Tag::Post)
                fOfficial->post = text();
            else if (tag == Tag::Phone)
                fOfficial->phone = text();
            break;
        case Tag::Subdivision:
            if (!fSub)
                break;
            if (tag == Tag::Description)
                fSub->discript = text();
            else if (tag == Tag::Activity)
                fSub->actTypes = splitActivity(text(), false);
            break;
        case Tag::Position:
            if (fPos)
                positionField(tag);
            break;
        case Tag::WorkPeriod:
            if (fPeriod)
                periodField(tag);
            break;
        case Tag::Fact:
            if (!fPeriod || fFacts != 1)
                break;
            // Hours win over months and minutes over days when a file holds both.
            if (tag == Tag::FactHours || (tag == Tag::FactMonths && !fHoursSeen)) {
                fPeriod->factMH = text();
                fHoursSeen = fHoursSeen || tag == Tag::FactHours;
            } else if (tag == Tag::FactMinutes || (tag == Tag::FactDays && !fMinutesSeen)) {
                fPeriod->factDM = text();
                fMinutesSeen = fMinutesSeen || tag == Tag::FactMinutes;
            }
            break;
        default: break;
        }
        if (tag == Tag::WorkPeriod && parent == Tag::Employee && fPeriod) {
            // The rural mark takes the slot after the bases; with three bases there is none left
            // and the mark is dropped rather than written over a basis.
            if (fRural)
                addBasis(fPeriod->basis, fPeriodBases, QStringLiteral("СЕЛО"));
            fPeriod = nullptr;
        }
    }

    void positionField(Tag tag)
    {
        switch (tag) {
        case Tag::Profession: fPos->proff = text(); break;
        case Tag::WorkNature: fPos->discr = text(); break;
        case Tag::Okpdtr: fPos->okpdtr = text(); break;
        case Tag::Basis: addBasis(fPos->basis, fPosBases, text()); break;
        case Tag::ListPosition: fPos->list12 = text(); break;
        case Tag::DopTariff: fPos->dopTariff = text(); break;
        case Tag::UtClass: fPos->utClass = text(); break;
        case Tag::Documents: fPos->docs = text(); break;
        case Tag::StaffCount: fPos->total = text(); break;
        case Tag::FactCount: fPos->fact = text(); break;
        case Tag::TerrCond: fPos->TerrCond = text(); break;
        default: break;
        }
    }

    void periodField(Tag tag)
    {
        switch (tag) {
        case Tag::Post: fPeriod->post = text(); break;
        case Tag::Profession: fPeriod->post_staff = text(); break;
        case Tag::Basis: addBasis(fPeriod->basis, fPeriodBases, text()); break;
        case Tag::ListPosition: fPeriod->list12 = text(); break;
        case Tag::DopTariff: fPeriod->dopTariff = text(); break;
        case Tag::UtClass: fPeriod->utClass = text(); break;
        case Tag::StagBasis: fPeriod->stag = text(); break;
        case Tag::TerrCond: fPeriod->TerrCond = text(); break;
        case Tag::Rate: fPeriod->rate = text(); break;
        case Tag::Hours: fPeriod->hours = text(); break;
        case Tag::Comment: fPeriod->comment = text(); break;
        default: break;
        }
    }

    Sink fSink;
    SubdivisionSink fSubdivisionSink;
    bool fFull;
    qsizetype fItems = 0;
    std::unordered_map<const void *, Tag> fSeen;
    qint64 fSubdivisions = 0; // of the whole file
    qint64 fRecords = 0;      // of the subdivision being read
    std::vector<Tag> fStack;
    QByteArray fText;

    TTheList fList;
    TSubdivision *fSub = nullptr;
    TListPosition *fPos = nullptr;
    TEmployee *fEmpl = nullptr;
    TWorkPeriod *fPeriod = nullptr;
    TOfficial *fOfficial = nullptr;
    int fOrgHeating = 0, fOrgNavigation = 0, fSubHeating = 0, fSubNavigation = 0, fNameLists = 0;
    int fPosBases = 0, fPeriodBases = 0, fFacts = 0;
    bool fRural = false, fHoursSeen = false, fMinutesSeen = false;
};

// The place is told when the parser knows it (a missing file or a refused one has none).
QStringList formatError(const Xml::Message &m)
{
    QStringList lines{QStringLiteral("Несоответствие требуемому формату xml:"), m.text};
    if (m.line > 0 && m.column > 0)
        lines << QStringLiteral("Строка %1, позиция %2").arg(m.line).arg(m.column);
    else if (m.line > 0)
        lines << QStringLiteral("Строка %1").arg(m.line);
    return lines;
}

bool beforeYear2010(const TTheList &l)
{
    return wholeNumber(l.year).value_or(0) < 2010;
}

// The refusal of a file whose list is stored in full already.
QStringList storedListRefusal(const TTheList &l)
{
    const QString yearLine = beforeYear2010(l)
                                 ? QStringLiteral("Это Перечень за ") + l.year + QStringLiteral(" год для организации ")
                                 : QStringLiteral("Это Перечень за ") + l.year + QStringLiteral(" год (") +
                                       monthsText(l.period) + QStringLiteral(") для организации ");
    return {QStringLiteral("В файле, который Вы пытаетесь открыть, присутствует Перечень, данные о котором у Вас "
                           "уже есть.") +
                kLineBreak,
            yearLine + kLineBreak + l.num,
            l.name + kLineBreak,
            QStringLiteral("Если Вы все же желаете загрузить этот файл, Вам следует сначала удалить информацию о "
                           "данном Перечне из программы."),
            QStringLiteral("(Для этого выберите пункт меню Перечень->Выбрать Перечень, затем выберите пункт меню "
                           "Перечень->Удалить Перечень)")};
}

} // namespace

QStringList TListLoader::check(const QString &fileName, Progress *progress)
{
    fSource.reset();
    fFileName.clear();
    fChecked = false;
    fLists.clear();
    fItems.clear();
    fReloadIndex = -1;
    fSubdivList.clear();

    const QString schemaPath = dataFile(QStringLiteral("perech-vbzt.xsd"));
    Xml::Schema schema;
    if (!schema.load(schemaPath))
        throw SomratError(QStringLiteral("Не удается загрузить схему данных ") + QDir::toNativeSeparators(schemaPath) +
                          QStringLiteral(": ") + Xml::messagesText(schema.errors()));

    auto file = std::make_unique<QFile>();
    QString openError;
    if (!BoundedFile::open(*file, fileName, BoundedFile::kListFileLimit, openError))
        return formatError({openError, 0, 0});
    auto source = std::make_unique<CheckedSource>(std::move(file));
    source->start(false);
    std::vector<TTheList> summaries;
    std::vector<qsizetype> items;
    const ListReader *counting = nullptr;
    ListReader reader(
        [&](TTheList &l) {
            summaries.push_back(std::move(l));
            items.push_back(counting->items());
        },
        false);
    counting = &reader;
    std::function<void(qint64, qint64)> step;
    if (progress) {
        progress->setText(QStringLiteral("Проверка файла ") + QDir::toNativeSeparators(fileName) +
                          QStringLiteral("..."));
        progress->setMaximum(100);
        progress->setPosition(0);
        progress->show();
        step = [progress](qint64 done, qint64 total) {
            const int percent = total > 0 ? int(done * 100 / total) : 100;
            if (percent != progress->position())
                progress->setPosition(percent);
        };
    }
    QList<Xml::Message> errors;
    QString bound;
    try {
        errors = Xml::readStream(*source, fileName, reader, &schema, step, Xml::kListValueLimit);
    } catch (const SomratError &e) {
        // A bound of the file passed: nothing of it is kept.
        bound = e.message();
    }
    if (progress)
        progress->hide();
    if (!bound.isEmpty())
        return {bound};
    if (!errors.isEmpty())
        return formatError(errors.constFirst());
    for (const TTheList &l : summaries)
        if (!isRegNumForm(l.num))
            return {regNumFormMessage(), QStringLiteral("В файле указан номер \"") + l.num + QLatin1Char('"')};
    fLists = std::move(summaries);
    fItems = std::move(items);

    // Only the first list of the file that is stored already decides.
    QStringList result;
    for (size_t i = 0; i < fLists.size(); ++i) {
        TTheList &l = fLists[i];
        const int id = findStoredList(l.num, l.year, l.period);
        if (id == -1)
            continue;
        l.list_id = id;
        const QList<int> missing = missingSubdivisions(id, l.subdiv);
        if (!missing.isEmpty()) {
            fReloadIndex = int(i);
            fSubdivList = missing;
        } else {
            result = storedListRefusal(l);
        }
        break;
    }
    if (result.isEmpty()) {
        fSource = std::move(source);
        fFileName = fileName;
        fChecked = true;
    }
    return result;
}

QString TListLoader::getReloadInfo() const
{
    if (fReloadIndex < 0)
        return {};
    const TTheList &org = fLists[size_t(fReloadIndex)];
    QString s = org.name + QStringLiteral(" (Перечень за ") + org.year + QStringLiteral(" год)") + kLineBreak +
                QStringLiteral("Из файла может быть загружена информация о следующих подразделениях:") + kLineBreak;
    const int shown = std::min<int>(4, int(fSubdivList.size()));
    for (int i = 0; i < shown; ++i) {
        const TSubdivision &sub = org.subdiv[size_t(fSubdivList[i])];
        s += QStringLiteral("  - ") + sub.num + QLatin1Char(' ') + sub.name + kLineBreak;
    }
    if (fSubdivList.size() > shown)
        s += QStringLiteral("  ...") + kLineBreak;
    return s;
}

QString TListLoader::getPerechInfo() const
{
    QString s;
    for (const TTheList &l : fLists) {
        if (beforeYear2010(l))
            s += l.name + QStringLiteral(" (Перечень за ") + l.year + QStringLiteral(" год)") + kLineBreak;
        else
            s += l.name + QStringLiteral(" (Перечень за ") + monthsText(l.period) + QLatin1Char(' ') + l.year +
                 QStringLiteral(" года)") + kLineBreak;
    }
    return s;
}

QStringList TListLoader::loadList(Progress &progress)
{
    if (!fChecked)
        throw SomratError(QStringLiteral("Файл перечня не проверен: загрузка невозможна"));
    list_id = -1;
    listIds.clear();
    // The bytes are the ones check validated (the source refuses any that differ), so they are read
    // again without the schema.
    const std::unique_ptr<CheckedSource> source = std::exchange(fSource, nullptr);
    fChecked = false;
    if (!source->start(true))
        throw SomratError(QStringLiteral("Не удается прочитать файл ") + QDir::toNativeSeparators(fFileName));
    // What check decided is decided again inside each list's transaction: another program may have
    // stored the same file since (two imports of one file started together), and the second must be
    // refused as it would be after the first had finished. The subdivisions are stored one at a time
    // as they are read, into the transaction of their list, so a big list is never held whole.
    bool decided = false;
    QStringList refusal;
    size_t index = 0; // of the list being read, in file order (the order check read them in)
    std::optional<DbWriteTransaction> transaction;
    std::unique_ptr<ListWriter> writer;
    bool skipping = false;
    // Opens the list's transaction at its first subdivision (or its end): false when it is refused.
    auto begin = [&](TTheList &org) {
        if (writer)
            return true;
        if (skipping || !refusal.isEmpty()) {
            skipping = true;
            return false;
        }
        transaction.emplace(); // begun IMMEDIATE: a second writer waits
        // On the server the transaction alone does not keep two programs from both finding the
        // list missing and both storing it: the second waits here until the first is done.
        lockListIdentity(org.num, org.year);
        if (!decided) {
            const int id = findStoredList(org.num, org.year, org.period);
            if (id != -1) {
                decided = true;
                if (index >= fLists.size() || missingSubdivisions(id, fLists[index].subdiv).isEmpty()) {
                    refusal = storedListRefusal(org);
                    transaction.reset();
                    skipping = true;
                    return false;
                }
            }
        }
        writer = std::make_unique<ListWriter>(org, QStringLiteral("Загрузка данных..."), progress,
                                              index < fItems.size() ? fItems[index] : 0);
        return true;
    };
    ListReader reader(
        [&](TTheList &org) {
            if (begin(org)) {
                writer->commit();
                writer.reset();
                transaction->commit();
                transaction.reset();
                list_id = org.list_id;
                listIds << org.list_id;
            }
            skipping = false;
            ++index;
        },
        true);
    reader.setSubdivisionSink([&](TTheList &org, TSubdivision &s) {
        if (begin(org))
            writer->add(s);
    });
    // A writer left open by a failure puts the list's keys back into the list the reader holds, so
    // it must go (and roll back) before the reader, on every way out of here.
    struct CloseWriterFirst {
        std::unique_ptr<ListWriter> &w;
        ~CloseWriterFirst() { w.reset(); }
    } closeWriterFirst{writer};
    const QList<Xml::Message> errors = Xml::readStream(*source, fFileName, reader, nullptr, {}, Xml::kListValueLimit);
    if (!refusal.isEmpty())
        return refusal;
    if (source->changed())
        throw SomratError(QStringLiteral("Файл ") + QDir::toNativeSeparators(fFileName) +
                          QStringLiteral(" изменен после проверки; загрузите его заново."));
    if (!errors.isEmpty())
        throw SomratError(QStringLiteral("Ошибка в файле ") + QDir::toNativeSeparators(fFileName) +
                          QStringLiteral(": ") + errors.constFirst().toString());
    return {};
}

QList<Xml::Message> TListLoader::readLists(const QByteArray &bytes, const QString &name,
                                           const std::function<void(TTheList &)> &sink)
{
    ListReader reader([&sink](TTheList &org) { sink(org); }, true);
    return Xml::readStream(bytes, name, reader, nullptr, {}, Xml::kListValueLimit);
}

QString TListLoader::errorText(const QStringList &lines)
{
    return QStringLiteral("Ошибка в файле: ") + lines.join(QStringLiteral("\r\n"));
}
