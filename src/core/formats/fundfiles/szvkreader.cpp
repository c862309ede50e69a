/*
 * Reads СЗВ-К files into SzvkPeriod records. readSzvkPeriods first checks the document kind, then
 * streams the file through Xml::readSubtrees with an SzvkStream. The stream keeps each ЗЛ subtree,
 * drops persons whose SNILS differs from the one asked for, and readPeriod expands each
 * СтажевыйПериод into one record per privilege code, or one without a code. Failures while reading
 * are rethrown with the file name.
 */
#include "formats/fundfiles/szvkreader.h"

#include "app/boundedfile.h"
#include "app/error.h"
#include "formats/fundfiles/isfile.h"
#include "formats/fundfiles/nsxml.h"
#include "model/snils.h"
#include "xml/xmldoc.h"

#include <QDir>

namespace {

const QString kDocument = QStringLiteral("СЗВ-К");

// The text of the element reached by local names, step by step over child elements.
QString textAt(const xmlNode *from, std::initializer_list<const char *> path)
{
    const xmlNode *n = from;
    for (const char *step : path) {
        n = Xml::firstChildElement(n, QString::fromUtf8(step));
        if (!n)
            return QString();
    }
    return Xml::NodeText(n).trimmed();
}

class SzvkStream : public Xml::SubtreeHandler {
public:
    explicit SzvkStream(const QString &snils) : fSnils(snils) {}

    void rootStarted(const xmlNode *) override {}
    bool keep(const xmlNode *element) override { return Xml::localName(element) == QStringLiteral("ЗЛ"); }
    void kept(const xmlNode *person) override
    {
        SzvkPeriod base;
        base.snils = CanonicalSnils(textAt(person, {"СНИЛС"}));
        // An empty fSnils keeps every person. Otherwise both sides are canonical forms, so
        // differing spellings of one number still match.
        if (!fSnils.isEmpty() && base.snils != fSnils)
            return;
        base.fam = textAt(person, {"ФИО", "Фамилия"});
        base.nam = textAt(person, {"ФИО", "Имя"});
        base.ot = textAt(person, {"ФИО", "Отчество"});
        for (const xmlNode *period : Xml::childElements(person, QStringLiteral("СтажевыйПериод")))
            readPeriod(base, period);
    }

    std::vector<SzvkPeriod> periods;

private:
    // p is taken by value so that each period fills its own copy of the person's fields.
    void readPeriod(SzvkPeriod p, const xmlNode *period)
    {
        p.from = NsXml::isoDateValue(textAt(period, {"Период", "С"}));
        p.to = NsXml::isoDateValue(textAt(period, {"Период", "По"}));
        const QList<xmlNodePtr> privileges = Xml::childElements(period, QStringLiteral("ЛьготныйСтаж"));
        // A period with no ЛьготныйСтаж still gives one record, with an empty code.
        if (privileges.isEmpty())
            periods.push_back(p);
        for (const xmlNode *privilege : privileges) {
            SzvkPeriod r = p;
            r.territory = textAt(privilege, {"ТУ", "Основание"});
            const QString code = textAt(privilege, {"ОУТ", "Код"});
            const QString longService = textAt(privilege, {"ВЛ", "Основание"});
            const QString rate = textAt(privilege, {"ВЛ", "ДоляСтавки"});
            // An ОУТ record is added when there is a code or when there is no ВЛ basis, so a
            // privilege with neither still gives one record with an empty code.
            if (!code.isEmpty() || longService.isEmpty()) {
                r.code = code;
                periods.push_back(r);
            }
            // A ВЛ basis adds a second record with its rate. ОУТ "A" with ВЛ "B" and rate 0.5
            // gives two records: A at rate 0 and B at rate 0.5, both with the same territory.
            if (!longService.isEmpty()) {
                r.code = longService;
                r.rate = rate.isEmpty() ? 0 : NsXml::toNumber(rate);
                periods.push_back(r);
            }
        }
    }

    QString fSnils;
};

} // namespace

bool isSzvkFile(const QString &path)
{
    return documentWithoutPeriods(path) == kDocument;
}

std::vector<SzvkPeriod> readSzvkPeriods(const QString &path, const QString &snils)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!isSzvkFile(path))
        throw SomratError(QStringLiteral("Файл %1 не является документом СЗВ-К").arg(shown));
    // The requested number is trimmed and canonicalised, so it compares with the canonical SNILS
    // read from each person.
    SzvkStream stream(snils.isEmpty() ? QString() : CanonicalSnils(snils.trimmed()));
    // Parser messages and errors thrown by the handler are both rethrown with the file name in
    // front.
    try {
        const QList<Xml::Message> messages = Xml::readSubtrees(path, BoundedFile::kIsFileLimit, stream);
        if (!messages.isEmpty())
            throw SomratError(Xml::messagesText(messages));
    } catch (const SomratError &e) {
        throw SomratError(QStringLiteral("Ошибка при чтении файла ") + shown + QStringLiteral(": ") + e.message());
    }
    return std::move(stream.periods);
}
