#pragma once

// gui/help: the user manual, F1 and the about box.

#include <QUrl>
#include <QWidget>

#include <memory>

class QTextBrowser;
class Ui;
class QToolButton;
class QTreeWidget;

// The program's own window for the user manual, the way the manual is shown: it opens at once, at the
// section asked for, whatever the system has installed. The manual with its pictures, its contents
// beside it, back and forward through the places visited; "В браузере" hands the place read to the
// system's program for web pages.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget *parent = nullptr);
    ~THelpWindow() override;

    // The one help window of the program, shown at the anchor of the manual file (its beginning
    // for none) over the window the user works in, so that a dialog waiting for an answer does not
    // keep it from being used.
    static THelpWindow *showManual(const QString &manualFile, const QString &anchor = QString());

    // The manual file at the anchor; the contents follow.
    void showAt(const QString &manualFile, const QString &anchor);

    QTextBrowser *browser() const { return fBrowser; }
    // Where the window's messages go (its own message boxes when none is set).
    void setUi(Ui *ui) { fOtherUi = ui; }
    QTreeWidget *contents() const { return fContents; }

protected:
    void hideEvent(QHideEvent *e) override;

private:
    // The headings of the manual with their anchors, as the contents tree.
    void fillContents(const QString &manualFile);
    void selectContentsEntry(const QString &anchor);

    QTextBrowser *fBrowser;
    QTreeWidget *fContents;
    QToolButton *fBack, *fForward, *fHome, *fBrowserButton;
    std::unique_ptr<Ui> fUi;
    Ui *fOtherUi = nullptr;
    QString fFile;
};
