#pragma once

// gui/help: the user manual, F1 and the about box.

#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;
class QTreeWidget;

// The program's own window for the user manual, for a system where nothing opens web pages: the
// manual with its pictures, its contents beside it, back and forward through the places visited.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget *parent = nullptr);

    // The one help window of the program, shown at the anchor of the manual file (its beginning
    // for none) over the window the user works in, so that a dialog waiting for an answer does not
    // keep it from being used.
    static THelpWindow *showManual(const QString &manualFile, const QString &anchor = QString());

    // The manual file at the anchor; the contents follow.
    void showAt(const QString &manualFile, const QString &anchor);

    QTextBrowser *browser() const { return fBrowser; }
    QTreeWidget *contents() const { return fContents; }

protected:
    void hideEvent(QHideEvent *e) override;

private:
    // The headings of the manual with their anchors, as the contents tree.
    void fillContents(const QString &manualFile);
    void selectContentsEntry(const QString &anchor);

    QTextBrowser *fBrowser;
    QTreeWidget *fContents;
    QToolButton *fBack, *fForward, *fHome;
    QString fFile;
};
