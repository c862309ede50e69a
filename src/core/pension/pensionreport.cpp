/*
 * Turns computed rights into report variables and table rows. prepare fills the "pensionRight"
 * template with header variables, one master record per point of the law in fDataReport1, and
 * detail records in fDataReport2 that are linked to it by id. preparePerson fills "personRight"
 * with the card, the ledger's periods grouped by code, and the numbered explanation in
 * fDataReport3. inPeriod gives the order for both the report and the table, and serviceText and
 * remarks keep the report's cells and the table's cells identical.
 */
#include "pension/pensionreport.h"

#include "app/datetext.h"
#include "app/ui.h"
#include "app/version.h"
#include "reports/reportdata.h"

#include <QRegularExpression>

#include <algorithm>

namespace PensionReport {

QString pointCaption(const QString &point)
{
    // Three dotted numbers are read as article.part.item and placed in reverse order in the
    // caption: "30.1.2" gives item 2, part 1, article 30. Any other shape, an empty point
    // included, is returned unchanged.
    static const QRegularExpression shape(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)$"));
    const auto m = shape.match(point);
    if (!m.hasMatch())
        return point;
    return QStringLiteral("пункт %1 части %2 статьи %3 Федерального закона № 400-ФЗ")
        .arg(m.captured(3), m.captured(2), m.captured(1));
}

QString serviceText(const Pension::Result &result)
{
    QStringList parts;
    // One part per code in the order of result.service; an empty service list gives an empty text.
    for (const Pension::CodeService &s : result.service)
        parts << s.code + QLatin1Char(' ') + s.service.text();
    return parts.join(QStringLiteral("; "));
}

QString remarks(const PensionRightRow &row)
{
    // The computation's flags already say "прогноз" for a forecast.
    QStringList parts = row.result.flags;
    // The typed date is quoted as written, not normalized, so the user sees what the list holds.
    if (PensionList::differs(row))
        parts << QStringLiteral("в списке указана дата ") + row.employee.pens;
    return parts.join(QStringLiteral("; "));
}

// The rows in the period, by point and then by the date of right.
QList<const PensionRightRow *> inPeriod(const QList<PensionRightRow> &rows, const QDate &from, const QDate &to)
{
    QList<const PensionRightRow *> chosen;
    // Rows without a valid computed date are left out whatever the period; both ends of the period
    // are included.
    for (const PensionRightRow &r : rows)
        if (r.result.rightDate.isValid() && r.result.rightDate >= from && r.result.rightDate <= to)
            chosen.append(&r);
    // The sort is stable, so rows with the same point and date keep the order of the retirement
    // list. Points compare as strings, so "30.1.10" sorts before "30.1.2".
    std::stable_sort(chosen.begin(), chosen.end(), [](const PensionRightRow *a, const PensionRightRow *b) {
        if (a->result.point != b->result.point)
            return a->result.point < b->result.point;
        return a->result.rightDate < b->result.rightDate;
    });
    return chosen;
}

QStringList tableHeaders()
{
    return {QStringLiteral("Пункт"),         QStringLiteral("Стр. номер"),       QStringLiteral("Фамилия"),
            QStringLiteral("Имя"),           QStringLiteral("Отчество"),         QStringLiteral("Подразделение"),
            QStringLiteral("Дата рождения"), QStringLiteral("Специальный стаж"), QStringLiteral("Право"),
            QStringLiteral("Назначение"),    QStringLiteral("Примечание")};
}

QStringList tableCells(const PensionRightRow &row)
{
    const PensionEmployee &e = row.employee;
    // The cells follow tableHeaders column by column. The right and grant cells are the ones
    // PensionList::find wrote into the employee, so a row not built by find shows them empty.
    return {row.result.point,
            e.num,
            e.fam,
            e.nam,
            e.ot,
            e.sName.isEmpty() ? e.name : e.name + QStringLiteral(" / ") + e.sName,
            e.birth,
            serviceText(row.result),
            e.right,
            e.grant,
            remarks(row)};
}

namespace {

TSetVariables detail(const QString &groupId, int nn, const PensionRightRow &r)
{
    // One detail record: id ties it to the master record of its point, and nn is the running
    // number across the whole report.
    TSetVariables d;
    d.AddVariable(QStringLiteral("id"), groupId);
    d.AddVariable(QStringLiteral("nn"), QString::number(nn));
    const PensionEmployee &e = r.employee;
    d.AddVariable(QStringLiteral("sn"), e.num);
    d.AddVariable(QStringLiteral("fio"), QStringList{e.fam, e.nam, e.ot}.join(QLatin1Char(' ')).simplified());
    d.AddVariable(QStringLiteral("division"), e.sName.isEmpty() ? e.name : e.name + QStringLiteral(" / ") + e.sName);
    d.AddVariable(QStringLiteral("bDate"), e.birth);
    d.AddVariable(QStringLiteral("service"), serviceText(r.result));
    // Formatted without a validity check, because prepare passes only rows from inPeriod, which
    // all have a valid date.
    d.AddVariable(QStringLiteral("rightDate"), DateText::format(r.result.rightDate));
    d.AddVariable(QStringLiteral("grantDate"),
                  r.result.grantDate.isValid() ? DateText::format(r.result.grantDate) : QString());
    d.AddVariable(QStringLiteral("flags"), remarks(r));
    return d;
}

} // namespace

void prepare(TReportManager &report, const QString &orgName, const QString &regNum, const QString &year,
             const QDate &from, const QDate &to, bool forecast, const QList<PensionRightRow> &rows, Progress &progress)
{
    report.templateName = QStringLiteral("pensionRight");
    const QList<const PensionRightRow *> chosen = inPeriod(rows, from, to);
    progress.setPosition(0);
    // The maximum is the number of chosen rows, and the loop steps once per row.
    progress.setMaximum(int(chosen.size()));
    progress.setText(QStringLiteral("Подготовка данных для печати..."));
    progress.show();
    report.AddVar(QStringLiteral("orgName"), orgName);
    report.AddVar(QStringLiteral("regNum"), regNum);
    report.AddVar(QStringLiteral("year"), year);
    report.AddVar(QStringLiteral("from"), DateText::format(from));
    report.AddVar(QStringLiteral("to"), DateText::format(to));
    report.AddVar(QStringLiteral("basis"), forecast ? QStringLiteral("прогноз при продолжении работы в тех же условиях")
                                                    : QStringLiteral("по данным, записанным в перечнях"));
    report.AddVar(QStringLiteral("reminder"),
                  QStringLiteral("Индивидуальный пенсионный коэффициент работодателю неизвестен: "
                                 "его требуемая величина показана в пояснении к расчету как напоминание."));
    report.AddVar(QStringLiteral("version"), ShortVersion());
    QString point;
    QString groupId;
    int nn = 0;
    for (const PensionRightRow *r : chosen) {
        // A new master record starts when the point changes; since chosen is sorted by point, each
        // point gets exactly one group. groupId is the running number of the group's first row.
        // For example, two rows of point A and one of B give group ids 1 and 3, with detail
        // numbers 1, 2 and 3.
        if (groupId.isEmpty() || r->result.point != point) {
            point = r->result.point;
            groupId = QString::number(++nn);
            TSetVariables m;
            m.AddVariable(QStringLiteral("id"), groupId);
            m.AddVariable(QStringLiteral("subDivision"), pointCaption(point));
            report.fDataReport1.AddSetVariables(std::move(m));
        } else {
            ++nn;
        }
        report.fDataReport2.AddSetVariables(detail(groupId, nn, *r));
        progress.step();
    }
    progress.hide();
}

QString insuranceText(const Pension::PersonCard &card)
{
    // Without insurance service on the card, the text says it is not given, and no as-of date is
    // added.
    if (!card.insurance)
        return QStringLiteral("не указан");
    QString t = QStringLiteral("%1 г. %2 мес. %3 дн.")
                    .arg(card.insurance->years)
                    .arg(card.insurance->months)
                    .arg(card.insurance->days);
    if (card.insuranceAsOf.isValid())
        t += QStringLiteral(" на ") + DateText::format(card.insuranceAsOf);
    return t;
}

namespace {

QString groupCaption(const QString &code, const Pension::Result &result)
{
    // An empty code gets the caption for periods without a special-conditions code. The service
    // counted for that code is appended from the first entry of result.service that has it.
    const QString name = code.isEmpty() ? QStringLiteral("без кода особых условий") : QStringLiteral("код ") + code;
    for (const Pension::CodeService &s : result.service)
        if (s.code == code)
            return QStringLiteral("Периоды: ") + name + QStringLiteral(", учтено ") + s.service.text();
    return QStringLiteral("Периоды: ") + name;
}

TSetVariables periodRecord(const QString &groupId, const Pension::LedgerPeriod &p)
{
    TSetVariables d;
    d.AddVariable(QStringLiteral("id"), groupId);
    d.AddVariable(QStringLiteral("from"), DateText::format(p.from));
    // An invalid end marks an open period that runs into the forecast.
    d.AddVariable(QStringLiteral("to"), p.to.isValid() ? DateText::format(p.to) : QStringLiteral("(прогноз)"));
    d.AddVariable(QStringLiteral("code"), p.code);
    d.AddVariable(QStringLiteral("territory"), p.territory);
    // A rate of zero or less is left blank, not printed as 0.
    d.AddVariable(QStringLiteral("rate"), p.rate > 0 ? NumberText::format(p.rate) : QString());
    d.AddVariable(QStringLiteral("source"), p.source);
    return d;
}

void addPeriods(TReportManager &report, const QList<Pension::LedgerPeriod> &periods, const Pension::Result &result)
{
    // The codes are kept in the order they first appear in periods. Each gets group id 1, 2, … and
    // its periods sorted by start date, stably, so periods with the same start keep their order.
    QStringList codes;
    for (const Pension::LedgerPeriod &p : periods)
        if (!codes.contains(p.code))
            codes << p.code;
    for (int g = 0; g < codes.size(); ++g) {
        const QString groupId = QString::number(g + 1);
        TSetVariables m;
        m.AddVariable(QStringLiteral("id"), groupId);
        m.AddVariable(QStringLiteral("subDivision"), groupCaption(codes[g], result));
        report.fDataReport1.AddSetVariables(std::move(m));
        QList<const Pension::LedgerPeriod *> own;
        for (const Pension::LedgerPeriod &p : periods)
            if (p.code == codes[g])
                own.append(&p);
        std::stable_sort(own.begin(), own.end(), [](auto *a, auto *b) { return a->from < b->from; });
        for (const Pension::LedgerPeriod *p : own)
            report.fDataReport2.AddSetVariables(periodRecord(groupId, *p));
    }
}

} // namespace

void preparePerson(TReportManager &report, const Pension::PersonCard &card, const QList<Pension::LedgerPeriod> &periods,
                   const Pension::Result &result, bool forecast)
{
    report.templateName = QStringLiteral("personRight");
    report.AddVar(QStringLiteral("fio"), QStringList{card.fam, card.nam, card.ot}.join(QLatin1Char(' ')).simplified());
    report.AddVar(QStringLiteral("sn"), card.snils);
    report.AddVar(QStringLiteral("sex"), card.sex == Pension::Sex::Male     ? QStringLiteral("мужской")
                                         : card.sex == Pension::Sex::Female ? QStringLiteral("женский")
                                                                            : QStringLiteral("не указан"));
    report.AddVar(QStringLiteral("bDate"),
                  card.birthDate.isValid() ? DateText::format(card.birthDate) : QStringLiteral("не указана"));
    report.AddVar(QStringLiteral("insurance"), insuranceText(card));
    // Without a chosen route the point is empty and a dash is shown instead of a caption.
    report.AddVar(QStringLiteral("point"), result.point.isEmpty() ? QStringLiteral("—") : pointCaption(result.point));
    report.AddVar(QStringLiteral("rightDate"),
                  result.rightDate.isValid() ? DateText::format(result.rightDate) : QStringLiteral("—"));
    report.AddVar(QStringLiteral("grantDate"),
                  result.grantDate.isValid() ? DateText::format(result.grantDate) : QStringLiteral("—"));
    report.AddVar(QStringLiteral("basis"), forecast ? QStringLiteral("прогноз при продолжении работы в тех же условиях")
                                                    : QStringLiteral("по записанным периодам"));
    report.AddVar(QStringLiteral("version"), ShortVersion());
    addPeriods(report, periods, result);
    int nn = 0;
    // The steps and then the warnings are numbered in one sequence from 1.
    for (const QString &s : result.steps + result.warnings) {
        TSetVariables step;
        step.AddVariable(QStringLiteral("nn"), QString::number(++nn));
        step.AddVariable(QStringLiteral("step"), s);
        report.fDataReport3.AddSetVariables(std::move(step));
    }
}

} // namespace PensionReport
