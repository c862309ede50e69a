/*
 * Tests the report renderer end to end. Each test fills a TReportManager with variables, masters
 * (fDataReport1), details joined to them by id (fDataReport2) and other sets, then renders a named
 * template to HTML, PDF or ODT and checks the result. PDF text is read back with the pdftotext
 * program through pdfText, so those tests skip where pdfTextReadable() says it cannot be read. ODT
 * content is taken out of the zip with TOdtAssembler::zipEntry and parsed with QXmlStreamReader.
 * The checks cover escaping, the master/detail join, pagination (page numbers, repeated headers,
 * the closing block), line breaks in cells, and agreement between ODT rows written directly and
 * rows laid out as a document.
 */
#include "app/error.h"
#include "clirun.h"
#include "platformtest.h"
#include "reports/odtassembler.h"
#include "reports/pagegeometry.h"
#include "reports/reportrender.h"
#include "testhome.h"
#include "testmain.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Builds one record from name/value pairs, adding them in the order given with the keys decoded
// from UTF-8, so a detail set can be written inline as a brace list.
TSetVariables record(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    TSetVariables r;
    for (const auto &[k, v] : values)
        r.AddVariable(QString::fromUtf8(k), v);
    return r;
}

// A report of the template with two masters (the second without details) and a detail whose master
// does not exist, filled with the data names the template uses.
void fill(TReportManager &r, const QString &templateName)
{
    r.templateName = templateName;
    // Every name gets the value name + "-значение", so a check can look for a fixed string such as
    // "directorPost-значение" in the output without knowing where the template puts it.
    for (const char *k : {"orgName", "regNum", "year", "period", "version", "directorPost", "directorFIO", "profkomFIO",
                          "dateList", "listType", "orgType", "activityType", "amountZlBySub", "postOK", "fioOK",
                          "subDivTotal", "postTotal", "total", "condition"})
        r.AddVar(QString::fromUtf8(k), QString::fromUtf8(k) + QStringLiteral("-значение"));
    // A second orgName is added after the loop. It holds &, < and > to test escaping, and "office"
    // to test the "ffi" ligature in PDF text.
    r.AddVar(QStringLiteral("orgName"), QStringLiteral("ПАО «Магнитогорский металлургический комбинат» & <Ко> (head office)"));
    r.fDataReport1.AddSetVariables(record({{"id", "1"}, {"subDivision", QStringLiteral("(1) Доменный цех")}}));
    r.fDataReport1.AddSetVariables(record({{"id", "2"}, {"subDivision", QStringLiteral("(2) Пустой цех")}}));
    // Id 1 matches the first master. Id 9 matches no master, so its name "Потерянный" must never
    // be shown, and master 2 is left with no details.
    for (const char *id : {"1", "9"}) {
        const QString who = QString::fromUtf8(id) == QLatin1String("1") ? QStringLiteral("Константинопольский")
                                                                           : QStringLiteral("Потерянный");
        r.fDataReport2.AddSetVariables(record({{"id", id},
                                               {"nn", "1"},
                                               {"sn", "112-233-445 95"},
                                               {"fio", who},
                                               {"postName", who},
                                               {"profName", QStringLiteral("Электрогазосварщик")},
                                               {"docs", QStringLiteral("Технологическая карта")},
                                               {"profession", who},
                                               {"amount", qint64(3)},
                                               {"sSum", qint64(3)},
                                               {"position", "23200000-19756"},
                                               {"list12", "23200000-19756"},
                                               {"nameByOKPDRT", "19756"},
                                               {"dateIn", "01.01.2024"},
                                               {"dateOut", "31.12.2024"},
                                               {"dateAtt", "15.03.2019"},
                                               {"dateSpec", "15.03.2019"},
                                               {"beginDate", "01.01.2024"},
                                               {"endDate", "31.12.2024"},
                                               {"bDate", "12.03.1975"},
                                               {"pDate", "12.03.2030"},
                                               {"age", "55"},
                                               {"pensDate", "01.02.2025"}}));
    }
    // The third set carries one person with a list of subdivisions; the templates test expects it
    // in the "list" report.
    r.fDataReport3.AddSetVariables(record({{"sn", "112-233-445 95"}, {"fio", QStringLiteral("Двойников Иван")},
                                           {"subList", QStringLiteral("(1) Доменный цех; (2) Пустой цех; ")}}));
    // One basis count, which the templates test expects in the "nameListReport" output.
    r.basisCounts.append({QStringLiteral("27-ПД"), 4});
}

