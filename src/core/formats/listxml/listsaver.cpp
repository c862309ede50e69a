/*
 * Writes a list file. ListXmlWriter gathers the XML text in one QString buffer, escaping every
 * value as it goes, and flush encodes each piece of about a million characters into Windows-1251
 * bytes and writes it to the device, stopping with SomratError at the first character the code
 * page cannot hold. Call writeHead, then writeSubdivision for each subdivision, then writeTail, in
 * that order: the head opens the root, list and organisation elements that the tail closes, and
 * only writeTail forces the last piece out. TListSaver::save feeds the writer one subdivision at a
 * time from the database into an OutputFile that is committed only when complete, and listToXml
 * does the same from a list in memory into a QBuffer. ListXmlOptions::standard builds the
 * classifier and the hours bases once per run.
 */
#include "formats/listxml/listsaver.h"

#include "app/datetext.h"
#include "app/error.h"
#include "app/outputfile.h"
#include "app/progresshider.h"
#include "app/textcodec.h"
#include "app/version.h"
#include "db/liststore.h"
#include "model/codelists.h"
#include "xml/schemaenums.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

#include <array>
#include <memory>
#include <mutex>

namespace {

// Every line of the file ends in CR LF, whatever the platform.
const QString kEol = QStringLiteral("\r\n");

// Texts are gathered and encoded in pieces of about this many characters.
constexpr qsizetype kFlushChars = 1 << 20;

// Scans the value before any copy is made, so escaped can return the value itself when it holds no
// special character; the double quote counts only for attributes.
bool needsEscape(const QString &v, bool quotes)
{
    for (const QChar c : v) {
        const char16_t u = c.unicode();
        if (u == '&' || u == '<' || u == '>' || (quotes && u == '"'))
            return true;
    }
    return false;
}

// Appends the value escaped: the file's text is gathered piece by piece in one buffer, and a value
// needing no escape is copied as it stands.
void appendEscaped(QString &out, QStringView value, bool quotes)
{
    // from marks the start of the run not yet copied, and each special character appends that run
    // and then its entity. For example, "a&b" appends "a", then "&amp;", then the tail "b".
    qsizetype from = 0;
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        QLatin1StringView entity;
        switch (value[i].unicode()) {
        case '&': entity = QLatin1StringView("&amp;"); break;
        case '<': entity = QLatin1StringView("&lt;"); break;
        case '>': entity = QLatin1StringView("&gt;"); break;
        // Inside element text a double quote stays as it is, so the loop goes on without cutting
        // the run.
        case '"':
            if (!quotes)
                continue;
            entity = QLatin1StringView("&quot;");
            break;
        default: continue;
        }
        out.append(value.sliced(from, i - from));
        out.append(entity);
        from = i + 1;
    }
    // Appends the rest after the last special character, or the whole value when there was none.
    out.append(value.sliced(from));
}

QString escaped(const QString &value, bool quotes)
{
    if (!needsEscape(value, quotes))
        return value;
    QString r;
    // Leaves room for a few entities beyond the value's own length.
    r.reserve(value.size() + 16);
    appendEscaped(r, value, quotes);
    return r;
}

// Gives the attribute with its leading blank, ready to be joined after the element name or after
// another attribute.
QString attr(const QString &name, const QString &value)
{
    QString r = QLatin1Char(' ') + name + QStringLiteral("=\"");
    appendEscaped(r, value, true);
    r += QLatin1Char('"');
    return r;
}

// Empty values leave the attribute out.
QString optAttr(const QString &name, const QString &value)
{
    return value.isEmpty() ? QString() : attr(name, value);
}

bool isEmptyDate(const QString &t)
{
    return DateText::isEmpty(t);
}

// Only 3, 6 and 9 keep their number; any other value, 12, 0 and -1 included, gives "0" in the file
// name.
QString periodCode(int period)
{
    return (period == 3 || period == 6 || period == 9) ? QString::number(period) : QStringLiteral("0");
}

