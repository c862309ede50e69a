// The peak memory of every reader of outside files on a hostile file of its kind: a value of
// megabytes, a file of millions of tiny records, an element of tens of thousands of attributes, a
// file at its kind's size limit. Each case runs in a process of its own that does nothing else, so
// that its peak resident size is the reader's. Prints per case the file's size, the time, the peak
// memory and the reader's message (cut short), then the worst peak against the bound every reader
// keeps (300 MiB) as a ratio.
//
//   bench_hostile [CASE...]          every case, or the ones named
//   bench_hostile --run CASE DIR     one case on a file made in DIR (the parent runs these)
//
// Cases: nametext (a 250 MB one-line name-list text file), nametext-value (a 20 MB surname in a
// line of the layout), legacy (a 20 MB surname in an "ИН41" line), json (a 300 MB list name),
// csv (a 60 MB profession name), importlist (a 1,000 MB list file, checked and loaded),
// list-subdivisions (a list file of a million subdivisions, checked and loaded), list-attributes
// (a 2.3 MB list file whose elements have 50,000 attributes each), fund-empty (a 40 MB fund file of
// empty elements between its persons), fund-person (a person of 40 MB of empty elements),
// fund-attribute (a 200 MB attribute in a fund file), fund-attributes (a 540 KB fund file whose
// elements have 50,000 attributes each), table-rows (a 107 MB name-list table in CSV, a million
// rows, loaded by import-names --table into one subdivision: the peak is that command's), table-quote
// (the same with a quote opened in its second row and never closed), xlsx-shared (a workbook whose
// shared strings are at their limits, loaded the same way).

#include "app/error.h"
#include "app/programfolder.h"
#include "app/ui.h"
#include "db/database.h"
#include "db/liststore.h"
#include "db/okpdtr.h"
#include "formats/fundfiles/isfile.h"
#include "formats/fundfiles/oldpdreader.h"
#include "formats/listjson/listjson.h"
#include "formats/listxml/listloader.h"
#include "formats/nametext/textfile.h"

#include "benchutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

namespace {

constexpr qint64 kMiB = qint64(1) << 20;
constexpr double kBoundMiB = 300;

// Writes head, then `size` bytes made of `block` repeated, then tail, without holding the file.
QString writeRepeated(const QString &dir, const QString &name, const QByteArray &head, qint64 size,
                      const QByteArray &block, const QByteArray &tail)
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw SomratError(QStringLiteral("Не удается создать ") + path);
    f.write(head);
    const QByteArray piece = block.repeated(std::max<qsizetype>(1, kMiB / block.size()));
    for (qint64 left = size; left > 0; left -= piece.size())
        f.write(piece.constData(), std::min<qint64>(left, piece.size()));
    f.write(tail);
    return path;
}

QString writeFile(const QString &dir, const QString &name, const QByteArray &head, qint64 size, char fill,
                  const QByteArray &tail)
{
    return writeRepeated(dir, name, head, size, QByteArray(1, fill), tail);
}

// Writes the pieces that gen gives for 0, 1, ... until it gives an empty one.
QString writeGenerated(const QString &dir, const QString &name, const std::function<QByteArray(qint64)> &gen)
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw SomratError(QStringLiteral("Не удается создать ") + path);
    for (qint64 i = 0;; ++i) {
        const QByteArray piece = gen(i);
        if (piece.isEmpty())
            break;
        f.write(piece);
    }
    return path;
}

const QByteArray kListHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<ПеречниЛьготныхПрофессий ВерсияФормата=\"1.25\">\r\n"
                             "<Перечень ОтчетныйГод=\"2023\" ДатаСоставления=\"15.01.2024\" Тип=\"ИСХОДНЫЙ\" "
                             "СогласованоСПрофсоюзом=\"0\" СтатусПроверки=\"НЕ-ПРОВЕРЯЛСЯ\">\r\n"
                             "<Предприятие РегНомер=\"034-012-000777\" Наименование=\"ООО Проба\">\r\n";
const QByteArray kListTail = "</Предприятие>\r\n</Перечень>\r\n</ПеречниЛьготныхПрофессий>\r\n";

