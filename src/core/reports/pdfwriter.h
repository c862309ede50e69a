#pragma once

// A PDF file written page by page, for reports of thousands of pages.
//
// A paint device: a QPainter on it draws text, rectangles, lines and paths, with clipping and any
// affine transformation, the way a report's pages need them. Each page's content is compressed and
// written out when the next page begins, so memory does not grow with the pages. Fonts are embedded
// as TrueType subsets (only the glyphs used) with a map to Unicode, so that the text can be searched
// and copied. Text in a font without TrueType outlines is drawn as outlines.
//
// The device is 72 dots per inch: one unit is one PDF point. Write errors, and anything left unsaid
// at the end, throw SomratError from finish().

#include <QColor>
#include <QPaintDevice>
#include <QSizeF>
#include <QString>

#include <memory>

class QGlyphRun;
class QIODevice;
class QPainter;
class QTransform;
class TPdfEngine;

class TPdfWriter : public QPaintDevice {
public:
    // pageSize in points.
    TPdfWriter(QIODevice &out, const QSizeF &pageSize, const QString &title, const QString &creator);
    ~TPdfWriter() override;
    TPdfWriter(const TPdfWriter &) = delete;
    TPdfWriter &operator=(const TPdfWriter &) = delete;

    QPaintEngine *paintEngine() const override;

    // Ends the current page; what is drawn next goes on a new one.
    void newPage();
    // Writes the last page, the fonts and the file's tables. Call after the painter has ended.
    void finish();

    // Draws a glyph run (positions in the painter's coordinates, as QPainter::drawGlyphRun takes
    // them) straight into the page when the painter paints on a TPdfWriter; false otherwise. Much
    // faster than the painter's way for thousands of glyphs.
    static bool drawGlyphRun(QPainter &painter, const QGlyphRun &run, const QColor &color);

    // A drawing repeated on many pages, written once: between beginForm() and endForm() the painter
    // draws into a form instead of the page (false: the painter does not paint on a TPdfWriter);
    // placeForm() puts it on the page moved by how the painter's transformation moved since the
    // form was drawn (drawnWith: the painter's combinedTransform() then).
    static bool beginForm(QPainter &painter);
    static int endForm(QPainter &painter);
    static bool placeForm(QPainter &painter, int form, const QTransform &drawnWith);
    // A form placed before it is drawn (a text known only at the end, such as the page count):
    // reserveForm() gives its number for placeForm() (0: the painter does not paint on a
    // TPdfWriter); endForm(painter, form) after beginForm() makes the drawing that form. It must be
    // drawn before the painter ends.
    static int reserveForm(QPainter &painter);
    static void endForm(QPainter &painter, int reservedForm);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<TPdfEngine> engine;
    QSizeF size;
};