// The actual-time codes that carry ФактическиОтработано, written exactly so.
bool hasActualTime(const QString &stag)
{
    // The comparison is exact: a code in another letter case, or with blanks, gets no
    // ФактическиОтработано element.
    return stag == QStringLiteral("ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ") || stag == QStringLiteral("ВОДОЛАЗ") ||
           stag == QStringLiteral("УИК104") || stag == QStringLiteral("ПОЛЕ");
}

// An empty actual time is written as 0, because both inner elements are always written once
// ФактическиОтработано is.
QString orZero(const QString &v)
{
    return v.isEmpty() ? QStringLiteral("0") : v;
}

} // namespace

// ---- options -------------------------------------------------------------------------------------

const ListXmlOptions &ListXmlOptions::standard()
{
    // The mutex makes the first call build the options once, even when several threads ask at the
    // same time; later calls only return them.
    static std::mutex m;
    static std::unique_ptr<ListXmlOptions> options;
    const std::lock_guard lock(m);
    if (!options) {
        // The options are built in a local object and moved in only when complete, so if reading
        // the schema throws, options stays empty and the next call tries again.
        auto o = std::make_unique<ListXmlOptions>();
        const SchemaEnums schema;
        // A missing enumeration gives an empty list, and then no code is mapped.
        const QStringList codes = schema.values(QStringLiteral("КлассификаторПрофессий")).value_or(QStringList());
        // The first value of the classifier is no code.
        for (qsizetype i = 1; i < codes.size(); ++i)
            o->listPositions.insert(codes.at(i).toLower(), codes.at(i));
        const checks::CodeLists &lists = checks::codeLists();
        // workPeriod treats the bases of both code lists alike: their actual time is written in
        // hours and minutes.
        o->hoursBases = lists.forcedFactTime.entries() + lists.forcedFactHours.entries();
        o->version = ShortVersion();
        options = std::move(o);
    }
    return *options;
}

// ---- texts ---------------------------------------------------------------------------------------

QString listFileName(const TTheList &org)
{
    // For example, registration number "12/3" with period 6 gives a name ending in
    // "-P-6-ORG-12_3.XML".
    QString name = QStringLiteral("PERECH-Y-") + org.year + QStringLiteral("-P-") + periodCode(org.period) +
                   QStringLiteral("-ORG-") + org.num + QStringLiteral(".XML");
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return name;
}

QString normalizeListDate(const QString &text)
{
    const QString t = text.trimmed();
    // The empty date mask gives an empty string, so putOptAttr then leaves an optional date
    // attribute out.
    if (isEmptyDate(t))
        return QString();
    // Only dd.mm.yy gets its century: "1.1.2024" has eight characters as well.
    static const QRegularExpression shortYear(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d$"));
    // For example, "31.12.99" becomes "31.12.2099", while "31.12.1999" and texts of any other
    // length pass unchanged.
    if (t.size() == 8 && shortYear.match(t).hasMatch())
        return t.left(6) + QStringLiteral("20") + t.right(2);
    return t;
}

QString escapeAttribute(const QString &value)
{
    return escaped(value, true);
}

QString escapeText(const QString &value)
{
    return escaped(value, false);
}

namespace {

// Encodes text into out; the index of the first character the file cannot hold (out is then
// incomplete), -1 when all were written.
qsizetype encodeInto(QStringView text, QByteArray &out)
{
    // out is sized to one byte per UTF-16 unit; a zero entry in the table ends the encoding at
    // that unit and leaves out only partly filled.
    const auto &table = listFileBytes();
    out.resize(text.size());
    char *dst = out.data();
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char b = table[src[i]];
        if (b == 0)
            return i;
        dst[i] = b;
    }
    return -1;
}

// The character at i as a whole (a surrogate pair is one).
char32_t characterAt(QStringView text, qsizetype i)
{
    // Reading on past a high surrogate lets the message name the whole character rather than half
    // of it; a lone surrogate is returned as it is.
    const char16_t u = text.utf16()[i];
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text.utf16()[i + 1]))
        return QChar::surrogateToUcs4(u, text.utf16()[i + 1]);
    return u;
}