// The text of a PDF file, or of one of its pages (1-based).
QString pdfText(const QString &file, int page = 0)
{
    QProcess p;
    QStringList args{QStringLiteral("-layout"), file, QStringLiteral("-")};
    // -f and -l go before the other arguments and limit the text to that single page; page 0 means
    // the whole file.
    if (page > 0)
        args = QStringList{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)} + args;
    p.start(QStringLiteral("pdftotext"), args);
    // The process gets 60 seconds. On a timeout the empty result makes every later contains()
    // check fail.
    if (!p.waitForFinished(60000))
        return {};
    // A damaged file (wrong offsets, broken objects) is read all the same, with complaints: those
    // fail the checks on its text.
    const QByteArray complaints = p.readAllStandardError();
    if (!complaints.isEmpty())
        return QStringLiteral("pdftotext: ") + QString::fromUtf8(complaints);
    // Only reached when stderr was empty; the standard output bytes are turned into a QString by
    // consoleText.
    return consoleText(p.readAllStandardOutput());
}

} // namespace

// One data-driven slot per feature of the renderer. Most slots build their own TReportManager, so
// the slots share no report data.
class TestReportRender : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void templates_data();
    void templates();
    void templateFailures_data();
    void templateFailures();
    void manyPagesContinue();
    void groupAcrossPages_data();
    void groupAcrossPages();
    void approvalCornerAndPageCount_data();
    void approvalCornerAndPageCount();
    void wholeWords_data();
    void wholeWords();
    void closingBlockStaysWithRows_data();
    void closingBlockStaysWithRows();
    void odtRowsAsLaidOut_data();
    void odtRowsAsLaidOut();

private:
    // Created once in initTestCase and kept for the whole run, before any renderer is built.
    std::unique_ptr<TestHome> home;
};

void TestReportRender::initTestCase()
{
    home = std::make_unique<TestHome>();
}

void TestReportRender::templates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("landscape");
    // The landscape column must match the orientation the renderer reads from the template: list,
    // nameList and toPens are landscape, the rest portrait.
    for (const char *n : {"list", "nameList"})
        QTest::newRow(n) << QString::fromUtf8(n) << true;
    for (const char *n : {"include", "nameListReport", "findEmpl"})
        QTest::newRow(n) << QString::fromUtf8(n) << false;
    QTest::newRow("toPens") << QStringLiteral("toPens") << true;
}

void TestReportRender::templates()
{
    if (!pdfTextReadable())
        QSKIP("the text of the PDF is read with pdftotext, a Linux program that Windows lacks");
    QFETCH(QString, name);
    QFETCH(bool, landscape);
    TReportManager r;
    fill(r, name);
    TReportRenderer render(r);
    // The orientation comes from the template alone, since fill never sets one.
    QCOMPARE(render.pageLayout().orientation() == QPageLayout::Landscape, landscape);

    // The HTML: values escaped, the master without details shown alone, the orphan detail never.
    const QString html = render.html();
    QVERIFY(html.contains(QStringLiteral("«Магнитогорский металлургический комбинат» &amp; &lt;Ко&gt;")));
    QVERIFY(html.contains(QStringLiteral("(2) Пустой цех")));
    QVERIFY(!html.contains(QStringLiteral("Потерянный")));
    // No "{{" left shows that every tag and section marker was replaced or removed.
    QVERIFY(!html.contains(QStringLiteral("{{")));

    QTemporaryDir out;
    const QString pdf = out.filePath(name + QStringLiteral(".pdf"));
    render.write(pdf);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Магнитогорский металлургический")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("head office")), qPrintable(text)); // "ffi" drawn as one glyph
    QVERIFY2(text.contains(QStringLiteral("(1) Доменный цех")) && text.contains(QStringLiteral("Константинопольский")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("(2) Пустой цех")));
    QVERIFY(!text.contains(QStringLiteral("Потерянный")));
    QVERIFY(text.contains(QStringLiteral("Страница 1")));
    if (name == QLatin1String("list"))
        QVERIFY(text.contains(QStringLiteral("Двойников Иван")));
    if (name == QLatin1String("nameListReport"))
        QVERIFY(text.contains(QStringLiteral("27-ПД")));

    // HTML and ODT are written by the same write() call, which chooses the format by extension. A
    // size over 500 bytes only shows the file is not empty or truncated.
    for (const char *ext : {"html", "odt"}) {
        const QString file = out.filePath(name + QLatin1Char('.') + QString::fromUtf8(ext));
        render.write(file);
        QVERIFY(QFileInfo(file).size() > 500);
    }
    QFile h(out.filePath(name + QStringLiteral(".html")));
    QVERIFY(h.open(QIODevice::ReadOnly));
    // The written HTML file must equal render.html() exactly once decoded from UTF-8.
    QCOMPARE(QString::fromUtf8(h.readAll()), html);
}

