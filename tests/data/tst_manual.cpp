// The user manual stays whole: every picture and anchor it refers to exists, the section on the
// name-list text file (the one the reader's error message sends the user to) lists the 22 fields in
// the reader's order and its example is read by the reader as the text says, and every console
// command has its paragraph.

#include "app/programfolder.h"
#include "clirun.h"
#include "formats/nametext/textfile.h"
#include "model/foundrow.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString readManual()
{
    QFile f(QDir(QStringLiteral(SOMRAT_DATA_DIR)).filePath(kManualFile));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QStringList captures(const QString &text, const QString &pattern)
{
    QStringList r;
    auto it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        r << it.next().captured(1);
    return r;
}

// Text with the tags removed and the entities decoded.
QString plain(const QString &html)
{
    QString t = html;
    t.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return t;
}

// The part of the manual from the element with this id to the next heading of the same or a
// higher level.
QString section(const QString &manual, const QString &id)
{
    const QRegularExpression open(QStringLiteral("<h([1-6])[^>]*id=\"%1\"").arg(id));
    const auto m = open.match(manual);
    if (!m.hasMatch())
        return {};
    const int level = m.captured(1).toInt();
    const QRegularExpression next(QStringLiteral("<h([1-%1])[ >]").arg(level));
    const auto n = next.match(manual, m.capturedEnd());
    return manual.mid(m.capturedStart(), n.hasMatch() ? n.capturedStart() - m.capturedStart() : -1);
}

} // namespace

class TestManual : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void referencesExist();
    void textFileSectionNamesTheFields();
    void textFileExampleReadsAsDescribed();
    void textFileExampleLoadsAsDescribed();
    void everyConsoleCommandHasItsParagraph();

private:
    QString manual;
};

void TestManual::initTestCase()
{
    manual = readManual();
    QVERIFY2(!manual.isEmpty(), "the manual cannot be read");
}

void TestManual::referencesExist()
{
    const QStringList ids = captures(manual, QStringLiteral("\\sid=\"([^\"]+)\""));
    const QSet<QString> idSet(ids.begin(), ids.end());
    QCOMPARE(idSet.size(), ids.size()); // no anchor twice

    for (const QString &target : captures(manual, QStringLiteral("href=\"#([^\"]*)\"")))
        QVERIFY2(idSet.contains(target), qPrintable(QStringLiteral("no anchor #") + target));
    // The anchors the program opens the manual at.
    QVERIFY(idSet.contains(kManualWizardAnchor));
    QVERIFY(section(manual, kManualWizardAnchor).contains(QStringLiteral("9. Мастер")));

    const QDir data(QStringLiteral(SOMRAT_DATA_DIR));
    const QStringList pictures = captures(manual, QStringLiteral("<img[^>]*src=\"([^\"]+)\""));
    QVERIFY(pictures.size() >= 10);
    for (const QString &src : pictures) {
        QVERIFY2(src.startsWith(kManualPictures + QLatin1Char('/')), qPrintable(src));
        // A picture of a window is some kilobytes; a few bytes is a window grabbed before it was drawn.
        QVERIFY2(QFileInfo(data.filePath(src)).size() > 2000, qPrintable(QStringLiteral("no picture ") + src));
    }
    for (const QString &href : captures(manual, QStringLiteral("href=\"([^\"#][^\"]*)\"")))
        QVERIFY2(QFileInfo::exists(data.filePath(href)), qPrintable(QStringLiteral("no file ") + href));
    // Every file of the folder is shown or linked somewhere: none is left behind by a renamed window.
    const QStringList links = captures(manual, QStringLiteral("href=\"([^\"#][^\"]*)\""));
    for (const QString &file : QDir(data.filePath(kManualPictures)).entryList(QDir::Files)) {
        const QString path = kManualPictures + QLatin1Char('/') + file;
        QVERIFY2(pictures.contains(path) || links.contains(path), qPrintable(file + QStringLiteral(" unused")));
    }
}

