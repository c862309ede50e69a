#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <utility>

// Hand-made individual-information files for the name-list import tests.
namespace IsFixtures {

// Names in the fund's scheme: the document name begins at the 27th character.
inline QString pd2017Name(const QString &kind)
{
    return QStringLiteral("ТВН_087-001-000123_000001_") + kind + QStringLiteral("_20240115.xml");
}
inline QString efs1Name()
{
    return QStringLiteral("ТВН_087-001-000123_000001_ЕФС-1_20240115.xml");
}

// The prefixes the four revisions of the 2017 format use for the roles УТ, ИС, ВС, АФ.
inline QStringList prefixes(int subvariant)
{
    static const QStringList p[4] = {{"УТ", "ИС", "ВС", "АФ"},
                                     {"УТ2", "ИС2", "ВС2", "АФ4"},
                                     {"УТ2", "ИС4", "ВС2", "АФ4"},
                                     {"УТ2", "ИС5", "ВС2", "АФ5"}};
    return p[subvariant];
}

// A 2017 document. body holds persons written with the placeholders {U}, {I}, {V} for the
// prefixes of the subvariant; any URIs do, the reader takes them from the root.
inline QByteArray pd2017(const QString &body, int subvariant = 2, const QString &type = QStringLiteral("0"))
{
    const QStringList p = prefixes(subvariant);
    QString b = body;
    b.replace(QLatin1String("{U}"), p[0]).replace(QLatin1String("{I}"), p[1]).replace(QLatin1String("{V}"), p[2]);
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<ЭДТВН xmlns=\"urn:test:doc\" xmlns:%1=\"urn:test:ut\" xmlns:%2=\"urn:test:is\" "
                       "xmlns:%3=\"urn:test:vs\" xmlns:%4=\"urn:test:af\">\n"
                       "<ОДВ-1><Тип>%5</Тип></ОДВ-1>\n<СЗВ-СТАЖ>\n%6</СЗВ-СТАЖ>\n</ЭДТВН>\n")
            .arg(p[0], p[1], p[2], p[3], type, b);
    return xml.toUtf8();
}

// One person of a 2017 СЗВ-СТАЖ document with the given periods.
inline QString person(const QString &snils, const QString &surname, const QString &periods)
{
    return QStringLiteral("<ЗЛ><СНИЛС>%1</СНИЛС><ФИО><{U}:Фамилия>%2</{U}:Фамилия><{U}:Имя>Иван</{U}:Имя>"
                          "<{U}:Отчество>Петрович</{U}:Отчество></ФИО>%3</ЗЛ>\n")
        .arg(snils, surname, periods);
}

inline QString period(const QString &privileges, const QString &from = QStringLiteral("2024-01-01"),
                      const QString &to = QStringLiteral("2024-03-31"))
{
    QString dates = QStringLiteral("<{I}:Период>");
    if (!from.isEmpty())
        dates += QStringLiteral("<{U}:С>%1</{U}:С>").arg(from);
    if (!to.isEmpty())
        dates += QStringLiteral("<{U}:По>%1</{U}:По>").arg(to);
    dates += QStringLiteral("</{I}:Период>");
    return QStringLiteral("<СтажевыйПериод>") + dates + privileges + QStringLiteral("</СтажевыйПериод>");
}

// One privilege of a 2017 period; empty arguments leave their element out.
struct Privilege {
    QString code{}, position{}, longService{}, rate{}, hours{}, minutes{}, months{}, days{}, basis{}, terr{}, comment{};