void TestReportRender::templateFailures_data()
{
    QTest::addColumn<QString>("content"); // empty: no file
    QTest::addColumn<QString>("reason");
    // For this row no file is written, so the folder holds no list.html at all.
    QTest::newRow("missing") << QString() << "не найден шаблон отчета";
    QTest::newRow("unclosed section") << "<html><body>{{#MASTER}}{{subDivision}}</body></html>"
                                      << "содержит ошибку разметки";
}

void TestReportRender::templateFailures()
{
    QFETCH(QString, content);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    if (!content.isEmpty()) {
        QFile f(folder.filePath(QStringLiteral("list.html")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content.toUtf8());
    }
    TReportManager r;
    fill(r, QStringLiteral("list"));
    try {
        // Built with an explicit template folder. The constructor itself must throw, so QFAIL is
        // reached only if the template is accepted.
        TReportRenderer render(r, folder.path());
        QFAIL("the template must be refused");
    } catch (const SomratError &e) {
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        // reportFailureMessage wraps the raw message in the fixed user-facing prefix checked here.
        QVERIFY(reportFailureMessage(e.message()).startsWith(QStringLiteral("Возникла ошибка при формировании протокола: ")));
    }
}

void TestReportRender::manyPagesContinue()
{
    if (!pdfTextReadable())
        QSKIP("the text of the PDF is read with pdftotext, a Linux program that Windows lacks");
    // Groups laid out a few at a time go on on the same page: 14 groups in chunks of about 20 rows
    // fill fewer pages than groups, the page numbers run on, every employee shows once and in order.
    TReportManager r;
    r.templateName = QStringLiteral("toPens");
    r.AddVar(QStringLiteral("orgName"), QStringLiteral("Завод"));
    for (int g = 1; g <= 14; ++g) {
        r.fDataReport1.AddSetVariables(
            record({{"id", QString::number(g)}, {"subDivision", QStringLiteral("(%1) Цех номер %1").arg(g)}}));
        // 12 employees per group, with nn = g*100 + e: group 3, employee 5 gets 305, so nn values
        // never repeat across groups.
        for (int e = 0; e < 12; ++e)
            r.fDataReport2.AddSetVariables(record({{"id", QString::number(g)},
                                                   {"nn", QString::number(g * 100 + e)},
                                                   {"fio", QStringLiteral("Работник %1-%2").arg(g).arg(e)}}));
    }
    TReportRenderer render(r);
    // With 20 rows per chunk, the 168 detail rows plus the group headers are laid out in several
    // passes.
    render.setChunkRows(20);
    const int pages = render.paginate();
    // Between 3 and 13 pages: more than one chunk's worth, but fewer pages than groups, so groups
    // must share pages.
    QVERIFY2(pages > 2 && pages < 14, qPrintable(QString::number(pages)));

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("x.pdf"));
    render.write(pdf);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Страница %1").arg(pages)));
    // The footer numbers stop at the count that paginate() returned.
    QVERIFY(!text.contains(QStringLiteral("Страница %1").arg(pages + 1)));
    // Checks order and uniqueness. Each name is searched from the end of the previous match, so
    // out-of-order rows fail. A second search after the match finds any repeat.
    const auto everyoneOnceInOrder = [](const QString &text) {
        qsizetype at = 0;
        for (int g = 1; g <= 14; ++g)
            for (int e = 0; e < 12; ++e) {
                // The (?!\d) lookahead keeps "Работник 1-1" from matching inside "Работник 1-10".
                const QRegularExpression re(QStringLiteral("Работник %1-%2(?!\\d)").arg(g).arg(e));
                const auto m = re.match(text, at);
                QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("%1-%2").arg(g).arg(e)));
                QVERIFY2(!re.match(text, m.capturedEnd()).hasMatch(),
                         qPrintable(QStringLiteral("twice %1-%2").arg(g).arg(e)));
                at = m.capturedEnd();
            }
    };
    everyoneOnceInOrder(text);
    // QVERIFY inside the lambda returns only from the lambda, so the test checks for a recorded
    // failure itself before going on.
    if (QTest::currentTestFailed())
        return;

    // The ODT is assembled from a document per chunk: one well-formed content.xml with every employee
    // once and in order, and every style that the text names defined, once.
    const QString odt = out.filePath(QStringLiteral("x.odt"));
    render.write(odt);
    QFile odtFile(odt);
    QVERIFY(odtFile.open(QIODevice::ReadOnly));
    const QByteArray zip = odtFile.readAll();
    // In a zip local file header the entry name starts at byte 30. "mimetype" there means it is
    // the first entry.
    QCOMPARE(zip.mid(30, 8), QByteArray("mimetype")); // first, stored, as readers expect
    QXmlStreamReader xml(TOdtAssembler::zipEntry(zip, "content.xml"));
    QSet<QString> defined;
    QStringList used;
    QString odtText;
    // Any style:name attribute counts as a definition and must not repeat. Any attribute whose
    // local name ends in "style-name" counts as a use. Text is collected alongside.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters())
            odtText += xml.text().toString() + QLatin1Char(' ');
        if (!xml.isStartElement())
            continue;
        for (const QXmlStreamAttribute &a : xml.attributes()) {
            if (a.qualifiedName() == QLatin1String("style:name")) {
                QVERIFY2(!defined.contains(a.value().toString()), qPrintable(a.value().toString()));
                defined.insert(a.value().toString());
            } else if (a.name().endsWith(QLatin1String("style-name"))) {
                used << a.value().toString();
            }
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Over 100 uses guards against passing only because few styles were referenced.
    QVERIFY(used.size() > 100);
    for (const QString &name : std::as_const(used))
        QVERIFY2(defined.contains(name), qPrintable(name));
    everyoneOnceInOrder(odtText);
    if (QTest::currentTestFailed())
        return;

    // The page with index pages - 1 is drawn into a white image. More than 100 non-white pixels
    // shows it produced visible output after the PDF and ODT were written.
    QImage img(400, 600, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    render.drawPage(p, pages - 1, 40);
    p.end();
    int inked = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            inked += img.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY(inked > 100);
}

void TestReportRender::groupAcrossPages_data()
{
    // The shipped name list draws its detail rows one by one; a template whose cells hold more than
    // text (here a line break) is laid out as a whole document. Both must give the same pages.
    QTest::addColumn<QString>("templateText"); // empty: the shipped template
    // An empty string leaves the folder empty, and the renderer gets an empty path below, so the
    // shipped nameList template is used.
    QTest::newRow("rows drawn one by one") << QString();
    QTest::newRow("document layout")
        << QStringLiteral("<html><head><meta name=\"somrat-page\" content=\"landscape\">"
                          "<meta name=\"somrat-footer\" content=\"Сомрат {{version}}\"></head><body>"
                          "{{#TITLE}}<h1>{{orgName}}</h1>{{/TITLE}}{{#MASTER}}"
                          "<table width=\"100%\" border=\"1\" cellspacing=\"0\"><thead>"
                          "<tr><th colspan=\"3\">Подразделение: {{subDivision}}</th></tr>"
                          "<tr><th>№ п/п</th><th>Фамилия, имя, отчество</th><th>Адрес</th></tr></thead>"
                          "{{#DETAIL}}<tr><td>{{nn}}</td><td>{{fio}}<br>{{sn}}</td><td>{{address}}</td></tr>"
                          "{{/DETAIL}}</table>{{/MASTER}}{{#SUMMARY}}<p>Конец списка</p>{{/SUMMARY}}</body></html>");
}

void TestReportRender::groupAcrossPages()
{
    if (!pdfTextReadable())
        QSKIP("the text of the PDF is read with pdftotext, a Linux program that Windows lacks");
    // One subdivision of 150 employees runs over several pages, a second follows: every employee
    // shows once and in order, each page repeats the table's header and has its number and the
    // footer, a cell's long text wraps without losing words.
    QFETCH(QString, templateText);
    QTemporaryDir folder;
    if (!templateText.isEmpty()) {
        QFile f(folder.filePath(QStringLiteral("nameList.html")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(templateText.toUtf8());
    }
    TReportManager r;
    r.templateName = QStringLiteral("nameList");
    r.AddVar(QStringLiteral("orgName"), QStringLiteral("Завод"));
    r.AddVar(QStringLiteral("version"), QStringLiteral("9.8.7"));
    const QString longAddress = QStringLiteral("г. Магнитогорск, ул. Кирова, д. 93, кв. 15, подъезд 4, этаж 7, "
                                               "домофон 15К, вход со двора");
    int nn = 0;
    for (int g = 1; g <= 2; ++g) {
        r.fDataReport1.AddSetVariables(
            record({{"id", QString::number(g)}, {"subDivision", QStringLiteral("(%1) Цех номер %1").arg(g)}}));
        // Group 1 has 150 rows, enough to span pages; group 2 has 5. nn runs from 1 to 155 across
        // both groups.
        for (int e = 0; e < (g == 1 ? 150 : 5); ++e)
            r.fDataReport2.AddSetVariables(record({{"id", QString::number(g)},
                                                   {"nn", QString::number(++nn)},
                                                   {"sn", QStringLiteral("112-233-445 95")},
                                                   {"fio", QStringLiteral("Работник %1-%2").arg(g).arg(e)},
                                                   {"address", e == 7 ? longAddress : QStringLiteral("г. Миасс")}}));
    }
    TReportRenderer render(r, templateText.isEmpty() ? QString() : folder.path());
    const int pages = render.paginate();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("x.pdf"));
    render.write(pdf);
    QString all;
    // Each page is read on its own so the repeated table header, page number and footer version
    // can be checked per page. The texts are then joined for the order check.
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfText(pdf, page);
        QVERIFY2(text.contains(QStringLiteral("Фамилия, имя")) && text.contains(QStringLiteral("Подразделение: (")),
                 qPrintable(QStringLiteral("no table header on page %1:\n").arg(page) + text));
        QVERIFY2(text.contains(QStringLiteral("Страница %1").arg(page)) && text.contains(QStringLiteral("9.8.7")),
                 qPrintable(text));
        all += text;
    }
    QVERIFY(!pdfText(pdf).contains(QStringLiteral("Страница %1").arg(pages + 1)));
    qsizetype at = 0;
    for (int g = 1; g <= 2; ++g)
        for (int e = 0; e < (g == 1 ? 150 : 5); ++e) {
            const QRegularExpression re(QStringLiteral("Работник %1-%2(?!\\d)").arg(g).arg(e));
            const auto m = re.match(all, at);
            QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("%1-%2").arg(g).arg(e)));
            QVERIFY2(!re.match(all, m.capturedEnd()).hasMatch(), qPrintable(QStringLiteral("twice %1-%2").arg(g).arg(e)));
            at = m.capturedEnd();
        }
    // Each word of the long address must appear somewhere. The words may land on different lines,
    // but none may be lost or split.
    for (const QString &word : longAddress.split(QLatin1Char(' ')))
        QVERIFY2(all.contains(word), qPrintable(word));
    if (!templateText.isEmpty())
        QVERIFY(all.contains(QStringLiteral("Конец списка")));

    // The preview draws the same pages one at a time, in any order.
    for (int page : {pages - 1, 1}) {
        QImage img(600, 420, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        render.drawPage(p, page, 50);
        p.end();
        int inked = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                inked += img.pixel(x, y) != qRgb(255, 255, 255);
        // The threshold is higher than in manyPagesContinue because a page with a full table and
        // header inks far more pixels.
        QVERIFY2(inked > 1000, qPrintable(QString::number(page)));
    }
}

