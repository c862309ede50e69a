/*
 * Reads the fund's legacy person-information files into TEmplData rows, from XML streamed one
 * person subtree at a time or from quoted-comma text files. For XML, LegacyStream enables itself
 * on a ФайлТВН or ЭДТВН root. It keeps the type element and the person elements of all four
 * document types, and reads each person with LoadSzv41 or LoadShared into a Reading of its own.
 * finish then hands over the rows of the type the file names. LegacyDoc does all element matching
 * and slash-path walking. For text, fileCodec makes a first pass to settle one encoding from the
 * marker lines, and a second pass decodes those lines and turns period lines that follow a person
 * line into rows.
 */
#include "formats/fundfiles/oldpdreader.h"

#include "app/boundedfile.h"
#include "app/error.h"
#include "app/textlines.h"
#include "formats/fundfiles/efs1reader.h"
#include "formats/fundfiles/newpddata.h"
#include "formats/fundfiles/nsxml.h"
#include "model/snils.h"
#include "xml/xmldoc.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <cmath>
#include <cstring>
#include <exception>
#include <optional>

namespace {

// Returned by finish when the root is neither ФайлТВН nor ЭДТВН, so nothing was read.
const QString kNoNameListData =
    QStringLiteral("Файл не содержит сведений, на основании которых можно сформировать поименный список");
// Prefixed to the native-separator file name and the SomratError text when any reading step
// throws.
const QString kAnalysisFailed = QStringLiteral("При анализе файла произошла ошибка:\n\r");

// The elements of a legacy document. A name matches an element of that local name written without
// a namespace, in the fund's legacy namespace or in the namespace of the root (a file that
// declares it as its default namespace).
class LegacyDoc {
public:
    // fLegacy is held as UTF-8 bytes so that matches can compare it directly with libxml2's byte
    // hrefs. fRootNs stays empty when the root has no namespace.
    explicit LegacyDoc(const xmlNode *root)
    {
        fLegacy = kFundLegacyNamespace.toUtf8();
        if (root && root->ns && root->ns->href)
            fRootNs = reinterpret_cast<const char *>(root->ns->href);
    }

    // The name is compared byte for byte, and only element nodes qualify. An element with no
    // namespace matches whatever the root declares.
    bool matches(const xmlNode *n, const char *local) const
    {
        if (!n || n->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char *>(n->name), local) != 0)
            return false;
        if (!n->ns || !n->ns->href)
            return true;
        const char *href = reinterpret_cast<const char *>(n->ns->href);
        // An empty fRootNs never matches, so a root without a namespace admits only unqualified
        // and legacy-namespace elements.
        return fLegacy == href || (!fRootNs.isEmpty() && fRootNs == href);
    }

    // Direct children only, in document order. A null context gives an empty list, which lets
    // first, has, text and all be called on a missing element.
    QList<const xmlNode *> children(const xmlNode *context, const char *local) const
    {
        QList<const xmlNode *> r;
        for (const xmlNode *c = context ? context->children : nullptr; c; c = c->next)
            if (matches(c, local))
                r.append(c);
        return r;
    }

    // The first element a path of child steps ("ФИО/Фамилия") reaches; nullptr when none.
    const xmlNode *first(const xmlNode *context, const QByteArray &path) const
    {
        // Each step collects the matches below every element of the previous level. For
        // "ФИО/Фамилия" with two ФИО children, it returns the Фамилия under the first ФИО that has
        // one.
        QList<const xmlNode *> level{context};
        for (const QByteArray &step : path.split('/')) {
            QList<const xmlNode *> next;
            for (const xmlNode *n : level)
                next += children(n, step.constData());
            if (next.isEmpty())
                return nullptr;
            level = next;
        }
        // level is non-empty here, because an empty step returned nullptr above.
        return level.first();
    }
    bool has(const xmlNode *context, const QByteArray &path) const { return first(context, path) != nullptr; }
    QString text(const xmlNode *context, const QByteArray &path) const { return Xml::NodeText(first(context, path)); }