    QString xml() const
    {
        QString s = QStringLiteral("<{I}:ЛьготныйСтаж>");
        if (!code.isEmpty() || !position.isEmpty()) {
            s += QStringLiteral("<{I}:ОУТ>");
            if (!code.isEmpty())
                s += QStringLiteral("<{I}:Код>%1</{I}:Код>").arg(code);
            if (!position.isEmpty())
                s += QStringLiteral("<{I}:ПозицияСписка>%1</{I}:ПозицияСписка>").arg(position);
            s += QStringLiteral("</{I}:ОУТ>");
        }
        if (!terr.isEmpty())
            s += QStringLiteral("<{I}:ТУ><{I}:Основание>%1</{I}:Основание></{I}:ТУ>").arg(terr);
        if (!basis.isEmpty() || !months.isEmpty() || !days.isEmpty()) {
            s += QStringLiteral("<{I}:ИС>");
            if (!basis.isEmpty())
                s += QStringLiteral("<{I}:Основание>%1</{I}:Основание>").arg(basis);
            if (!months.isEmpty() || !days.isEmpty()) {
                s += QStringLiteral("<{V}:ВыработкаКалендарная>");
                if (!months.isEmpty())
                    s += QStringLiteral("<{V}:ВсеМесяцы>%1</{V}:ВсеМесяцы>").arg(months);
                if (!days.isEmpty())
                    s += QStringLiteral("<{V}:ВсеДни>%1</{V}:ВсеДни>").arg(days);
                s += QStringLiteral("</{V}:ВыработкаКалендарная>");
            }
            s += QStringLiteral("</{I}:ИС>");
        }
        if (!longService.isEmpty()) {
            s += QStringLiteral("<{I}:ВЛ><{I}:Основание>%1</{I}:Основание>").arg(longService);
            if (!rate.isEmpty())
                s += QStringLiteral("<{I}:ДоляСтавки>%1</{I}:ДоляСтавки>").arg(rate);
            if (!hours.isEmpty() || !minutes.isEmpty()) {
                s += QStringLiteral("<{V}:ВыработкаВчасах>");
                if (!hours.isEmpty())
                    s += QStringLiteral("<{V}:Часы>%1</{V}:Часы>").arg(hours);
                if (!minutes.isEmpty())
                    s += QStringLiteral("<{V}:Минуты>%1</{V}:Минуты>").arg(minutes);
                s += QStringLiteral("</{V}:ВыработкаВчасах>");
            }
            s += QStringLiteral("</{I}:ВЛ>");
        }
        if (!comment.isEmpty())
            s += QStringLiteral("<{I}:ДопСведенияИС>%1</{I}:ДопСведенияИС>").arg(comment);
        return s + QStringLiteral("</{I}:ЛьготныйСтаж>");
    }
};

// An ЕФС-1 document with the fund's URIs; persons are written with the prefixes УТ2, ЕФС, ВС2.
inline QByteArray efs1(const QString &persons)
{
    return (QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<ЭДТВН xmlns=\"http://пф.рф/ЕФС-1/2022-09-22\" xmlns:ЕФС=\"http://пф.рф/ВС/ЕФС/2022-09-22\" "
                "xmlns:УТ2=\"http://пф.рф/УТ/2017-08-21\" xmlns:ВС2=\"http://пф.рф/ВС/типы/2017-10-23\">\n"
                "<ЕФС-1>\n") +
            persons + QStringLiteral("</ЕФС-1>\n</ЭДТВН>\n"))
        .toUtf8();
}

inline QString efs1Person(const QString &snils, const QString &surname, const QString &periods,
                          const QString &birth = QStringLiteral("1970-05-06"))
{
    return QStringLiteral("<ЗЛ><УТ2:СНИЛС>%1</УТ2:СНИЛС><УТ2:ФИО><УТ2:Фамилия>%2</УТ2:Фамилия><УТ2:Имя>Анна</УТ2:Имя>"
                          "<УТ2:Отчество>Ивановна</УТ2:Отчество></УТ2:ФИО><УТ2:ДатаРождения>%3</УТ2:ДатаРождения>"
                          "<СЗВ-СТАЖ>%4</СЗВ-СТАЖ></ЗЛ>\n")
        .arg(snils, surname, birth, periods);
}

inline QString efs1Period(const QString &privileges, const QString &from = QStringLiteral("2023-01-15"),
                          const QString &to = QStringLiteral("2023-06-30"))
{
    return QStringLiteral("<СтажевыйПериод><Период><УТ2:С>%1</УТ2:С><УТ2:По>%2</УТ2:По></Период>%3</СтажевыйПериод>")
        .arg(from, to, privileges);
}

