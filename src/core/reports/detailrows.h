#pragma once

// Detail rows drawn one by one (see reports/rowtemplate.h): how a row of the template's detail
// table looks, measured once as the document lays out a sample row, then each record's row laid
// out in that shape and drawn with its cell edges.

#include "reports/reportdata.h"
#include "reports/rowtemplate.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QTextCharFormat>
#include <QTextFrameFormat>
#include <QTextLayout>
#include <QTextOption>

#include <memory>
#include <vector>

class QPainter;
class QTextDocument;
class QTextTable;

// Tables among the frames of a document's root frame: the last frame when it is a table, the first
// table, the only frame when it is a table (null otherwise).
QTextTable *lastTable(QTextDocument &doc);
QTextTable *firstTable(QTextDocument &doc);
QTextTable *onlyTable(QTextDocument &doc);

class DetailRows {
public:
    // A cell's text laid out in the cell's width, and its glyphs.
    struct CellText {
        CellText(const QString &text, const QFont &font);
        QTextLayout layout;
        int lines = 1;
        double lineHeight = 0;   // the column's, or less for a text made a step smaller
        QList<QGlyphRun> glyphs; // positions from the top left corner of the text's box
        double height() const { return lines * lineHeight; }
    };
    struct Row {
        std::vector<std::shared_ptr<const CellText>> cells;
        double height = 0;
    };

    // report: its variables stand in for names a row's records do not carry. left: the x of the
    // page's text.
    DetailRows(const RowTemplate &tpl, const TReportManager &report, double left);

    // Measures the template's row in the probe (the table's header and one sample row). False when
    // the table is one the rows cannot be drawn like.
    bool measure(QTextDocument &probe);

    // A detail record's row under its master.
    void layRow(const TSetVariables &detail, const TSetVariables &master, Row &out);
    // Draws rows one under another from y, with the table's bottom edge under the last. pdf: the
    // painter paints on our own PDF writer, which takes the text in one piece.
    void drawRows(QPainter &p, const std::vector<Row> &rows, double y, bool pdf) const;

    // The table's outer edge.
    double tableBorder() const { return geo.tableBorder; }
    // Where a table row ends (its cells' lower edges), from the text in its cells.
    double rowBottom(QTextDocument &doc, QTextTable *t, int row) const;

private:
    struct Column {
        double x = 0, width = 0;    // the text's box
        double lineHeight = 0;      // one line of text
        double top = 0;             // from the row's top to the text's box, in a row of one line
        double left = 0, right = 0; // the cell's outer edges
        QFont font;
        QColor color;
        QBrush background;
        Qt::Alignment align;
        QTextCharFormat::VerticalAlignment valign = QTextCharFormat::AlignTop;
        QTextOption option;
    };
    struct Geometry {
        std::vector<Column> columns;
        double frame = 0;       // a row's height beyond its tallest text
        double cellBorder = 0;  // each cell's own edge
        double tableBorder = 0; // the table's outer edge
        QTextFrameFormat::BorderStyle cellStyle = QTextFrameFormat::BorderStyle_Inset;
        QTextFrameFormat::BorderStyle tableStyle = QTextFrameFormat::BorderStyle_Outset;
        QColor borderColor;
    };

    bool measureColumn(QTextDocument &probe, QTextTable *t, int row, int c, double &padLeft, double &padRight);
    void measureEdges(const std::vector<double> &padLeft, const std::vector<double> &padRight, double spacing);
    QString lookup(const TSetVariables &detail, const TSetVariables &master, const QString &key) const;
    std::shared_ptr<const CellText> layCell(size_t c, const QString &text);
    // The text laid out in a column's width in a font whose lines are lineHeight apart.
    std::shared_ptr<CellText> layText(const Column &col, const QString &text, const QFont &font,
                                      double lineHeight) const;
    void drawEdges(QPainter &p, const std::vector<Row> &rows, double y, double total) const;
    void drawBackgrounds(QPainter &p, const std::vector<Row> &rows, double y) const;
    void drawTexts(QPainter &p, const std::vector<Row> &rows, double y, bool pdf) const;

    const RowTemplate &tpl;
    double x0;
    Geometry geo;
    // Laid-out cell texts by column: dates, codes and professions repeat from row to row.
    std::vector<QHash<QString, std::shared_ptr<const CellText>>> cellCache;
    QHash<QString, QString> globals;
};