    // Every element a path of child steps reaches, in document order.
    QList<const xmlNode *> all(const xmlNode *context, const QByteArray &path) const
    {
        QList<const xmlNode *> level{context};
        for (const QByteArray &step : path.split('/')) {
            QList<const xmlNode *> next;
            for (const xmlNode *n : level)
                next += children(n, step.constData());
            level = next;
        }
        return level;
    }

private:
    QByteArray fLegacy, fRootNs;
};

struct Person {
    QString num, surname, name, patronymic;
};

// The insurance number is normalised by CanonicalSnils, so rows carry one spelling of it whatever
// the file wrote.
Person readPerson(const LegacyDoc &d, const xmlNode *p)
{
    return {CanonicalSnils(d.text(p, "СтраховойНомер")), d.text(p, "ФИО/Фамилия"), d.text(p, "ФИО/Имя"), d.text(p, "ФИО/Отчество")};
}

TEmplData personRow(const Person &p)
{
    TEmplData r;
    r.InsNum = p.num;
    r.Surname = p.surname;
    r.Name = p.name;
    r.Patronymic = p.patronymic;
    return r;
}

// Rounds to two decimals and prints in 'g' form, which drops trailing zeros. Example: 7 hours and
// 20 minutes is 7.3333…, which becomes 733.33 → 733 → 7.33 and prints "7.33"; 2.5 prints "2.5".
QString hoursText(double hours)
{
    return QString::number(std::round(hours * 100) / 100, 'g', 15);
}

// One row per ПериодРаботы that yields a basis code. The person's name and number are copied into
// each row.
void LoadSzv41(const LegacyDoc &d, const xmlNode *p, QList<TEmplData> &rows)
{
    const Person person = readPerson(d, p);
    for (const xmlNode *period : d.all(p, "ВсеПериодыРаботы/ПериодРаботы")) {
        QString b1, b2, position, rate;
        const QString start = d.text(period, "ОсновнаяСтрока/ДатаНачалаПериода");
        const QString end = d.text(period, "ОсновнаяСтрока/ДатаКонцаПериода");
        // Paths are taken from the period, so the line name passed in selects the main or the
        // additional lines.
        auto readLine = [&](const QByteArray &line) {
            const QByteArray base = line + "/ОсобенностиУчета/";
            // An ОУТ basis becomes the main code, together with its list position when that is
            // present.
            if (const xmlNode *oyt = d.first(period, base + "ОсобыеУсловияТруда/ОснованиеОУТ")) {
                b1 = Xml::NodeText(oyt);
                if (const xmlNode *pos = d.first(period, base + "ОсобыеУсловияТруда/ПозицияСписка"))
                    position = Xml::NodeText(pos);
            }
            if (const xmlNode *vl = d.first(period, base + "ВыслугаЛет/ОснованиеВЛ")) {
                (b1.isEmpty() ? b1 : b2) = Xml::NodeText(vl);
                if (const xmlNode *r = d.first(period, base + "ВыслугаЛет/ДоляСтавки"))
                    rate = Xml::NodeText(r);
            }
        };
        readLine("ОсновнаяСтрока");
        // An additional line with its own working conditions replaces what the main line said.
        if (d.has(period, "ДополнительныеСтроки/ОсобенностиУчета/ОсобыеУсловияТруда/ОснованиеОУТ"))
            readLine("ДополнительныеСтроки");
        // Periods with neither an ОУТ nor a ВЛ basis produce no row.
        if (b1.isEmpty())
            continue;
        TEmplData r = personRow(person);
        r.Code = b1;
        r.Start = start;
        r.Finish = end;
        r.ListCode = position;
        r.AddCode = b2;
        r.Rate = rate;
        rows.append(r);
    }
}

// Selects the rule differences inside LoadShared: which hours are read and how a ВЛ basis counts.
enum class Shared { Szv61, Szv64, Rsv1 };

