// The peak memory of every reader of outside files on a hostile file of its kind: a value of
// megabytes, or a file at its kind's size limit. Each case runs in a process of its own that does
// nothing else, so that its peak resident size is the reader's. Prints per case the file's size, the
// time, the peak memory and the reader's message (cut short).
//
//   bench_hostile            every case
//   bench_hostile CASE DIR   one case on a file made in DIR (the parent runs these)
//
// Cases: nametext (a 250 MB one-line name-list text file), nametext-value (a 20 MB surname in a
// line of the layout), legacy (a 20 MB surname in an "ИН41" line), json (a 300 MB list name),
// csv (a 60 MB profession name), importlist (a 1,000 MB list file, checked and loaded).

#include "app/error.h"
#include "app/programfolder.h"
#include "app/ui.h"
#include "db/database.h"
#include "db/okpdtr.h"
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

#include <cstdio>

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// Writes head, then `size` bytes of `fill`, then tail, without holding the file.
QString writeFile(const QString &dir, const QString &name, const QByteArray &head, qint64 size, char fill,
                  const QByteArray &tail)
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw SomratError(QStringLiteral("Не удается создать ") + path);
    f.write(head);
    const QByteArray block(kMiB, fill);
    for (qint64 left = size; left > 0; left -= kMiB)
        f.write(block.constData(), std::min(left, kMiB));
    f.write(tail);
    return path;
}