// Where in the file's text the character at i stands: "элемента «Профессия»" or "атрибута «Фамилия»
// элемента «Работник»". Values are escaped, so the nearest angle bracket before it belongs to markup.
QString placeAt(QStringView text, qsizetype i)
{
    // Because every value is escaped, the last "<" before i opens the element in which the
    // character stands.
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'), i);
    if (open < 0)
        return {};
    qsizetype nameEnd = open + 1;
    // The element name runs up to a blank, a slash or the closing bracket.
    while (nameEnd < text.size() && !QStringLiteral(" />").contains(text[nameEnd]))
        ++nameEnd;
    const QString element = text.mid(open + 1, nameEnd - open - 1).toString();
    // A ">" after that "<" means the start tag is closed and the character lies in the element's
    // text; otherwise it lies in an attribute value. For example, in <Работник Фамилия="X the
    // character X finds no later ">", and the attribute name is read back from =" to the blank
    // before it, giving атрибута «Фамилия» элемента «Работник».
    if (text.lastIndexOf(QLatin1Char('>'), i) > open)
        return QStringLiteral("элемента «%1»").arg(element);
    const qsizetype eq = text.lastIndexOf(QStringLiteral("=\""), i);
    qsizetype attrStart = eq;
    while (attrStart > open && text[attrStart - 1] != QLatin1Char(' '))
        --attrStart;
    return QStringLiteral("атрибута «%1» элемента «%2»").arg(text.mid(attrStart, eq - attrStart).toString(), element);
}

} // namespace

// Encodes the whole text at once for a caller that already holds it; the writer instead calls
// encodeInto piece by piece.
QByteArray encodeListText(QStringView text)
{
    QByteArray out;
    const qsizetype bad = encodeInto(text, out);
    if (bad >= 0)
        throw SomratError(unwritableMessage(characterAt(text, bad)));
    return out;
}

// ---- writer --------------------------------------------------------------------------------------

ListXmlWriter::ListXmlWriter(QIODevice &out, const ListXmlOptions &options) : fOut(out), fOpt(options)
{
    // The buffer is flushed only once it reaches kFlushChars, and the record appended last can
    // carry it past that, so a quarter more is reserved to spare reallocation.
    fBuf.reserve(kFlushChars + kFlushChars / 4);
}

void ListXmlWriter::line(const QString &text)
{
    fBuf += text;
    fBuf += kEol;
}

// Writes a whole element on one line; the value is escaped without the double quote.
void ListXmlWriter::textElement(const QString &tag, const QString &value)
{
    fBuf += QLatin1Char('<');
    fBuf += tag;
    fBuf += QLatin1Char('>');
    appendEscaped(fBuf, value, false);
    fBuf += QStringLiteral("</");
    fBuf += tag;
    fBuf += QLatin1Char('>');
    fBuf += kEol;
}

void ListXmlWriter::put(const QString &text)
{
    fBuf += text;
}

void ListXmlWriter::putAttr(const QString &name, const QString &value)
{
    fBuf += QLatin1Char(' ');
    fBuf += name;
    fBuf += QStringLiteral("=\"");
    appendEscaped(fBuf, value, true);
    fBuf += QLatin1Char('"');
}

void ListXmlWriter::putOptAttr(const QString &name, const QString &value)
{
    if (!value.isEmpty())
        putAttr(name, value);
}

// Closes a start tag begun by put and putAttr, and ends its line.
void ListXmlWriter::endTag()
{
    fBuf += QLatin1Char('>');
    fBuf += kEol;
}

// Without force, a piece smaller than kFlushChars waits, so small records are written in large
// blocks; writeTail forces the rest out.
void ListXmlWriter::flush(bool force)
{
    if (!force && fBuf.size() < kFlushChars)
        return;
    QByteArray &bytes = fBytes;
    // The check before the export reports such a value; one that reaches the writer all the same
    // stops it rather than be changed in the file.
    if (const qsizetype bad = encodeInto(fBuf, bytes); bad >= 0)
        throw SomratError(unwritableMessage(characterAt(fBuf, bad)) + QStringLiteral(" (значение ") +
                          placeAt(fBuf, bad) + QLatin1Char(')'));
    // Emptied, not freed: the next piece is gathered in the same memory.
    fBuf.truncate(0);
    // A short write counts as a failure, and the device's own reason goes into the message.
    if (fOut.write(bytes) != bytes.size())
        throw SomratError(QStringLiteral("Ошибка записи в файл: ") + fOut.errorString());
}