// СЗВ-6-1, СЗВ-6-4 and РСВ-1 share one layout and differ in a few rules.
void LoadShared(const LegacyDoc &d, const xmlNode *p, Shared kind, QList<TEmplData> &rows)
{
    // One row per СтажевыйПериод with a code. Codes are gathered from all its ЛьготныйСтаж
    // elements in order, while position, months, days and comment keep the values of the last
    // privilege read.
    const Person person = readPerson(d, p);
    for (const xmlNode *period : d.children(p, "СтажевыйПериод")) {
        const QString start = d.text(period, "ДатаНачалаПериода");
        const QString end = d.text(period, "ДатаКонцаПериода");
        QStringList codes;
        QString comment, position, months, days, rate;
        double hours = 0;
        for (const xmlNode *priv : d.children(period, "ЛьготныйСтаж")) {
            // u may be nullptr when the privilege has no ОсобенностиУчета; the lookups below then
            // give nothing.
            const xmlNode *u = d.first(priv, "ОсобенностиУчета");
            const QString oyt = d.text(u, "ОсобыеУсловияТруда/ОснованиеОУТ");
            if (!oyt.isEmpty())
                codes << oyt;
            position = d.text(u, "ОсобыеУсловияТруда/ПозицияСписка");
            months = d.text(u, "ИсчисляемыйСтаж/ВыработкаКалендарная/ВсеМесяцы");
            days = d.text(u, "ИсчисляемыйСтаж/ВыработкаКалендарная/ВсеДни");
            QString h, m;
            // Only СЗВ-6-1 reads hours and minutes even when there is no ВЛ basis.
            if (kind == Shared::Szv61) {
                h = d.text(u, "ВыслугаЛет/ВыработкаВчасах/Часы");
                m = d.text(u, "ВыслугаЛет/ВыработкаВчасах/Минуты");
            }
            const xmlNode *vl = d.first(u, "ВыслугаЛет/ОснованиеВЛ");
            const QString vlCode = Xml::NodeText(vl);
            // For РСВ-1 a ВЛ basis counts only when its text is non-empty. For the other two
            // kinds, the presence of the element is enough, even with empty text.
            if (kind == Shared::Rsv1 ? !vlCode.isEmpty() : vl != nullptr) {
                codes << vlCode;
                rate = d.text(u, "ВыслугаЛет/ДоляСтавки");
                h = d.text(u, "ВыслугаЛет/ВыработкаВчасах/Часы");
                m = d.text(u, "ВыслугаЛет/ВыработкаВчасах/Минуты");
            }
            // Minutes become a fraction of an hour: Часы 5 and Минуты 30 give 5.5.
            const double teacherHours =
                (h.isEmpty() ? 0 : NsXml::toNumber(h)) + (m.isEmpty() ? 0 : NsXml::toNumber(m) / 60);
            bool teacher = false;
            // Every code gathered so far for this period is checked, so once one teacher basis is
            // seen, later privileges also count as a teacher's.
            for (const QString &c : codes)
                teacher = teacher || isTeacherBasis(c);
            bool last = false;
            // РСВ-1 takes the hours of the first teacher privilege and stops. The other kinds add
            // up the hours of every teacher privilege.
            if (teacher) {
                if (kind == Shared::Rsv1) {
                    hours = teacherHours;
                    last = true; // a teacher's period takes its hours from here
                } else {
                    hours += teacherHours;
                }
            }
            // While no teacher hours are counted, the hours and minutes texts go into the months
            // and days columns; that is why the row fields are MonthsOrHours and DaysOrMinutes.
            if (hours == 0) {
                if (!h.isEmpty())
                    months = h;
                if (!m.isEmpty())
                    days = m;
            }
            comment = d.text(u, "ДекретДети");
            if (last)
                break;
        }
        // value(0) is empty when no code was gathered, and then the period produces no row.
        if (codes.value(0).isEmpty())
            continue;
        TEmplData r = personRow(person);
        r.Code = codes[0];
        r.Start = start;
        r.Finish = end;
        r.ListCode = position;
        // Only the first two gathered codes reach the row.
        if (codes.size() >= 2)
            r.AddCode = codes[1];
        r.Rate = rate;
        r.MonthsOrHours = months;
        r.DaysOrMinutes = days;
        r.Comment = comment;
        if (hours != 0)
            r.TeacherHours = hoursText(hours);
        rows.append(r);
    }
}

} // namespace