// One ЕФС-1 privilege; empty arguments leave their element out.
struct EfsPrivilege {
    QString code{}, position{}, longService{}, rate{}, hours{}, minutes{}, months{}, days{}, terr{}, cls{}, comment{};

    QString xml() const
    {
        QString s = QStringLiteral("<ЛьготныйСтаж>");
        if (!code.isEmpty() || !position.isEmpty())
            s += QStringLiteral("<ЕФС:ОУТ><ЕФС:Код>%1</ЕФС:Код><ЕФС:ПозицияСписка>%2</ЕФС:ПозицияСписка></ЕФС:ОУТ>")
                     .arg(code, position);
        if (!cls.isEmpty())
            s += QStringLiteral("<ЕФС:СОУТ><ЕФС:Код>%1</ЕФС:Код></ЕФС:СОУТ>").arg(cls);
        if (!terr.isEmpty())
            s += QStringLiteral("<ЕФС:ТУ><ЕФС:Основание>%1</ЕФС:Основание></ЕФС:ТУ>").arg(terr);
        if (!months.isEmpty() || !days.isEmpty())
            s += QStringLiteral("<ЕФС:ИС><ВС2:ВыработкаКалендарная><ВС2:ВсеМесяцы>%1</ВС2:ВсеМесяцы>"
                                "<ВС2:ВсеДни>%2</ВС2:ВсеДни></ВС2:ВыработкаКалендарная></ЕФС:ИС>")
                     .arg(months, days);
        if (!longService.isEmpty()) {
            s += QStringLiteral("<ЕФС:ВЛ><ЕФС:Основание>%1</ЕФС:Основание>").arg(longService);
            if (!rate.isEmpty())
                s += QStringLiteral("<ЕФС:ДоляСтавки>%1</ЕФС:ДоляСтавки>").arg(rate);
            if (!hours.isEmpty())
                s += QStringLiteral("<ВС2:ВыработкаВчасах><ВС2:Часы>%1</ВС2:Часы><ВС2:Минуты>%2</ВС2:Минуты>"
                                    "</ВС2:ВыработкаВчасах>")
                         .arg(hours, minutes);
            s += QStringLiteral("</ЕФС:ВЛ>");
        }
        if (!comment.isEmpty())
            s += QStringLiteral("<ЕФС:ДопСведенияИС>%1</ЕФС:ДопСведенияИС>").arg(comment);
        return s + QStringLiteral("</ЛьготныйСтаж>");
    }
};

// Today's exchange files. The fund names them "ПФР_<registration number>_<…>_<document>_<date>_<guid>"
// (or "СФР_…" since its renaming in 2023), registration numbers having 10 or 12 digits.
inline QString exchangeName(const QString &fund, const QString &regNum, const QString &document)
{
    return fund + QLatin1Char('_') + regNum + QStringLiteral("_000001_") + document +
           QStringLiteral("_20240115_3f2b8c1e-5a4d-4e0f-9b7a-1c2d3e4f5a6b.xml");
}

// Plain text replacements in a fixture: renames roots, prefixes and namespace URIs.
inline QByteArray rebind(const QByteArray &bytes, const QList<std::pair<QString, QString>> &replacements)
{
    QString s = QString::fromUtf8(bytes);
    for (const auto &[from, to] : replacements)
        s.replace(from, to);
    return s.toUtf8();
}

// A prefix renamed wherever it is written: declarations, start and end tags.
inline QList<std::pair<QString, QString>> renamePrefix(const QString &from, const QString &to)
{
    return {{QStringLiteral("xmlns:") + from + QLatin1Char('='), QStringLiteral("xmlns:") + to + QLatin1Char('=')},
            {QLatin1Char('<') + from + QLatin1Char(':'), QLatin1Char('<') + to + QLatin1Char(':')},
            {QStringLiteral("</") + from + QLatin1Char(':'), QStringLiteral("</") + to + QLatin1Char(':')}};
}