// Writes up to two heating seasons and up to two navigation periods, each on its own line, with
// the dates given their full century.
void ListXmlWriter::periodElements(const TPeriodPairs &p)
{
    // The begin date alone decides whether a season or navigation period is written.
    for (int i : {1, 2})
        if (!isEmptyDate(p.getOtBeg(i)))
            line(QStringLiteral("<ОтопительныйСезон") + attr(QStringLiteral("ДатаНач"), normalizeListDate(p.getOtBeg(i))) +
                 attr(QStringLiteral("ДатаКон"), normalizeListDate(p.getOtEnd(i))) + QStringLiteral("/>"));
    for (int i : {1, 2})
        if (!isEmptyDate(p.getNavBeg(i)))
            line(QStringLiteral("<НавигационныйПериод") +
                 attr(QStringLiteral("ДатаНач"), normalizeListDate(p.getNavBeg(i))) +
                 attr(QStringLiteral("ДатаКон"), normalizeListDate(p.getNavEnd(i))) + QStringLiteral("/>"));
}

void ListXmlWriter::official(const QString &tag, const TOfficial *o)
{
    // An official without a name is left out whole, even when the post or the phone is filled.
    if (!o || o->fio.isEmpty())
        return;
    line(QLatin1Char('<') + tag + QLatin1Char('>'));
    textElement(QStringLiteral("ФИО"), o->fio);
    if (!o->post.isEmpty())
        textElement(QStringLiteral("Должность"), o->post);
    if (!o->phone.isEmpty())
        textElement(QStringLiteral("Телефон"), o->phone);
    line(QStringLiteral("</") + tag + QLatin1Char('>'));
}