// A list file of about `size` bytes in Windows-1251: subdivisions of employees whose work periods
// carry long comments, each subdivision about a megabyte.
QString writeBigList(const QString &dir, qint64 size)
{
    const QString path = QDir(dir).filePath(QStringLiteral("перечень.xml"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw SomratError(QStringLiteral("Не удается создать ") + path);
    QStringEncoder cp1251("windows-1251");
    auto write = [&](const QString &s) { f.write(cp1251.encode(s)); };
    write(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                         "<ПеречниЛьготныхПрофессий ВерсияФормата=\"1.25\">\r\n"
                         "<Перечень ОтчетныйГод=\"2023\" ДатаСоставления=\"15.01.2024\" Тип=\"ИСХОДНЫЙ\" "
                         "СогласованоСПрофсоюзом=\"0\" СтатусПроверки=\"НЕ-ПРОВЕРЯЛСЯ\">\r\n"
                         "<Предприятие РегНомер=\"034-012-000777\" Наименование=\"ООО Проба\">\r\n"));
    const QByteArray comment(50000, 'x');
    constexpr int kEmployees = 20;
    const qint64 subdivisions = size / (kEmployees * qint64(comment.size()));
    for (qint64 s = 0; s < subdivisions; ++s) {
        write(QStringLiteral("<Подразделение Номер=\"%1\" Наименование=\"Цех %1\">\r\n<Участок Наименование=\"\"/>"
                             "<ПоименныйСписок>\r\n")
                  .arg(s + 1));
        for (int e = 0; e < kEmployees; ++e) {
            write(QStringLiteral("<Работник СтраховойНомер=\"%1-%2-000 00\" Фамилия=\"Кузнецов\" Имя=\"Алексей\" "
                                 "Отчество=\"\" РезультатДокументальнойПроверки=\"НЕ-ПРОВЕРЕНО\">\r\n"
                                 "<ПериодРаботы ДатаНач=\"01.01.2023\" ДатаКон=\"31.12.2023\">\r\n"
                                 "<Профессия>Слесарь</Профессия>\r\n<Примечание>")
                      .arg(s % 1000, 3, 10, QLatin1Char('0'))
                      .arg(e, 3, 10, QLatin1Char('0')));
            f.write(comment);
            write(QStringLiteral("</Примечание>\r\n</ПериодРаботы>\r\n</Работник>\r\n"));
        }
        write(QStringLiteral("</ПоименныйСписок>\r\n</Подразделение>\r\n"));
    }
    write(QStringLiteral("</Предприятие>\r\n</Перечень>\r\n</ПеречниЛьготныхПрофессий>\r\n"));
    return path;
}

QString firstMessage(const QStringList &m)
{
    return m.isEmpty() ? QStringLiteral("(нет сообщения)") : m.first();
}

// Makes the case's file in dir, reads it as the program does and returns the reader's message.
QString runCase(const QString &name, const QString &dir, qint64 &fileSize)
{
    QString path, message;
    if (name == QLatin1String("nametext")) {
        path = writeFile(dir, QStringLiteral("список.txt"), "111-111-111 11,", 250 * kMiB - 15, 'z', "");
        const TextFileRead r = readNameListText(path);
        message = r.error + QStringLiteral(" | ") + r.errorText.left(40);
    } else if (name == QLatin1String("nametext-value")) {
        path = writeFile(dir, QStringLiteral("список.txt"), "111-111-111 11,", 20 * kMiB, 'z',
                         ",Иван,Иванович,01.01.2024,31.12.2024,,,27-1,,,,,,,,,,,,,\r\n");
        message = readNameListText(path).error;
    } else if (name == QLatin1String("legacy")) {
        path = writeFile(dir, QStringLiteral("ИН41.txt"), "\"ИН41\",\"111-111-111 11\",\"", 20 * kMiB, 'z',
                         "\",\"И\",\"И\"\r\n\"СТАЖ\",\"1\",\"01/01/2005\",\"31/12/2005\",\"27-1\",\"\"\r\n");
        QList<FoundRow> rows;
        message = firstMessage(LoadFromTextPD(path, rows));
    } else if (name == QLatin1String("json")) {
        path = writeFile(dir, QStringLiteral("перечень.json"),
                         "{\"num\": \"1\", \"year\": \"2023\", \"period\": 3, \"name\": \"", 300 * kMiB, 'z', "\"}\n");
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        try {
            ListJson::FileReader reader(&f);
            reader.forEachSubdivision([](TSubdivision &) {});
            message = QStringLiteral("(прочитан)");
        } catch (const SomratError &e) {
            message = e.message();
        }
    } else if (name == QLatin1String("csv")) {
        path = writeFile(dir, QStringLiteral("okpdtr.csv"), "10001;", 60 * kMiB, 'z', "\r\n10002;Токарь\r\n");
        try {
            message = QStringLiteral("(прочитано %1)").arg(Okpdtr::readCsv(path).size());
        } catch (const SomratError &e) {
            message = e.message();
        }
    } else if (name == QLatin1String("importlist")) {
        path = writeBigList(dir, 1000 * kMiB);
        setProgramFolder(dir);
        TListDBModule db;
        TListLoader loader;
        const QStringList errors = loader.check(path);
        if (errors.isEmpty()) {
            SilentProgress progress;
            loader.loadList(progress);
            message = QStringLiteral("(загружен, подразделений: %1)").arg(loader.lists().at(0).subdiv.size());
        } else {
            message = errors.join(QLatin1Char(' '));
        }
    } else {
        throw SomratError(QStringLiteral("Нет такого случая: ") + name);
    }
    fileSize = QFileInfo(path).size();
    QFile::remove(path);
    return message;
}

// Runs one case in a child process and prints its line.
bool runChild(const QString &name)
{
    QTemporaryDir dir;
    const QDir bin(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin")));
    for (const QString &f : installedDataFiles())
        QFile::copy(bin.filePath(f), dir.filePath(f));
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {name, dir.path()});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::printf("%-15s failed\n", qPrintable(name));
        return false;
    }
    std::printf("%s", p.readAllStandardOutput().constData());
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2) {
        QElapsedTimer t;
        t.start();
        qint64 size = 0;
        try {
            const QString message = runCase(args[0], args[1], size);
            std::printf("%-15s %6lld MB %7.1f s %7.0f MiB peak  %s\n", qPrintable(args[0]), size / kMiB,
                        bench::seconds(t), bench::peakMiB(), qPrintable(message.left(160)));
        } catch (const SomratError &e) {
            std::printf("%-15s error: %s\n", qPrintable(args[0]), qPrintable(e.message()));
            return 1;
        }
        return 0;
    }
    bool ok = true;
    for (const char *c : {"nametext", "nametext-value", "legacy", "json", "csv", "importlist"})
        ok = runChild(QString::fromLatin1(c)) && ok;
    return ok ? 0 : 1;
}