void TestReportRender::approvalCornerAndPageCount_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("list") << QStringLiteral("list");
    QTest::newRow("nameList") << QStringLiteral("nameList");
}

void TestReportRender::approvalCornerAndPageCount()
{
    if (!pdfTextReadable())
        QSKIP("the text of the PDF is read with pdftotext, a Linux program that Windows lacks");
    // The list and the name list are approved by the head: the corner on the first page names the
    // post, the organisation and the director; every page says its number of how many.
    QFETCH(QString, name);
    TReportManager r;
    fill(r, name);
    // 80 extra details for master 1 push the report past one page, so the "of N" total is tested
    // on more than one page.
    for (int e = 0; e < 80; ++e)
        r.fDataReport2.AddSetVariables(record({{"id", "1"}, {"fio", QStringLiteral("Работник %1").arg(e)}}));
    TReportRenderer render(r);
    QTemporaryDir out;
    const QString pdf = out.filePath(name + QStringLiteral(".pdf"));
    render.write(pdf);
    // pageCount is read after write(), and the first and last pages must both carry that same
    // total.
    const int pages = render.pageCount();
    QVERIFY(pages >= 2);
    const QString first = pdfText(pdf, 1);
    for (const char *text : {"УТВЕРЖДАЮ", "directorPost-значение", "directorFIO-значение", "М.П.", "20__ г."})
        QVERIFY2(first.contains(QString::fromUtf8(text)),
                 qPrintable(QString::fromUtf8(text) + QLatin1Char('\n') + first));
    QVERIFY2(first.contains(QStringLiteral("Страница 1 из %1").arg(pages)), qPrintable(first));
    // The approval corner appears only on the first page.
    QVERIFY(!pdfText(pdf, 2).contains(QStringLiteral("УТВЕРЖДАЮ")));
    const QString last = pdfText(pdf, pages);
    QVERIFY2(last.contains(QStringLiteral("Страница %1 из %1").arg(pages)), qPrintable(last));

    // Printed after the preview counted the pages: the same foot line.
    QImage img(600, 420, QImage::Format_RGB32);
    QPainter p(&img);
    render.drawPage(p, 0, 50);
}