// A list file of about `size` bytes in Windows-1251: subdivisions of employees whose work periods
// carry long comments, each subdivision about a megabyte.
QString writeBigList(const QString &dir, qint64 size)
{
    QStringEncoder cp1251("windows-1251");
    QByteArray head = kListHead;
    head.replace("UTF-8", "windows-1251");
    const QByteArray comment(50000, 'x');
    constexpr int kEmployees = 20;
    const qint64 subdivisions = size / (kEmployees * qint64(comment.size()));
    return writeGenerated(dir, QStringLiteral("перечень.xml"), [&](qint64 s) -> QByteArray {
        if (s == 0)
            return cp1251.encode(QString::fromUtf8(head));
        if (s > subdivisions + 1)
            return {};
        if (s == subdivisions + 1)
            return cp1251.encode(QString::fromUtf8(kListTail));
        QByteArray sub = cp1251.encode(
            QStringLiteral("<Подразделение Номер=\"%1\" Наименование=\"Цех %1\">\r\n<Участок Наименование=\"\"/>"
                           "<ПоименныйСписок>\r\n")
                .arg(s));
        for (int e = 0; e < kEmployees; ++e) {
            sub += cp1251.encode(QStringLiteral("<Работник СтраховойНомер=\"%1-%2-000 00\" Фамилия=\"Кузнецов\" "
                                                "Имя=\"Алексей\" Отчество=\"\" РезультатДокументальнойПроверки=\"НЕ-"
                                                "ПРОВЕРЕНО\">\r\n<ПериодРаботы ДатаНач=\"01.01.2023\" "
                                                "ДатаКон=\"31.12.2023\">\r\n<Профессия>Слесарь</Профессия>\r\n"
                                                "<Примечание>")
                                     .arg(s % 1000, 3, 10, QLatin1Char('0'))
                                     .arg(e, 3, 10, QLatin1Char('0')));
            sub += comment;
            sub += cp1251.encode(QStringLiteral("</Примечание>\r\n</ПериодРаботы>\r\n</Работник>\r\n"));
        }
        return sub + cp1251.encode(QStringLiteral("</ПоименныйСписок>\r\n</Подразделение>\r\n"));
    });
}

// Checks the list file and, when the check lets it, loads it into the database of the folder.
QString checkAndLoad(const QString &dir, const QString &path)
{
    setProgramFolder(dir);
    TListDBModule db;
    TListLoader loader;
    const QStringList errors = loader.check(path);
    if (!errors.isEmpty())
        return errors.join(QLatin1Char(' '));
    SilentProgress progress;
    loader.loadList(progress);
    return QStringLiteral("(загружен, подразделений: %1)").arg(loader.lists().at(0).subdiv.size());
}

// Fifty thousand attributes, as one start tag holds them.
QByteArray manyAttributes()
{
    QByteArray a;
    for (int i = 0; i < 50000; ++i)
        a += " a" + QByteArray::number(i) + "=\"1\"";
    return a;
}

const QByteArray kFundHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ЭДПФР xmlns=\"http://пф.рф/СЗВ-СТАЖ/2017-01-09\" "
    "xmlns:УТ2=\"http://пф.рф/УТ/2017-08-21\" xmlns:ИС4=\"http://пф.рф/ИС/2017-01-09\" "
    "xmlns:ВС2=\"http://пф.рф/ВС/типы/2017-10-23\" xmlns:АФ4=\"http://пф.рф/АФ/2017-01-09\">\n"
    "<ОДВ-1><Тип>0</Тип></ОДВ-1>\n<СЗВ-СТАЖ>\n";
const QByteArray kFundTail = "</СЗВ-СТАЖ>\n</ЭДПФР>\n";
const QByteArray kPerson = "<ЗЛ><СНИЛС>112-233-445 95</СНИЛС><ФИО><УТ2:Фамилия>Петров</УТ2:Фамилия></ФИО>"
                           "<СтажевыйПериод><ИС4:Период><УТ2:С>2024-01-01</УТ2:С><УТ2:По>2024-03-31</УТ2:По>"
                           "</ИС4:Период><ИС4:ЛьготныйСтаж><ИС4:ОУТ><ИС4:Код>27-1</ИС4:Код></ИС4:ОУТ>"
                           "</ИС4:ЛьготныйСтаж></СтажевыйПериод></ЗЛ>\n";