void ListXmlWriter::writeHead(const TTheList &org, bool checked)
{
    // The declaration names Windows-1251, the code page that flush encodes into.
    line(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    line(QStringLiteral("<ПеречниЛьготныхПрофессий ВерсияФормата=\"1.25\"") +
         attr(QStringLiteral("ПрограммаПодготовкиДанных"), QStringLiteral("Сомрат версия ") + fOpt.version) +
         QLatin1Char('>'));

    QString list = QStringLiteral("<Перечень") + attr(QStringLiteral("ОтчетныйГод"), org.year);
    // A period of 0 or -1 leaves ОтчетныйПериод out; 12 is written as "0", and any other value as
    // its number, for example 9 as "9".
    if (org.period != 0 && org.period != -1)
        list += attr(QStringLiteral("ОтчетныйПериод"), org.period == 12 ? QStringLiteral("0") : QString::number(org.period));
    if (org.isProgrTotal)
        list += attr(QStringLiteral("НакопитИтогом"), QStringLiteral("1"));
    // Every file is written with the check status "not checked"; the checked flag only adds
    // ПровереноПриВыгрузке.
    list += attr(QStringLiteral("ДатаСоставления"), org.date) + attr(QStringLiteral("Тип"), org.listType) +
            attr(QStringLiteral("СогласованоСПрофсоюзом"), QString::number(org.accPK)) +
            attr(QStringLiteral("СтатусПроверки"), QStringLiteral("НЕ-ПРОВЕРЯЛСЯ"));
    if (checked)
        list += attr(QStringLiteral("ПровереноПриВыгрузке"), QStringLiteral("true"));
    line(list + QLatin1Char('>'));

    line(QStringLiteral("<Предприятие") + attr(QStringLiteral("РегНомер"), org.num) +
         attr(QStringLiteral("Наименование"), org.name) + optAttr(QStringLiteral("Адрес"), org.address) +
         optAttr(QStringLiteral("Тип"), org.orgType) + QLatin1Char('>'));
    if (!org.discript.isEmpty())
        textElement(QStringLiteral("Характеристика"), org.discript);
    const QString activity = org.getActivityAsString();
    if (!activity.isEmpty())
        textElement(QStringLiteral("ВидДеятельности"), activity);
    official(QStringLiteral("Директор"), org.dir.get());
    official(QStringLiteral("НачальникОтделаКадров"), org.bossOK.get());
    official(QStringLiteral("ПредседательПрофкома"), org.bossPK.get());
    periodElements(org);
    // The head stays in the buffer and goes out with the first subdivisions, unless it already
    // fills a piece.
    flush(false);
}

void ListXmlWriter::bases(const std::array<QString, 3> &basis)
{
    // A blank slot is left out; a filled one is written with its blanks.
    for (const QString &b : basis)
        if (!b.trimmed().isEmpty())
            textElement(QStringLiteral("ОснованиеЛьготы"), b);
}

void ListXmlWriter::position(const TListPosition &p)
{
    put(QStringLiteral("<Позиция"));
    putAttr(QStringLiteral("ДатаНач"), normalizeListDate(p.period.fBeg));
    putOptAttr(QStringLiteral("ДатаКон"), normalizeListDate(p.period.fEnd));
    putOptAttr(QStringLiteral("Тип"), p.posType);
    putOptAttr(QStringLiteral("СтатусПроверки"), p.chStatus);
    putOptAttr(QStringLiteral("ДатаПроведенияАттестацииРабочегоМеста"), p.attDate);
    putOptAttr(QStringLiteral("ДатаПроведенияСпециальнойОценкиРабочегоМеста"), p.specDate);
    endTag();
    textElement(QStringLiteral("Профессия"), p.proff);
    if (!p.discr.isEmpty())
        textElement(QStringLiteral("ХарактерРаботы"), p.discr);
    if (!p.okpdtr.isEmpty())
        textElement(QStringLiteral("НаименованиеПоОКПДТР"), p.okpdtr);
    bases(p.basis);
    // A known list position is written in the classifier's letter case; an unknown code goes out
    // as stored.
    if (!p.list12.isEmpty())
        textElement(QStringLiteral("ПозицияСписка"), fOpt.listPositions.value(p.list12.toLower(), p.list12));
    if (!p.dopTariff.isEmpty())
        textElement(QStringLiteral("ДополнительныйТариф"), p.dopTariff);
    if (!p.utClass.isEmpty())
        textElement(QStringLiteral("КлассУТ"), p.utClass);
    if (!p.docs.isEmpty())
        textElement(QStringLiteral("ПодтверждающиеДокументы"), p.docs);
    // The staff count and the actual count are required elements and are written even when empty.
    textElement(QStringLiteral("КоличествоШтат"), p.total);
    textElement(QStringLiteral("КоличествоФакт"), p.fact);
    if (!p.TerrCond.isEmpty())
        textElement(QStringLiteral("ТерриториальныеУсловия"), p.TerrCond);
    line(QStringLiteral("</Позиция>"));
}

void ListXmlWriter::workPeriod(const TWorkPeriod &w)
{
    put(QStringLiteral("<ПериодРаботы"));
    putAttr(QStringLiteral("ДатаНач"), normalizeListDate(w.period.fBeg));
    putAttr(QStringLiteral("ДатаКон"), normalizeListDate(w.period.fEnd));
    endTag();
    if (!w.post.isEmpty())
        textElement(QStringLiteral("Должность"), w.post);
    textElement(QStringLiteral("Профессия"), w.post_staff);
    bases(w.basis);
    if (!w.list12.isEmpty())
        textElement(QStringLiteral("ПозицияСписка"), fOpt.listPositions.value(w.list12.toLower(), w.list12));
    if (!w.dopTariff.isEmpty())
        textElement(QStringLiteral("ДополнительныйТариф"), w.dopTariff);
    if (!w.utClass.isEmpty())
        textElement(QStringLiteral("КлассУТ"), w.utClass);
    // A single blank stands for no basis of length of service and is left out, like an empty
    // value.
    if (!w.stag.isEmpty() && w.stag != QLatin1String(" "))
        textElement(QStringLiteral("ОснованиеИсчисленияСтажа"), w.stag);
    if (!w.rate.isEmpty())
        textElement(QStringLiteral("Ставка"), w.rate);
    if (!w.hours.isEmpty())
        textElement(QStringLiteral("Часы"), w.hours);
    // Only the four actual-time codes get ФактическиОтработано. ВОДОЛАЗ is always counted in
    // hours; the other codes are counted in hours only when one of the period's bases is among the
    // hours bases.
    if (hasActualTime(w.stag)) {
        bool inHours = w.stag == QStringLiteral("ВОДОЛАЗ");
        for (const QString &b : w.basis)
            inHours = inHours || fOpt.hoursBases.contains(b, Qt::CaseInsensitive);
        line(QStringLiteral("<ФактическиОтработано>"));
        // factMH and factDM hold hours and minutes, or months and days, according to the case
        // chosen above.
        if (inHours) {
            textElement(QStringLiteral("Часов"), orZero(w.factMH));
            textElement(QStringLiteral("Минут"), orZero(w.factDM));
        } else {
            textElement(QStringLiteral("Месяцев"), orZero(w.factMH));
            textElement(QStringLiteral("Дней"), orZero(w.factDM));
        }
        line(QStringLiteral("</ФактическиОтработано>"));
    }
    if (!w.comment.isEmpty())
        textElement(QStringLiteral("Примечание"), w.comment);
    if (!w.TerrCond.isEmpty())
        textElement(QStringLiteral("ТерриториальныеУсловия"), w.TerrCond);
    line(QStringLiteral("</ПериодРаботы>"));
}

void ListXmlWriter::employee(const TEmployee &e)
{
    put(QStringLiteral("<Работник"));
    putAttr(QStringLiteral("СтраховойНомер"), e.num);
    putAttr(QStringLiteral("Фамилия"), e.fam);
    putAttr(QStringLiteral("Имя"), e.nam);
    putAttr(QStringLiteral("Отчество"), e.ot);
    putOptAttr(QStringLiteral("ДатаПенс"), e.pensionDate);
    putOptAttr(QStringLiteral("Адрес"), e.address);
    putOptAttr(QStringLiteral("ДатаРождения"), e.birthDate);
    // An employee without a documentary check result is written as НЕ-ПРОВЕРЕНО, so the attribute
    // is always present.
    putAttr(QStringLiteral("РезультатДокументальнойПроверки"),
            e.docCheckResult.isEmpty() ? QStringLiteral("НЕ-ПРОВЕРЕНО") : e.docCheckResult);
    endTag();
    for (const TWorkPeriod &w : e.workPeriod)
        workPeriod(w);
    line(QStringLiteral("</Работник>"));
}

void ListXmlWriter::writeSubdivision(const TSubdivision &s, Progress *progress)
{
    line(QStringLiteral("<Подразделение") + attr(QStringLiteral("Номер"), s.num) +
         attr(QStringLiteral("Наименование"), s.name) + optAttr(QStringLiteral("Адрес"), s.address) +
         optAttr(QStringLiteral("ДатаПроведенияАттестацииРабочихМест"), s.attDate) +
         optAttr(QStringLiteral("ДатаПроведенияСпециальнойОценкиРабочихМест"), s.specDate) + QLatin1Char('>'));
    // The description has always been escaped as an attribute, double quotes included; the text
    // reads back the same.
    if (!s.discript.isEmpty())
        line(QStringLiteral("<Характеристика>") + escapeAttribute(s.discript) + QStringLiteral("</Характеристика>"));
    // The activity types are joined with single blanks, and trimmed drops the last blank.
    QString activity;
    for (const QString &a : s.actTypes)
        activity += a + QLatin1Char(' ');
    activity = activity.trimmed();
    if (!activity.isEmpty())
        textElement(QStringLiteral("ВидДеятельности"), activity);
    // Production and section share the line of whatever follows them.
    if (!s.manufName.isEmpty())
        fBuf += QStringLiteral("<Производство") + attr(QStringLiteral("Наименование"), s.manufName) +
                optAttr(QStringLiteral("Характеристика"), s.manufDiscr) + QStringLiteral("/>");
    fBuf += QStringLiteral("<Участок") + attr(QStringLiteral("Наименование"), s.sectName) +
            optAttr(QStringLiteral("Характеристика"), s.sectDiscr) + QStringLiteral("/>");
    periodElements(s);
    // Flushing after each position and each employee keeps the buffer near kFlushChars however
    // large the subdivision is.
    for (const TListPosition &p : s.pos) {
        if (progress)
            progress->step();
        position(p);
        flush(false);
    }
    // ПоименныйСписок is written only when the subdivision has employees.
    if (!s.empl.empty()) {
        line(QStringLiteral("<ПоименныйСписок>"));
        for (const TEmployee &e : s.empl) {
            if (progress)
                progress->step();
            employee(e);
            flush(false);
        }
        line(QStringLiteral("</ПоименныйСписок>"));
    }
    line(QStringLiteral("</Подразделение>"));
    flush(false);
}

void ListXmlWriter::writeTail()
{
    // Closes, in reverse order, the three elements that writeHead opened, then forces the last
    // piece out.
    line(QStringLiteral("</Предприятие>"));
    line(QStringLiteral("</Перечень>"));
    line(QStringLiteral("</ПеречниЛьготныхПрофессий>"));
    flush(true);
}

QByteArray listToXml(const TTheList &org, bool checked, const ListXmlOptions &options)
{
    // All pieces go into memory, so the result holds the whole file; no progress is stepped.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ListXmlWriter w(buffer, options);
    w.writeHead(org, checked);
    for (const TSubdivision &s : org.subdiv)
        w.writeSubdivision(s);
    w.writeTail();
    return buffer.data();
}

// ---- saver ---------------------------------------------------------------------------------------

TListSaver::TListSaver(Progress &progress, const ListXmlOptions &options) : fProgress(progress), fOpt(options)
{
}

QString TListSaver::save(const QString &dir, int list_id, bool checked)
{
    // Only the header is loaded first; it supplies the file name and the head elements.
    TTheList head;
    SilentProgress quiet;
    loadListHeader(list_id, head);
    const QString fileName = listFileName(head);
    const QString path = QDir(dir).filePath(fileName);

    fProgress.setPosition(0);
    // The maximum matches the steps of writeSubdivision: one per position and one per employee.
    fProgress.setMaximum(getPositionsCount(list_id) + getEmplsCount(list_id));
    fProgress.setText(QStringLiteral("Сохранение в файл ") + fileName + QStringLiteral("..."));
    fProgress.show();
    ProgressHider hider(fProgress);

    OutputFile file(path);
    if (!file.open())
        throw SomratError(QStringLiteral("Не удалось создать файл ") + QDir::toNativeSeparators(path) +
                          QStringLiteral(": ") + file.errorString());
    // Any SomratError from loading or writing cancels the file, so no partial file takes the
    // list's name, and the error is raised again with the path.
    try {
        ListXmlWriter w(file.device(), fOpt);
        w.writeHead(head, checked);
        // One subdivision in memory at a time keeps a list of any size within bounds.
        for (const int subdivId : subdivKeysInLoadOrder(list_id)) {
            TTheList part;
            // Each subdivision is loaded with quiet rather than fProgress, so only the writer
            // steps the visible progress.
            loadSubdivision(list_id, subdivId, part, quiet);
            for (const TSubdivision &s : part.subdiv)
                w.writeSubdivision(s, &fProgress);
        }
        w.writeTail();
    } catch (const SomratError &e) {
        file.cancel();
        throw SomratError(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(path) +
                          QStringLiteral(": ") + e.message());
    }
    // The commit gives the complete file its name; a failure here is reported with the file's
    // reason.
    if (!file.commit())
        throw SomratError(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(path) +
                          QStringLiteral(": ") + file.errorString());
    return fileName;
}