void TestReportRender::wholeWords_data()
{
    QTest::addColumn<QString>("name");
    for (const char *n : {"list", "nameList", "include", "nameListReport", "findEmpl", "toPens"})
        QTest::newRow(n) << QString::fromUtf8(n);
}

void TestReportRender::wholeWords()
{
    // Every cell of the filled template as the pages lay it out: a line ends between words or at a
    // soft hyphen, never inside a word ("п/п" is one word), unless the word is wider than its cell
    // even with the cell's text a step smaller; codes, insurance numbers and dates stay on one line.
    QFETCH(QString, name);
    TReportManager r;
    fill(r, name);
    TReportRenderer render(r);
    // The same orientation as the renderer, so the unpaged layout uses the same content width as
    // the real pages.
    const PageGeometry page(render.pageLayout().orientation());
    const auto doc = page.unpagedDocument(render.html());
    // The template's own sizes, to tell a cell made smaller.
    QTextDocument plain;
    // The reference document uses the same paint device, design metrics and width, but plain
    // setHtml, so its font sizes are the template's own.
    plain.documentLayout()->setPaintDevice(&PageGeometry::layoutDevice());
    plain.setUseDesignMetrics(true);
    plain.setHtml(render.html());
    plain.setTextWidth(page.contentWidth());
    // Only tables that are direct children of the root frame are collected, in document order, so
    // the two lists pair up by index.
    auto tables = [](QTextDocument &d) {
        QList<QTextTable *> r;
        for (QTextFrame *f : d.rootFrame()->childFrames())
            if (auto *t = qobject_cast<QTextTable *>(f))
                r << t;
        return r;
    };
    // Point size of the first fragment in the cell's first block. An empty block gives 0, so two
    // empty cells never count as shrunk.
    auto sizeOf = [](const QTextTableCell &cell) {
        const QTextBlock b = cell.firstCursorPosition().block();
        return b.begin() != b.end() ? b.begin().fragment().charFormat().font().pointSizeF() : 0.0;
    };
    // Matches a date like 01.01.2024, an insurance number like 112-233-445 95, or a digit-led code
    // such as 23200000-19756. Such a block must fit on one line.
    static const QRegularExpression code(
        QStringLiteral("^(\\d{2}\\.\\d{2}\\.\\d{4}|\\d{3}-\\d{3}-\\d{3} \\d{2}|\\d[0-9A-Za-zА-Яа-я]*-\\d+)$"));
    const QList<QTextTable *> laid = tables(*doc), template_ = tables(plain);
    QCOMPARE(laid.size(), template_.size());
    int cells = 0, smaller = 0;
    QStringList cut;
    for (qsizetype i = 0; i < laid.size(); ++i) {
        QTextTable *t = laid[i];
        for (int row = 0; row < t->rows(); ++row)
            for (int col = 0; col < t->columns(); ++col) {
                const QTextTableCell cell = t->cellAt(row, col);
                // cellAt returns the spanning cell for every position it covers. Skipping
                // positions that are not its own origin counts each merged cell once.
                if (cell.row() != row || cell.column() != col)
                    continue;
                ++cells;
                // A cell set smaller than in the template may still break inside a word, so the
                // word checks below are skipped for it.
                const bool shrunk = sizeOf(cell) < sizeOf(template_[i]->cellAt(row, col));
                smaller += shrunk;
                for (QTextBlock b = cell.firstCursorPosition().block();
                     b.isValid() && b.position() <= cell.lastCursorPosition().position(); b = b.next()) {
                    const QString text = b.text();
                    QTextLayout *layout = b.layout();
                    if (code.match(text.trimmed()).hasMatch() && layout->lineCount() != 1)
                        cut << QStringLiteral("code broken: ") + text;
                    // Each line break except after the last line is checked. A break is allowed
                    // only at a space on either side, after a soft hyphen (U+00AD) or after a
                    // hyphen. So "п/п" split at the slash is reported.
                    for (int l = 0; !shrunk && l + 1 < layout->lineCount(); ++l) {
                        const QTextLine line = layout->lineAt(l);
                        const qsizetype end = line.textStart() + line.textLength();
                        // text.at(end) is in range because another line follows this one.
                        const QChar before = text.at(end - 1), after = text.at(end);
                        const bool between =
                            before.isSpace() || after.isSpace() || before == QChar(0xAD) || before == QLatin1Char('-');
                        if (!between)
                            cut << text.left(end) + QStringLiteral(" | ") + text.mid(end);
                    }
                }
            }
    }
    QVERIFY(cells > 10);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
    // The narrow columns of the landscape forms need the smaller step for their long words.
    if (name == QLatin1String("list") || name == QLatin1String("nameList"))
        QVERIFY(smaller > 0);

    // The rows drawn one by one keep their words whole too.
    QTemporaryDir out;
    const QString pdf = out.filePath(name + QStringLiteral(".pdf"));
    render.write(pdf);
    const QString text = pdfText(pdf);
    // If the first 8 letters of a long word show up, the whole word must too. A word split across
    // PDF lines would show only its start.
    for (const QString &word : {QStringLiteral("Электрогазосварщик"), QStringLiteral("Технологическая")})
        QVERIFY2(!text.contains(word.left(8)) || text.contains(word), qPrintable(word + QLatin1Char('\n') + text));
}