namespace {

// The four documents of the legacy format, by the type the file names, with the element of their
// persons.
struct LegacyType {
    const char *type;
    const char *person;
};
// The index order is the one readLegacyPerson switches on: 0 for ИС СЗВ-4-1, 1 for СЗВ-6-1, 2 for
// СЗВ-6-4, 3 for РСВ-1. Each type name is also the person element's name.
const LegacyType kLegacyTypes[] = {
    {"ИС_СЗВ-4-1", "ИС_СЗВ-4-1"},
    {"СВЕДЕНИЯ_О_СТРАХОВЫХ_ВЗНОСАХ_И_СТРАХОВОМ_СТАЖЕ_ЗЛ", "СВЕДЕНИЯ_О_СТРАХОВЫХ_ВЗНОСАХ_И_СТРАХОВОМ_СТАЖЕ_ЗЛ"},
    {"СВЕДЕНИЯ_О_СУММЕ_ВЫПЛАТ_О_СТРАХОВЫХ_ВЗНОСАХ_И_СТРАХОВОМ_СТАЖЕ_ЗЛ",
     "СВЕДЕНИЯ_О_СУММЕ_ВЫПЛАТ_О_СТРАХОВЫХ_ВЗНОСАХ_И_СТРАХОВОМ_СТАЖЕ_ЗЛ"},
    {"СВЕДЕНИЯ_О_СУММЕ_ВЫПЛАТ_И_СТРАХОВОМ_СТАЖЕ_ЗЛ", "СВЕДЕНИЯ_О_СУММЕ_ВЫПЛАТ_И_СТРАХОВОМ_СТАЖЕ_ЗЛ"},
};
// Must equal the number of entries in kLegacyTypes, since it bounds every loop over them and sizes
// fReadings.
constexpr int kLegacyTypeCount = 4;

void readLegacyPerson(const LegacyDoc &d, const xmlNode *person, int type, QList<TEmplData> &rows)
{
    switch (type) {
    case 0: LoadSzv41(d, person, rows); break;
    case 1: LoadShared(d, person, Shared::Szv61, rows); break;
    case 2: LoadShared(d, person, Shared::Szv64, rows); break;
    default: LoadShared(d, person, Shared::Rsv1, rows); break;
    }
}

// The file read as a stream, one person at a time. The type of its documents may stand anywhere
// (it usually comes first, in the inventory), so the persons of every type are read, each into rows
// of their own, and the type decides at the end.
class LegacyStream : public Xml::SubtreeHandler {
public:
    // Only these two roots set fDoc. Without it, keep refuses every element and finish reports
    // that the file has no name-list data.
    void rootStarted(const xmlNode *root) override
    {
        const QString rootName = Xml::nodeName(root);
        if (rootName == QStringLiteral("ФайлТВН") || rootName == QStringLiteral("ЭДТВН"))
            fDoc.emplace(root);
    }
    // A type element is kept wherever it stands. A person element is kept for each type whose
    // reading has not failed yet.
    bool keep(const xmlNode *element) override
    {
        if (!fDoc)
            return false;
        if (isTypeElement(element))
            return true;
        for (int t = 0; t < kLegacyTypeCount; ++t)
            if (!fReadings[t].failure && fDoc->matches(element, kLegacyTypes[t].person))
                return true;
        return false;
    }
    void kept(const xmlNode *element) override
    {
        // The whole kept subtree is visited, so a type element or person element nested inside a
        // kept one is also handled.
        visitAll(element, [&](const xmlNode *n) {
            if (isTypeElement(n))
                noteType(n);
            for (int t = 0; t < kLegacyTypeCount; ++t) {
                Reading &r = fReadings[t];
                if (r.failure || !fDoc->matches(n, kLegacyTypes[t].person))
                    continue;
                // A SomratError while reading one type is stored rather than thrown, so the other
                // types go on. It only matters if finish picks that type.
                try {
                    readLegacyPerson(*fDoc, n, t, r.rows);
                } catch (const SomratError &) {
                    r.failure = std::current_exception();
                }
                // Exceeding the row limit is not stored. The throw sits outside the try, so it
                // leaves kept and ends the reading at once.
                if (r.rows.size() > kMaxNameListRows)
                    throw SomratError(tooManyRowsMessage());
            }
        });
    }