void TestManual::textFileSectionNamesTheFields()
{
    // The reader's message sends the user to this section by its number.
    QVERIFY(kTextFileLayoutError.contains(QStringLiteral("п. 6.2")));
    const QString s = section(manual, QStringLiteral("r6-2"));
    QVERIFY(plain(s).startsWith(QStringLiteral("6.2.")));

    // The fields in the order the reader cuts them.
    const QStringList fields{
        QStringLiteral("Страховой номер"),      QStringLiteral("Фамилия"),
        QStringLiteral("Имя"),                  QStringLiteral("Отчество"),
        QStringLiteral("Дата начала периода"),  QStringLiteral("Дата окончания периода"),
        QStringLiteral("Номер подразделения"),  QStringLiteral("Участок"),
        QStringLiteral("Коды оснований льготы"), QStringLiteral("Код позиции по спискам 1 и 2"),
        QStringLiteral("Профессия"),            QStringLiteral("Класс условий труда"),
        QStringLiteral("Ставка"),               QStringLiteral("Месяцев или часов"),
        QStringLiteral("Дней или минут"),       QStringLiteral("Дата выхода на пенсию"),
        QStringLiteral("Примечание"),           QStringLiteral("Адрес"),
        QStringLiteral("Дата рождения"),        QStringLiteral("Увольнение в следующем периоде"),
        QStringLiteral("Основание исчисления стажа"), QStringLiteral("Территориальные условия")};
    const int tableAt = s.indexOf(QStringLiteral("<table id=\"fields-62\">"));
    QVERIFY(tableAt >= 0);
    const QString table = s.mid(tableAt, s.indexOf(QStringLiteral("</table>"), tableAt) - tableAt);
    const QStringList rows = captures(table, QStringLiteral("<tr><td>(\\d+)</td><td>([^<]*)</td>"));
    QCOMPARE(rows.size(), 22);
    auto it = QRegularExpression(QStringLiteral("<tr><td>(\\d+)</td><td>([^<]*)</td>")).globalMatch(table);
    for (int n = 1; it.hasNext(); ++n) {
        const auto m = it.next();
        QCOMPARE(m.captured(1).toInt(), n);
        QCOMPARE(m.captured(2), fields[n - 1]);
    }
    // The rules a user needs besides the order.
    for (const QString &topic : {QStringLiteral("r6-2-quotes"), QStringLiteral("r6-2-codes"),
                                 QStringLiteral("r6-2-dates"), QStringLiteral("r6-2-subdiv"),
                                 QStringLiteral("r6-2-example")})
        QVERIFY2(!section(manual, topic).isEmpty(), qPrintable(topic));
}