// A 2017 document of pd2017 as the fund writes it today: the root root (ЭДПФР or ЭДСФР), the
// document's own namespace of 2020-08-10 naming the kind, the type namespaces at the fund's
// addresses; prefixes, when given, renamed (subvariant prefix -> a prefix of a later revision).
inline QByteArray pd2017Exchange(const QByteArray &tvnShaped, const QString &root, const QString &kind,
                                 const QList<std::pair<QString, QString>> &prefixes = {})
{
    QList<std::pair<QString, QString>> r{
        {QStringLiteral("<ЭДТВН "), QLatin1Char('<') + root + QLatin1Char(' ')},
        {QStringLiteral("</ЭДТВН>"), QStringLiteral("</") + root + QLatin1Char('>')},
        {QStringLiteral("\"urn:test:doc\""), QStringLiteral("\"http://пф.рф/") + kind + QStringLiteral("/2020-08-10\"")},
        {QStringLiteral("\"urn:test:ut\""), QStringLiteral("\"http://пф.рф/УТ/2017-08-21\"")},
        {QStringLiteral("\"urn:test:is\""), QStringLiteral("\"http://пф.рф/ВС/ИС/2020-08-10\"")},
        {QStringLiteral("\"urn:test:vs\""), QStringLiteral("\"http://пф.рф/ВС/типы/2017-10-23\"")},
        {QStringLiteral("\"urn:test:af\""), QStringLiteral("\"http://пф.рф/АФ/2018-12-07\"")},
    };
    for (const auto &[from, to] : prefixes)
        r += renamePrefix(from, to);
    return rebind(tvnShaped, r);
}

// The ЕФС-1 revisions in use: 2024 (УТ7, ВС7 of 2023-04-03) and 2026 (ЕФС8, УТ8, ВС8 of
// 2025-01-01 and 2026-01-01).
enum class EfsRevision { Y2024, Y2026 };

// An ЕФС-1 document of efs1 as the fund writes it in that revision, under the root root.
inline QByteArray efs1Exchange(const QByteArray &tvnShaped, const QString &root, EfsRevision revision)
{
    const bool y2026 = revision == EfsRevision::Y2026;
    const QString ut = y2026 ? QStringLiteral("УТ8") : QStringLiteral("УТ7");
    const QString vs = y2026 ? QStringLiteral("ВС8") : QStringLiteral("ВС7");
    const QString efs = y2026 ? QStringLiteral("ЕФС8") : QStringLiteral("ЕФС");
    const QString typesDate = y2026 ? QStringLiteral("2025-01-01") : QStringLiteral("2023-04-03");
    const QString formDate = y2026 ? QStringLiteral("2026-01-01") : QStringLiteral("2024-01-01");
    QList<std::pair<QString, QString>> r{
        {QStringLiteral("<ЭДТВН "), QLatin1Char('<') + root + QLatin1Char(' ')},
        {QStringLiteral("</ЭДТВН>"), QStringLiteral("</") + root + QLatin1Char('>')},
        {QStringLiteral("http://пф.рф/ЕФС-1/2022-09-22"), QStringLiteral("http://пф.рф/ЕФС-1/") + formDate},
        {QStringLiteral("http://пф.рф/ВС/ЕФС/2022-09-22"), QStringLiteral("http://пф.рф/ВС/ЕФС/") + formDate},
        {QStringLiteral("http://пф.рф/УТ/2017-08-21"), QStringLiteral("http://пф.рф/УТ/") + typesDate},
        {QStringLiteral("http://пф.рф/ВС/типы/2017-10-23"), QStringLiteral("http://пф.рф/ВС/типы/") + typesDate},
    };
    r += renamePrefix(QStringLiteral("УТ2"), ut);
    r += renamePrefix(QStringLiteral("ВС2"), vs);
    r += renamePrefix(QStringLiteral("ЕФС"), efs);
    return rebind(tvnShaped, r);
}

inline QString writeFile(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

} // namespace IsFixtures