    // What the reading gives once the whole file is read: the messages, the rows appended.
    QStringList finish(QList<TEmplData> &rows)
    {
        if (!fDoc)
            return {kNoNameListData};
        // The type is looked for as written without a prefix first, then in the legacy namespace
        // under any prefix.
        const std::optional<QString> type = fPlainType ? fPlainType : fLegacyType;
        if (!type)
            return {QStringLiteral("Невозможно определить тип загружаемых сведений\n\r(не найден тег "
                                   "ФайлТВН\\ПачкаВходящихДокументов\\ВХОДЯЩАЯ_ОПИСЬ\\СоставДокументов\\ТипДокумента")};
        for (int t = 0; t < kLegacyTypeCount; ++t) {
            if (*type != QString::fromUtf8(kLegacyTypes[t].type))
                continue;
            // The rows are moved out before the stored failure is rethrown, so the rows read
            // before it reach the caller.
            rows += std::move(fReadings[t].rows);
            if (fReadings[t].failure)
                std::rethrow_exception(fReadings[t].failure);
            return {};
        }
        // The type named does not match any of the four, and the message quotes it.
        return {QStringLiteral("Тип документов в указанном Вами файле неподходящий.\n\rТребуется ИС СЗВ-4-1 или "
                               "СЗВ-6-1 или СЗВ-6-4 или РСВ-1, в файле - ") +
                *type};
    }

private:
    struct Reading {
        QList<TEmplData> rows;
        std::exception_ptr failure;
    };

    // Matched by local name alone, in any namespace. noteType decides which occurrences count.
    static bool isTypeElement(const xmlNode *n)
    {
        return n->type == XML_ELEMENT_NODE && Xml::localName(n) == QStringLiteral("ТипДокумента");
    }
    void noteType(const xmlNode *n)
    {
        // An element without a prefix counts as plain, whether it has no namespace or a default
        // one. Prefixed elements outside the legacy namespace are ignored.
        const bool plain = !n->ns || !n->ns->prefix;
        if (plain && !fPlainType)
            fPlainType = Xml::NodeText(n);
        else if (!plain && !fLegacyType && n->ns->href &&
                 QString::fromUtf8(reinterpret_cast<const char *>(n->ns->href)) == kFundLegacyNamespace)
            fLegacyType = Xml::NodeText(n);
    }
    // The element itself and every element below it, in document order.
    template <class Visit> static void visitAll(const xmlNode *element, Visit &&visit)
    {
        visit(element);
        Xml::walkBelow(element, [&](const xmlNode *n) {
            if (n->type == XML_ELEMENT_NODE)
                visit(n);
            return true;
        });
    }

    // Set only by rootStarted for a recognised root; its presence tells finish that the file was
    // of this kind.
    std::optional<LegacyDoc> fDoc;
    Reading fReadings[kLegacyTypeCount];
    std::optional<QString> fPlainType, fLegacyType;
};

} // namespace

