#pragma once

// gui/reports: the preview of printed forms.

// The preview of a printed form and the two calls every window prints through.
//
//     // A report prepared by the caller (reports/reportdata.h):
//     TReportManager report;
//     report.prepareFindEmplReport(orgName, regNum, year, condition, rows, progress);
//     showReportPreview(this, ui, report);
//
//     // Or preparation and preview in one, with the progress window and the error message:
//     runReport(this, ui, [&](TReportManager &r, Progress &p) {
//         r.prepareFindToPensReport(orgName, regNum, year, condition, rows, p);
//     });
//
// Any failure (the data, the template, the layout) is shown as "Возникла ошибка при формировании
// протокола: " followed by the reason, and the call returns false. Each call starts afresh, so the
// same report can be shown again after its preview is closed.

#include "reports/reportrender.h"

#include <QDialog>

#include <functional>
#include <memory>

class Ui;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QAction;
class QPrinter;

// Pages one at a time with zoom and page navigation; printing through the system's print dialog;
// export to PDF, ODT and HTML.
class TReportPreviewForm : public QDialog {
    Q_OBJECT
public:
    // Lays the report out (with the progress window); throws SomratError when it cannot.
    TReportPreviewForm(const TReportManager &report, Ui &ui, QWidget *parent = nullptr);
    ~TReportPreviewForm() override;

    int pageCount() const;
    int currentPage() const { return fPage; } // 0-based
    void showPage(int page);
    // Zoom as a factor of the real size (one of the list's, or the nearest of them); 0 fits the page
    // width, -1 the whole page.
    void setZoom(double zoom);
    // The next larger (in) or smaller factor of the list than the zoom shown.
    void zoomStep(bool in);

    // Export to a file by its extension (.pdf, .odt, .html); true when written. Used by the buttons
    // after the file dialog.
    bool exportTo(const QString &file);
    // Prints the pages the printer's range asks for (what "Печать..." does once the system's print
    // dialog is accepted). True when printed.
    bool printOn(QPrinter &printer);
    // The suggested file name of an export (without folder), e.g. "Перечень.pdf".
    QString suggestedFileName(const QString &extension) const;

    QAction *aPrint, *aPdf, *aOdt, *aHtml, *aFirst, *aPrev, *aNext, *aLast, *aZoomIn, *aZoomOut;
    QSpinBox *sePage;
    QComboBox *cbZoom;
    QLabel *lPages;
    QLabel *lPageImage;

public slots:
    void printReport();
    void exportFile(const QString &extension);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    double effectiveZoom() const;

    const TReportManager &fReport;
    Ui &fUi;
    std::unique_ptr<TReportRenderer> fRenderer;
    QScrollArea *fScroll;
    int fPage = 0;
    double fZoom = -1;
};

// Shows a prepared report in the preview, modally. False when it could not be shown (said).
bool showReportPreview(QWidget *parent, Ui &ui, const TReportManager &report);

// Prepares a report on a fresh manager with the progress window and shows it. False on failure (said).
bool runReport(QWidget *parent, Ui &ui, const std::function<void(TReportManager &, Progress &)> &prepare);

// Tests set this to look at the preview instead of waiting on it: called with the window made
// by showReportPreview in place of its modal run.
inline std::function<void(TReportPreviewForm &)> reportPreviewHook;