// Reads a fund file as import-names does.
QString readFund(const QString &path)
{
    QList<TEmplData> rows;
    const QStringList messages = readIsFile(path, rows);
    return messages.isEmpty() ? QStringLiteral("(прочитано строк: %1)").arg(rows.size()) : messages.join(' ');
}

// A row of the name-list table: 107 bytes.
QByteArray tableRow(qint64 i)
{
    return QStringLiteral("%1-%2-%3 00;Кузнецов;Алексей;Петрович;01.01.2023;31.12.2023;1;;27-1;1010100а;Слесарь;;1\r\n")
        .arg(i / 1000000 % 1000, 3, 10, QLatin1Char('0'))
        .arg(i / 1000 % 1000, 3, 10, QLatin1Char('0'))
        .arg(i % 1000, 3, 10, QLatin1Char('0'))
        .toUtf8();
}
const QByteArray kTableHeader = "Страховой номер;Фамилия;Имя;Отчество;Дата начала;Дата окончания;Подразделение;"
                                "Участок;Коды льгот;Позиция списка;Должность;Класс УТ;Ставка\r\n";

// The peak of the console program the case ran, when it ran one.
double gCommandPeak = 0;

// The peak resident size of a running process so far, in MiB (0 when it is gone).
double peakOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Loads the table into subdivision 1 of a list with `somrat-cli import-names --table`, as the user
// does; its peak is watched while it runs. The first line of its messages.
QString importTable(const QString &dir, const QString &path)
{
    setProgramFolder(dir);
    int listId = -1;
    {
        TListDBModule db;
        TTheList org;
        org.num = QStringLiteral("034-012-000777");
        org.name = QStringLiteral("ООО Проба");
        org.year = QStringLiteral("2023");
        TSubdivision &s = org.subdiv.emplace_back();
        s.num = QStringLiteral("1");
        s.name = QStringLiteral("Цех");
        SilentProgress progress;
        saveListToDB(org, QStringLiteral("Сохранение"), progress);
        listId = org.list_id;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/somrat-cli"));
    p.start(cli, {QStringLiteral("--home"), dir, QStringLiteral("import-names"), QString::number(listId),
                  QStringLiteral("--table"), path, QStringLiteral("--year"), QStringLiteral("2023")});
    while (!p.waitForFinished(20))
        gCommandPeak = std::max(gCommandPeak, peakOf(p.processId()));
    const QStringList lines = QString::fromUtf8(p.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return QStringLiteral("(код %1) ").arg(p.exitCode()) + lines.value(0);
}

// A workbook whose shared strings take their whole bound: a few million short strings.
QString writeSharedStrings(const QString &dir)
{
    const QString xmlPath = writeGenerated(dir, QStringLiteral("sharedStrings.xml"), [](qint64 i) -> QByteArray {
        constexpr qint64 kPerPiece = 10000, kStrings = 3000000;
        if (i * kPerPiece >= kStrings)
            return {};
        QByteArray piece = i == 0 ? QByteArray("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                                               "main\">")
                                  : QByteArray();
        for (qint64 k = i * kPerPiece; k < std::min((i + 1) * kPerPiece, kStrings); ++k)
            piece += "<si><t>Кузнецов " + QByteArray::number(k * 7919 % 10000019) + "</t></si>";
        return (i + 1) * kPerPiece >= kStrings ? piece + "</sst>" : piece;
    });
    const QString path = QDir(dir).filePath(QStringLiteral("книга.xlsx"));
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    auto add = [&](const char *name, const QByteArray &text) {
        zip_source_t *s = zip_source_buffer(z, strdup(text.constData()), zip_uint64_t(text.size()), 1);
        zip_file_add(z, name, s, ZIP_FL_ENC_UTF_8);
    };
    add("xl/workbook.xml", "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                           "<sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    add("xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                                      "</Relationships>");
    add("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                                    "</sheetData></worksheet>");
    zip_file_add(z, "xl/sharedStrings.xml", zip_source_file(z, QFile::encodeName(xmlPath).constData(), 0, -1),
                 ZIP_FL_ENC_UTF_8);
    zip_close(z);
    QFile::remove(xmlPath);
    return path;
}

struct Case {
    std::function<QString(const QString &dir)> make;                      // the file
    std::function<QString(const QString &dir, const QString &path)> read; // the reader's message
};

QString readNameText(const QString &, const QString &path)
{
    const TextFileRead r = readNameListText(path);
    return r.error + QStringLiteral(" | ") + r.errorText.left(40);
}

const std::map<QString, Case> &cases()
{
    static const std::map<QString, Case> all{
        {"nametext",
         {[](const QString &d) { return writeFile(d, "список.txt", "111-111-111 11,", 250 * kMiB - 15, 'z', ""); },
          readNameText}},
        {"nametext-value",
         {[](const QString &d) {
              return writeFile(d, "список.txt", "111-111-111 11,", 20 * kMiB, 'z',
                               ",Иван,Иванович,01.01.2024,31.12.2024,,,27-1,,,,,,,,,,,,,\r\n");
          },
          [](const QString &, const QString &p) { return readNameListText(p).error; }}},
        {"legacy",
         {[](const QString &d) {
              return writeFile(d, "ИН41.txt", "\"ИН41\",\"111-111-111 11\",\"", 20 * kMiB, 'z',
                               "\",\"И\",\"И\"\r\n\"СТАЖ\",\"1\",\"01/01/2005\",\"31/12/2005\",\"27-1\",\"\"\r\n");
          },
          [](const QString &, const QString &p) {
              QList<TEmplData> rows;
              const QStringList m = LoadFromTextPD(p, rows);
              return m.isEmpty() ? QStringLiteral("(нет сообщения)") : m.first();
          }}},
        {"json",
         {[](const QString &d) {
              return writeFile(d, "перечень.json", "{\"num\": \"1\", \"year\": \"2023\", \"period\": 3, \"name\": \"",
                               300 * kMiB, 'z', "\"}\n");
          },
          [](const QString &, const QString &p) {
              QFile f(p);
              f.open(QIODevice::ReadOnly);
              try {
                  ListJson::FileReader reader(&f);
                  reader.forEachSubdivision([](TSubdivision &) {});
                  return QStringLiteral("(прочитан)");
              } catch (const SomratError &e) {
                  return e.message();
              }
          }}},
        {"csv",
         {[](const QString &d) { return writeFile(d, "okpdtr.csv", "10001;", 60 * kMiB, 'z', "\r\n10002;Токарь\r\n"); },
          [](const QString &, const QString &p) {
              try {
                  return QStringLiteral("(прочитано %1)").arg(Okpdtr::readCsv(p).size());
              } catch (const SomratError &e) {
                  return e.message();
              }
          }}},
        {"importlist", {[](const QString &d) { return writeBigList(d, 1000 * kMiB); }, checkAndLoad}},
        {"list-subdivisions",
         {[](const QString &d) {
              return writeGenerated(d, "перечень.xml", [](qint64 i) -> QByteArray {
                  constexpr qint64 kCount = 1000000, kPerPiece = 10000;
                  if (i * kPerPiece > kCount)
                      return {};
                  QByteArray piece = i == 0 ? kListHead : QByteArray();
                  for (qint64 s = i * kPerPiece; s < std::min((i + 1) * kPerPiece, kCount); ++s)
                      piece += "<Подразделение Номер=\"" + QByteArray::number(s + 1) + "\" Наименование=\"Ц\"/>\r\n";
                  return (i + 1) * kPerPiece >= kCount ? piece + kListTail : piece;
              });
          },
          checkAndLoad}},
        {"list-attributes",
         {[](const QString &d) {
              QByteArray head = kListHead;
              head.replace("<Предприятие ", "<Предприятие" + manyAttributes() + " ");
              return writeRepeated(d, "перечень.xml", head, 0, "x", kListTail);
          },
          checkAndLoad}},
        {"fund-empty",
         {[](const QString &d) {
              return writeRepeated(d, "ПФР_fund.xml", kFundHead + kPerson, 40 * kMiB, "<x/>", kPerson + kFundTail);
          },
          [](const QString &, const QString &p) { return readFund(p); }}},
        {"fund-person",
         {[](const QString &d) {
              return writeRepeated(d, "ПФР_fund.xml", kFundHead + "<ЗЛ>", 40 * kMiB, "<x/>", "</ЗЛ>" + kFundTail);
          },
          [](const QString &, const QString &p) { return readFund(p); }}},
        {"fund-attribute",
         {[](const QString &d) {
              return writeFile(d, "ПФР_fund.xml", kFundHead + "<ЗЛ a=\"", 200 * kMiB, 'z', "\"/>" + kFundTail);
          },
          [](const QString &, const QString &p) { return readFund(p); }}},
        {"fund-attributes",
         {[](const QString &d) {
              return writeRepeated(d, "ПФР_fund.xml", kFundHead + "<ЗЛ" + manyAttributes() + "/>", 0, "x", kFundTail);
          },
          [](const QString &, const QString &p) { return readFund(p); }}},
        {"table-rows",
         {[](const QString &d) {
              return writeGenerated(d, "список.csv", [](qint64 i) -> QByteArray {
                  constexpr qint64 kRows = 1000000, kPerPiece = 10000;
                  if (i * kPerPiece >= kRows)
                      return {};
                  QByteArray piece = i == 0 ? kTableHeader : QByteArray();
                  for (qint64 r = i * kPerPiece; r < (i + 1) * kPerPiece; ++r)
                      piece += tableRow(r);
                  return piece;
              });
          },
          importTable}},
        {"table-quote",
         {[](const QString &d) {
              return writeRepeated(d, "список.csv", kTableHeader + tableRow(0) + "\"" + tableRow(1), 107 * kMiB,
                                   tableRow(2), "");
          },
          importTable}},
        {"xlsx-shared", {writeSharedStrings, importTable}},
    };
    return all;
}

// Makes the case's file in dir, reads it as the program does and returns the reader's message.
QString runCase(const QString &name, const QString &dir, qint64 &fileSize)
{
    const auto it = cases().find(name);
    if (it == cases().end())
        throw SomratError(QStringLiteral("Нет такого случая: ") + name);
    const QString path = it->second.make(dir);
    fileSize = QFileInfo(path).size();
    const QString message = it->second.read(dir, path);
    QFile::remove(path);
    return message;
}

// Runs one case in a child process, prints its line and returns its peak (negative on a failure).
double runChild(const QString &name)
{
    QTemporaryDir dir;
    const QDir bin(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin")));
    for (const QString &f : installedDataFiles())
        QFile::copy(bin.filePath(f), dir.filePath(f));
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), name, dir.path()});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::printf("%-18s failed\n", qPrintable(name));
        return -1;
    }
    const QByteArray out = p.readAllStandardOutput();
    std::printf("%s", out.constData());
    std::fflush(stdout);
    // "NAME  SIZE MB  TIME s  PEAK MiB peak ..."
    const qsizetype at = out.indexOf(" MiB peak");
    return at < 0 ? -1 : out.left(at).split(' ').last().toDouble();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--run")) {
        QElapsedTimer t;
        t.start();
        qint64 size = 0;
        try {
            const QString message = runCase(args[1], args[2], size);
            std::printf("%-18s %6lld MB %7.1f s %7.0f MiB peak  %s\n", qPrintable(args[1]), size / kMiB,
                        bench::seconds(t), std::max(bench::peakMiB(), gCommandPeak), qPrintable(message.left(160)));
        } catch (const SomratError &e) {
            std::printf("%-18s error: %s\n", qPrintable(args[1]), qPrintable(e.message()));
            return 1;
        }
        return 0;
    }
    bool ok = true;
    double worst = 0;
    QString worstCase;
    for (const auto &[name, c] : cases()) {
        if (!args.isEmpty() && !args.contains(name))
            continue;
        const double peak = runChild(name);
        ok = ok && peak >= 0;
        if (peak > worst) {
            worst = peak;
            worstCase = name;
        }
    }
    std::printf("worst peak %.0f MiB (%s), bound %.0f MiB  ratio %.2f\n", worst, qPrintable(worstCase), kBoundMiB,
                worst / kBoundMiB);
    return ok && worst <= kBoundMiB ? 0 : 1;
}