void TestReportRender::closingBlockStaysWithRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("list") << QStringLiteral("list");
    QTest::newRow("nameList") << QStringLiteral("nameList");
}

void TestReportRender::closingBlockStaysWithRows()
{
    if (!pdfTextReadable())
        QSKIP("the text of the PDF is read with pdftotext, a Linux program that Windows lacks");
    // However many rows the table has, the last page holds the closing block (the signatures and
    // the date) with at least two rows of the table above it.
    QFETCH(QString, name);
    QTemporaryDir out;
    int last = 0;
    // Each row count from 20 to 70 builds a fresh report, so every place where the rows fill a
    // page is met.
    for (int n = 20; n <= 70; ++n) {
        TReportManager r;
        fill(r, name);
        for (int e = 0; e < n; ++e)
            r.fDataReport2.AddSetVariables(record({{"id", "2"},
                                                   {"fio", QStringLiteral("Работник %1").arg(e)},
                                                   {"postName", QStringLiteral("Работник %1").arg(e)}}));
        TReportRenderer render(r);
        const int pages = render.paginate();
        // Only the first row count that gives a new page count is checked. That is the tightest
        // case, where the closing block would otherwise land alone on the new page.
        if (pages == last)
            continue;
        // The page count grew: the rows just filled a page, where the signatures fell alone before.
        last = pages;
        const QString pdf = out.filePath(QStringLiteral("%1.pdf").arg(n));
        render.write(pdf);
        const QString text = pdfText(pdf, pages);
        QVERIFY2(text.contains(QStringLiteral("fioOK-значение")), qPrintable(text));
        // The last two detail rows, n-1 and n-2, must share the last page with the closing block's
        // fioOK value.
        QVERIFY2(text.contains(QStringLiteral("Работник %1").arg(n - 1)) &&
                     text.contains(QStringLiteral("Работник %1").arg(n - 2)),
                 qPrintable(QStringLiteral("%1 rows:\n").arg(n) + text));
    }
    // At least 3 pages reached means the page count grew at least twice over the range, so the
    // closing block was checked at two or more page breaks.
    QVERIFY(last >= 3);
}

