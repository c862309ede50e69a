#include "formats/tables/xlsxbook.h"

#include "app/error.h"
#include "app/outputerror.h"
#include "app/outputname.h"
#include "app/replacefile.h"
#include "app/stderrcapture.h"

#include <QDir>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <list>

struct XlsxBook::Impl {
    QString fileName;
    ReplaceFile output;
    QByteArray tempPath;
    QByteArray tmpDir;
    lxw_workbook *book = nullptr;
    XlsxSheet::Formats formats;
    std::list<XlsxSheet> sheets;

    explicit Impl(const QString &name)
        : fileName(name), output(name), tempPath(QFile::encodeName(output.tempPath())),
          tmpDir(QFile::encodeName(QFileInfo(output.tempPath()).absolutePath()))
    {}
};

namespace {

// A workbook is written only under a workbook's name, and never over a file of the program.
const QString &workbookName(const QString &fileName)
{
    if (const QString refusal = OutputName::refusal(fileName, OutputName::kWorkbook); !refusal.isEmpty())
        throw SomratError(refusal);
    return fileName;
}

} // namespace

XlsxBook::XlsxBook(const QString &fileName) : fImpl(std::make_unique<Impl>(workbookName(fileName)))
{
    // The rows of each sheet wait in temporary files in the target's folder: a big list must not
    // fill a small system temporary folder.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = fImpl->tmpDir.data();
    options.use_zip64 = LXW_TRUE;
    fImpl->book = workbook_new_opt(fImpl->tempPath.constData(), &options);
    if (!fImpl->book)
        throw SomratError(QStringLiteral("Не удается создать файл ") + QDir::toNativeSeparators(fileName));
    fImpl->formats.header = workbook_add_format(fImpl->book);
    format_set_bold(fImpl->formats.header);
    fImpl->formats.date = workbook_add_format(fImpl->book);
    format_set_num_format(fImpl->formats.date, "dd.mm.yyyy");
}

XlsxBook::~XlsxBook()
{
    if (fImpl && fImpl->book) {
        // Nothing was finished: the library still owns its temporary files; closing frees them,
        // and the file it writes is the temporary one, which ReplaceFile removes. What it says
        // about that is no news.
        StderrCapture quiet;
        workbook_close(fImpl->book);
    }
}

XlsxSheet &XlsxBook::addSheet(const QString &name, const QList<SheetColumn> &columns)
{
    const QByteArray utf8 = name.toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(fImpl->book, utf8.constData());
    if (!sheet)
        throw SomratError(QStringLiteral("Не удается добавить лист \"") + name + QStringLiteral("\""));
    return fImpl->sheets.emplace_back(sheet, columns, fImpl->formats);
}

void XlsxBook::close()
{
    for (XlsxSheet &s : fImpl->sheets)
        s.finish();
    // The library prints its failures itself: their words go into the message, after ours.
    StderrCapture printed;
    const lxw_error error = workbook_close(fImpl->book);
    fImpl->book = nullptr;
    const QString said = printed.finish();
    if (error != LXW_NO_ERROR)
        throw OutputError(fImpl->fileName, QString::fromUtf8(lxw_strerror(error)) +
                                               (said.isEmpty() ? QString() : QStringLiteral("; ") + said));
    fImpl->output.commit();
}
