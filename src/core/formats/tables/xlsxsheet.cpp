#include "formats/tables/xlsxsheet.h"

#include "app/datetext.h"
#include "app/error.h"

#include <xlsxwriter.h>

namespace {

// Excel counts dates from 1900 and keeps a text cell to 32767 characters.
constexpr int kFirstDateYear = 1900;
constexpr int kMinWidth = 6;
constexpr int kMaxWidth = 60;

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// The writer gives a control character as "_xHHHH_", which a reader takes back for the character.
// A text that reads so itself keeps its underscore as "_x005F_", so that it comes back as typed;
// a zero character, which would end the writer's string, is written as "_x0000_" here.
QString escapedText(const QString &text)
{
    if (!text.contains(QLatin1String("_x")) && !text.contains(QChar(0)))
        return text;
    QString r;
    r.reserve(text.size() + 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QChar(0)) {
            r += QStringLiteral("_x0000_");
            continue;
        }
        if (c == QLatin1Char('_') && i + 6 < n && text[i + 1] == QLatin1Char('x') && isHex(text[i + 2]) &&
            isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == QLatin1Char('_'))
            r += QStringLiteral("_x005F_");
        else
            r += c;
    }
    return r;
}

} // namespace

XlsxSheet::XlsxSheet(lxw_worksheet *sheet, const QList<SheetColumn> &columns, Formats formats)
    : fSheet(sheet), fColumns(columns), fFormats(formats)
{
    fWidths.resize(columns.size());
    for (int c = 0; c < columns.size(); ++c) {
        const QByteArray caption = columns[c].caption.toUtf8();
        check(worksheet_write_string(fSheet, 0, lxw_col_t(c), caption.constData(), fFormats.header), c);
        fWidths[c] = int(columns[c].caption.size());
    }
}

void XlsxSheet::addRow(const QStringList &cells)
{
    ++fRows;
    for (int c = 0; c < fColumns.size() && c < cells.size(); ++c)
        writeCell(c, cells[c]);
}

void XlsxSheet::writeCell(int column, const QString &text)
{
    if (text.isEmpty())
        return;
    fWidths[column] = std::max(fWidths[column], int(text.size()));
    const CellKind kind = fColumns[column].kind;
    const lxw_row_t row = lxw_row_t(fRows);
    const lxw_col_t col = lxw_col_t(column);
    if (kind == CellKind::Date || kind == CellKind::Auto) {
        const auto date = DateText::parse(text);
        if (date && date->year() >= kFirstDateYear) {
            lxw_datetime dt{date->year(), date->month(), date->day(), 0, 0, 0};
            check(worksheet_write_datetime(fSheet, row, col, &dt, fFormats.date), column);
            return;
        }
    }
    if (kind == CellKind::Number || kind == CellKind::Auto) {
        const auto number = NumberText::parse(text);
        // A text with leading zeros ("007") or blanks is an identifier, not a quantity.
        if (number && std::isfinite(*number) && NumberText::format(*number) == text) {
            check(worksheet_write_number(fSheet, row, col, *number, nullptr), column);
            return;
        }
    }
    const QByteArray utf8 = escapedText(text).toUtf8();
    check(worksheet_write_string(fSheet, row, col, utf8.constData(), nullptr), column);
}

void XlsxSheet::check(int error, int column) const
{
    if (error == LXW_NO_ERROR)
        return;
    throw SomratError(QStringLiteral("Не удается записать ячейку (строка %1, столбец \"%2\"): %3")
                          .arg(fRows + 1)
                          .arg(fColumns.value(column).caption, QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

void XlsxSheet::finish()
{
    worksheet_freeze_panes(fSheet, 1, 0);
    if (!fColumns.isEmpty())
        worksheet_autofilter(fSheet, 0, 0, lxw_row_t(fRows), lxw_col_t(fColumns.size() - 1));
    for (int c = 0; c < fColumns.size(); ++c) {
        const int width = std::clamp(fWidths[c] + 2, kMinWidth, kMaxWidth);
        worksheet_set_column(fSheet, lxw_col_t(c), lxw_col_t(c), width, nullptr);
    }
}