// Any SomratError, whether from parser messages, the row limit or a type's stored failure, becomes
// a single message naming the file. Rows appended before it stay in rows.
QStringList LoadFromOldPD(const QString &fileName, QList<TEmplData> &rows)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    try {
        LegacyStream stream;
        const QList<Xml::Message> messages = Xml::readSubtrees(fileName, BoundedFile::kIsFileLimit, stream);
        if (!messages.isEmpty())
            throw SomratError(Xml::messagesText(messages));
        return stream.finish(rows);
    } catch (const SomratError &e) {
        return {kAnalysisFailed + shown + QStringLiteral(": ") + e.message()};
    }
}

// ---- legacy text files ---------------------------------------------------------------------------

namespace {

// None means that a line carries no marker, or that the file has none at all.
enum class Codec { None, Cp1251, Cp866, Utf8 };

// The encoding a marker line is written in, by its first bytes.
Codec markerCodec(const QByteArray &line)
{
    // Each entry pairs an encoding with the byte form of its person marker and its period marker,
    // quotes included, as written at the very start of a line.
    static const struct {
        Codec codec;
        QByteArray person, period;
    } markers[] = {
        {Codec::Utf8, QStringLiteral("\"ИН41\"").toUtf8(), QStringLiteral("\"СТАЖ\"").toUtf8()},
        {Codec::Cp1251,
         QByteArray("\"\xC8\xCD"
                    "41\""),
         QByteArray("\"\xD1\xD2\xC0\xC6\"")},
        {Codec::Cp866,
         QByteArray("\"\x88\x8D"
                    "41\""),
         QByteArray("\"\x91\x92\x80\x86\"")},
    };
    // Entries are tried in order, and the first whose person or period marker begins the line
    // decides.
    for (const auto &m : markers)
        if (line.startsWith(m.person) || line.startsWith(m.period))
            return m.codec;
    return Codec::None;
}

// The quoted fields of a line, separated by commas; quotes inside a field are kept.
QStringList quotedFields(const QString &line)
{
    QStringList fields;
    qsizetype i = 0;
    while (i <= line.size())
        fields << cutQuotedField(line, i, QLatin1Char(',')).toString();
    return fields;
}

} // namespace

namespace {

// The name of a field of a marker line in messages.
QString legacyFieldName(bool person, qsizetype index)
{
    static const QString personFields[] = {QString(), QStringLiteral("Страховой номер"), QStringLiteral("Фамилия"),
                                           QStringLiteral("Имя"), QStringLiteral("Отчество")};
    static const QString periodFields[] = {QString(),
                                           QString(),
                                           QStringLiteral("Дата начала периода"),
                                           QStringLiteral("Дата окончания периода"),
                                           QStringLiteral("Код льготы"),
                                           QStringLiteral("Позиция списка")};
    // The bounds checks keep larger indices from reading past the two tables.
    const QString known =
        person ? (index < 5 ? personFields[index] : QString()) : (index < 6 ? periodFields[index] : QString());
    return known.isEmpty() ? QStringLiteral("№ %1").arg(index + 1) : known;
}

// The encoding the marker lines of the file are written in; a message when they disagree.
Codec fileCodec(TextLines &lines, const QString &shown, QString &error)
{
    // A whole pass over the file. Lines without a marker are ignored, the first marker sets the
    // encoding, and the result stays None when no marker is found.
    Codec codec = Codec::None;
    QByteArray l;
    while (lines.next(l)) {
        const Codec c = markerCodec(l);
        if (c == Codec::None)
            continue;
        // A later marker in another encoding fails with the number of the line where the encodings
        // first disagree.
        if (codec != Codec::None && c != codec) {
            error = QStringLiteral("Файл %1 записан в разных кодировках (строка %2). Сохраните весь файл в одной "
                                   "кодировке: Windows-1251, CP866 или UTF-8.")
                        .arg(shown)
                        .arg(lines.number());
            return Codec::None;
        }
        codec = c;
    }
    return codec;
}

// Why the fields of a line are refused (a field over the limit, or a line cut short); empty when
// they are read.
QString refusedFields(const QStringList &f, const TextLines &lines, const QString &fileName)
{
    // The first field picks which field names to use: the person line's, or otherwise the period
    // line's.
    const bool person = f.value(0) == QStringLiteral("ИН41");
    // Field lengths are counted in UTF-16 units of the decoded text, checked before the line's own
    // cut, so an over-long value is reported first.
    for (qsizetype i = 0; i < f.size(); ++i)
        if (f[i].size() > BoundedFile::kValueLimit)
            return BoundedFile::valueTooLong(fileName, lines.number(), legacyFieldName(person, i),
                                             BoundedFile::kValueLimit);
    // A line cut at the line limit is refused even when each of its fields fits.
    if (lines.cut())
        return BoundedFile::lineTooLong(fileName, lines.number(), lines.lineLimit());
    return {};
}

} // namespace

