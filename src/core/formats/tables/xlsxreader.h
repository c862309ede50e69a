#pragma once

#include "formats/tables/tablerows.h"
#include "formats/tables/ziparchive.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// An XLSX workbook read as tables of text: the sheets' names, and any sheet row by row. The
// shared strings and the cell styles (which tell date cells from numbers) are read once; a sheet
// is read as a stream, unpacked piece by piece, so a big sheet takes little memory. Every part is
// bounded (see ZipArchive) and read as XML without entities.
class XlsxReader {
public:
    // The workbook file, held in memory while it is read: a name list of a hundred thousand
    // employees takes about 20 MB.
    static constexpr qint64 kFileLimit = qint64(64) << 20;
    // The unpacked size of one sheet, of the shared strings and of the other parts.
    static constexpr qint64 kSheetLimit = qint64(1024) << 20;
    static constexpr qint64 kSharedStringsLimit = qint64(128) << 20;
    static constexpr qint64 kPartLimit = qint64(16) << 20;
    static constexpr qsizetype kMaxSharedStrings = 4 * 1000 * 1000;

    // Reads the workbook's parts (not the sheets yet). SomratError with a Russian message naming
    // the file for anything that is not a readable workbook.
    XlsxReader(const QByteArray &bytes, const QString &fileName);
    ~XlsxReader();

    const QStringList &sheetNames() const { return fSheetNames; }
    // Hands the rows of a sheet (0 the first) to the sink in file order.
    void readSheet(int index, const TableRowSink &sink) const;

private:
    void readWorkbook();
    void readSharedStrings();
    void readStyles();

    QString fFileName;
    ZipArchive fZip;
    QStringList fSheetNames;
    QStringList fSheetParts; // the path of each sheet within the archive
    // The shared strings one after another in UTF-8, and where each begins (one entry more ends
    // the last): a workbook of millions of short strings takes a few bytes for each beside its text.
    QByteArray fSharedText;
    std::vector<quint32> fSharedStart;
    QList<bool> fDateStyles; // per cell style: a date format
};

// Reads an XLSX file (bounded like the program's other readers) and hands over the rows of the
// sheet; when sheet is empty, of the sheet named `preferred` if there is one, else of the first.
// SomratError naming the file.
QStringList xlsxSheetNames(const QString &fileName);
void readXlsxTable(const QString &fileName, const QString &sheet, const TableRowSink &sink,
                   const QString &preferred = QString());