void TestManual::textFileExampleReadsAsDescribed()
{
    const QString s = section(manual, QStringLiteral("r6-2"));
    const auto m = QRegularExpression(QStringLiteral("<pre id=\"example-62\">([^<]*)</pre>")).match(s);
    QVERIFY(m.hasMatch());
    const QString example = plain(m.captured(1));

    // The example is the file beside the manual that the pictures are made with.
    QFile fixture(QStringLiteral(SOMRAT_DATA_DIR "/manual/namelist-example.txt"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QCOMPARE(example, QString::fromUtf8(fixture.readAll()));

    const TextFileRead r = parseNameListText(example);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.rows.size(), 5);
    namespace C = FoundCol;
    const TEmplData &first = r.rows[0].found;
    QCOMPARE(first.cell(C::InsNum), QStringLiteral("112-233-445 95"));
    QCOMPARE(first.cell(C::Start), QStringLiteral("01.01.2024"));
    QCOMPARE(r.rows[0].subdivNum, QStringLiteral("1"));
    QCOMPARE(r.rows[0].sectionName, QStringLiteral("Участок подготовки и загрузки шихтовых материалов"));
    QCOMPARE(first.cell(C::Code), QStringLiteral("27-1"));
    QCOMPARE(first.cell(C::ListCode), QStringLiteral("1010100а"));
    QCOMPARE(first.cell(C::UtClass), QStringLiteral("В3.2"));
    QCOMPARE(first.cell(C::PensionDate), QStringLiteral("14.02.2026"));
    QCOMPARE(first.cell(C::Address), QStringLiteral("г. Северогорск, ул. Мира, д. 12, кв. 4")); // quoted, commas kept
    QCOMPARE(first.cell(C::BirthDate), QStringLiteral("14.02.1972"));
    QCOMPARE(r.rows[2].found.cell(C::Fired), QStringLiteral("+"));
    QCOMPARE(r.rows[2].found.cell(C::Address), QStringLiteral("г. Северогорск"));
    QCOMPARE(r.rows[3].found.cell(C::Comment), QStringLiteral("Совмещение, вторая бригада"));
    QVERIFY(r.rows[4].subdivNum.isEmpty()); // left for the user to place

    // What the section says of the codes field and the layout check, as the reader does it.
    QString codes = QStringLiteral("27-2 28-ПД");
    QCOMPARE(NextField(codes, QLatin1Char(' ')), QStringLiteral("27-2"));
    QCOMPARE(codes.trimmed(), QStringLiteral("28-ПД"));
    QVERIFY(!isTextFileLine(QStringLiteral("123-456-78901,Иванов,Иван,Иванович,01.01.2024,31.12.2024,1")));
    QVERIFY(isTextFileLine(QStringLiteral("123-456-789 01,Иванов,Иван,Иванович,01.01.2024,31.12.2024,1")));
}

// The example loaded into the demonstration list the pictures show, as the section tells it: four
// rows find their subdivision, the first is a period the list has already, the fifth names none.
void TestManual::textFileExampleLoadsAsDescribed()
{
    QTemporaryDir home;
    const CliRun load = runCli(home.path(), {QStringLiteral("load-json"), QStringLiteral(SOMRAT_FIXTURES "/manual-demo.json")});
    QCOMPARE(load.code, 0);
    const QString id = load.out.trimmed();
    // The demonstration list itself passes the check (its one warning is what the protocol picture shows).
    const CliRun check = runCli(home.path(), {QStringLiteral("check"), id});
    QCOMPARE(check.code, 0);
    QVERIFY(check.out.contains(QStringLiteral("[Предупреждение]")));

    const QString example = QStringLiteral(SOMRAT_DATA_DIR "/manual/namelist-example.txt");
    const CliRun refused = runCli(home.path(), {QStringLiteral("import-names"), id, QStringLiteral("--text"), example,
                                                QStringLiteral("--year"), QStringLiteral("2024")});
    QCOMPARE(refused.code, 1);
    QVERIFY(refused.err.contains(QStringLiteral("Строка 5: 223-567-891 85 Лебедев")));

    const CliRun r = runCli(home.path(), {QStringLiteral("import-names"), id, QStringLiteral("--text"), example,
                                          QStringLiteral("--year"), QStringLiteral("2024"), QStringLiteral("--rest"),
                                          QStringLiteral("10")});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(
                 QStringLiteral("Подразделение определено по файлу для 4 работников, в подразделение 10 направлено 1")),
             qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("112-233-445 95 Соколов, период работы 01.01.2024-31.12.2024 пропущен")));
    for (const QString &who : {QStringLiteral("123-456-789 64 Смирнова"), QStringLiteral("201-345-678 22 Волков"),
                               QStringLiteral("212-456-789 58 Егоров"), QStringLiteral("223-567-891 85 Лебедев")})
        QVERIFY2(QRegularExpression(QRegularExpression::escape(who) + QStringLiteral(", период работы [0-9.-]+ загружен"))
                     .match(r.out)
                     .hasMatch(),
                 qPrintable(who));
}

void TestManual::everyConsoleCommandHasItsParagraph()
{
    QTemporaryDir home;
    const CliRun help = runCli(home.path(), {QStringLiteral("--help")});
    QCOMPARE(help.code, 0);
    QVERIFY(help.out.contains(kManualFile)); // the help names the manual
    const QStringList commands =
        captures(help.out, QStringLiteral("(?m)^  ([a-z][a-z0-9-]*)(?: |$)"));
    QVERIFY(commands.size() >= 10);
    const QString console = section(manual, QStringLiteral("r12"));
    QVERIFY(console.contains(QStringLiteral("id=\"cli-exit\"")));
    for (const QString &name : commands) {
        const QString paragraph = section(console, QStringLiteral("cli-") + name);
        QVERIFY2(!paragraph.isEmpty(), qPrintable(QStringLiteral("no paragraph for ") + name));
        QVERIFY2(paragraph.contains(QStringLiteral("<code>") + name), qPrintable(name));
    }
    QVERIFY(!section(console, QStringLiteral("cli-report-data")).isEmpty());
}

SOMRAT_TEST_GUILESS_MAIN(TestManual)
#include "tst_manual.moc"
