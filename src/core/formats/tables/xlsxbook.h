#pragma once

#include "formats/tables/xlsxsheet.h"

#include <QString>

#include <memory>

struct lxw_workbook;

// An XLSX workbook being written, in the library's constant-memory mode: rows are flushed as
// they are written. The file is written to a temporary name beside the target and only a complete
// workbook replaces the target (close()); a book destroyed without close() leaves no file.
class XlsxBook {
public:
    // SomratError when the folder cannot take the file, when the name does not end in .xlsx and when
    // it names one of the program's own files.
    explicit XlsxBook(const QString &fileName);
    ~XlsxBook();
    XlsxBook(const XlsxBook &) = delete;
    XlsxBook &operator=(const XlsxBook &) = delete;

    // A new sheet with its header row; the reference stays valid while the book lives.
    XlsxSheet &addSheet(const QString &name, const QList<SheetColumn> &columns);
    // Finishes every sheet, writes the file and puts it in place. SomratError naming the file.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> fImpl;
};