namespace {
// The texts of an ODT file's paragraphs and table rows in document order: a row as its cells' texts
// joined by " | ".
QStringList odtTexts(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read ") + file};
    QXmlStreamReader x(TOdtAssembler::zipEntry(f.readAll(), "content.xml"));
    QStringList out, cells;
    // Depth of open table rows. Paragraphs inside a row are reported only as part of their cell's
    // text.
    int inRow = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("table-row")) {
            ++inRow;
            cells.clear();
        } else if (x.isEndElement() && x.name() == QLatin1String("table-row")) {
            --inRow;
            out << cells.join(QStringLiteral(" | "));
        } else if (x.isStartElement() && x.name() == QLatin1String("table-cell")) {
            // readElementText reads through the cell's end tag, so its inner paragraphs are never
            // seen on their own and add nothing twice.
            cells << x.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (inRow == 0 && x.isStartElement() && (x.name() == QLatin1String("p") || x.name() == QLatin1String("h"))) {
            out << x.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    if (x.hasError())
        out << QStringLiteral("broken XML: ") + x.errorString();
    return out;
}
} // namespace

void TestReportRender::odtRowsAsLaidOut_data()
{
    QTest::addColumn<QString>("name");
    for (const char *n : {"list", "nameList", "include", "nameListReport", "findEmpl", "toPens"})
        QTest::newRow(n) << QString::fromUtf8(n);
}

void TestReportRender::odtRowsAsLaidOut()
{
    // The ODT's detail rows written straight into its text read as those of the same template laid
    // out as a document (a comment in its first detail cell keeps the rows from being written
    // directly): values with markup characters, quotes, runs of blanks, empty values, a master
    // without details between others, more masters than go into one piece.
    QFETCH(QString, name);
    TReportManager r;
    fill(r, name);
    // ResetMas is called on the master and detail sets before the 40 masters below are added.
    r.fDataReport1.ResetMas();
    r.fDataReport2.ResetMas();
    // Values with markup characters and quotes, runs of blanks, an empty string, a tab and
    // newline, and a no-break space.
    const QStringList odd{QStringLiteral("A & B <c> \"d\" 'e'"), QStringLiteral("  два   пробела  "), QString(),
                          QStringLiteral("Ёлкин\tЁ\nЁ"), QStringLiteral("x\u00A0y")};
    int nn = 0;
    for (int m = 1; m <= 40; ++m) {
        r.fDataReport1.AddSetVariables(
            record({{"id", QString::number(m)}, {"subDivision", QStringLiteral("(%1) Цех & <%1>").arg(m)}}));
        // Masters where m % 7 == 3 (3, 10, 17, 24, 31, 38) get no details. The others get m % 4 +
        // 1 rows: for example m = 5 gets 2 rows.
        for (int e = 0; m % 7 != 3 && e < m % 4 + 1; ++e) {
            // The value rotates with m + e: m = 5, e = 1 gives index 6 % 5 = 1, the value with
            // blank runs.
            const QString v = odd[(m + e) % odd.size()];
            TSetVariables d;
            d.AddVariable(QStringLiteral("id"), QString::number(m));
            d.AddVariable(QStringLiteral("nn"), QString::number(++nn));
            for (const char *k : {"sn", "fio", "postName", "profName", "profession", "position", "list12", "base",
                                  "dateIn", "beginDate", "endDate", "bDate", "note", "rate", "address", "pensDate"})
                d.AddVariable(QString::fromUtf8(k), QString::fromUtf8(k) + QLatin1Char(' ') + v);
            d.AddVariable(QStringLiteral("amount"), qint64(e));
            d.AddVariable(QStringLiteral("sSum"), 2.5);
            r.fDataReport2.AddSetVariables(std::move(d));
        }
    }
    QTemporaryDir dir;
    const QString laidOutFolder = dir.filePath(QStringLiteral("laidout"));
    QVERIFY(QDir().mkpath(laidOutFolder));
    QFile src(QStringLiteral(SOMRAT_DATA_DIR "/templates/") + name + QStringLiteral(".html"));
    QVERIFY(src.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(src.readAll());
    const qsizetype detail = text.indexOf(QStringLiteral("{{#DETAIL}}"));
    QVERIFY(detail >= 0);
    // The empty comment goes right before the first </td> after {{#DETAIL}}, that is, into the
    // first detail cell. This copy of the template is therefore laid out as a document.
    text.insert(text.indexOf(QStringLiteral("</td>"), detail), QStringLiteral("<!---->"));
    QFile laidOut(laidOutFolder + QLatin1Char('/') + name + QStringLiteral(".html"));
    QVERIFY(laidOut.open(QIODevice::WriteOnly));
    laidOut.write(text.toUtf8());
    laidOut.close();

    const QString direct = dir.filePath(QStringLiteral("direct.odt")), reference = dir.filePath(QStringLiteral("ref.odt"));
    // The shipped template writes its detail rows directly; the altered copy written next is the
    // reference.
    TReportRenderer(r, QStringLiteral(SOMRAT_DATA_DIR "/templates")).writeOdt(direct);
    TReportRenderer(r, laidOutFolder).writeOdt(reference);
    const QStringList got = odtTexts(direct), want = odtTexts(reference);
    // More than 40 texts shows the 40 masters and their rows were all written, so the comparison
    // is not made on near-empty files.
    QVERIFY(want.size() > 40);
    QCOMPARE(got, want);
}

SOMRAT_TEST_MAIN(TestReportRender)
#include "tst_reportrender.moc"