QStringList LoadFromTextPD(const QString &fileName, QList<TEmplData> &rows)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    QFile file;
    QString error;
    if (!BoundedFile::open(file, fileName, BoundedFile::kTextFileLimit, error))
        return {error};
    // One encoding for the whole file, told by its marker lines; lines in another one would come
    // out garbled. One pass decides it, the next reads the lines.
    TextLines lines(file);
    // The first pass reads through to the end, so the lines must be rewound before the second
    // pass.
    const Codec codec = fileCodec(lines, shown, error);
    if (!error.isEmpty())
        return {error};
    // A failure in the first pass, or a failed rewind, is reported the same way as a read failure.
    if (lines.failed() || !lines.rewind())
        return {QStringLiteral("Не удается прочитать файл ") + shown};
    // A file without any marker line gives no rows and no message.
    if (codec == Codec::None)
        return {}; // no person: nothing found
    // Stateless, so each line decodes on its own without carrying bytes over from the previous
    // line. A named codec may be missing in the Qt build, which isValid reports.
    QStringDecoder decoder(codec == Codec::Utf8     ? "UTF-8"
                           : codec == Codec::Cp1251 ? "windows-1251"
                                                    : "IBM866",
                           QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return {QStringLiteral("Кодировка файла %1 не поддерживается").arg(shown)};
    Person person;
    bool havePerson = false;
    QByteArray l;
    while (lines.next(l)) {
        // Only marker lines are decoded and read; every other line is skipped.
        const Codec c = markerCodec(l);
        if (c == Codec::None)
            continue;
        const QString line = decoder.decode(l);
        if (decoder.hasError())
            return {QStringLiteral("Строка %1 файла %2 не записана в кодировке UTF-8, как остальные")
                        .arg(lines.number())
                        .arg(shown)};
        const QStringList f = quotedFields(line);
        if (const QString refusal = refusedFields(f, lines, fileName); !refusal.isEmpty())
            return {refusal};
        // A person line replaces the current person, so period lines that follow it belong to that
        // person until the next person line.
        if (f.value(0) == QStringLiteral("ИН41")) {
            person = {CanonicalSnils(f.value(1)), f.value(2), f.value(3), f.value(4)};
            havePerson = true;
            continue;
        }
        // Period lines before the first person line are dropped.
        if (!havePerson)
            continue;
        // Field 4 holds the privilege code, with field 10 used when 4 is empty. A period line with
        // neither produces no row.
        QString code = f.value(4);
        if (code.isEmpty())
            code = f.value(10);
        if (code.isEmpty())
            continue;
        TEmplData r = personRow(person);
        r.Code = code;
        // Dates written with slashes are turned to dots, so "01/02/2003" becomes "01.02.2003".
        r.Start = QString(f.value(2)).replace(QLatin1Char('/'), QLatin1Char('.'));
        r.Finish = QString(f.value(3)).replace(QLatin1Char('/'), QLatin1Char('.'));
        r.ListCode = f.value(5);
        rows.append(r);
    }
    // A read failure in the second pass is reported after the rows read so far were appended.
    if (lines.failed())
        return {QStringLiteral("Не удается прочитать файл ") + shown};
    return {};
}
