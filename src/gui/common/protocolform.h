#pragma once

#include "app/protocol.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QListWidget;
class QPushButton;
class Ui;

// The protocol window: the lines a long operation reports, errors in red and warnings in blue. One
// window for the whole run; each operation clears it, gives it a title and fills it.
class TNameLoadProcess : public QDialog {
    Q_OBJECT
public:
    explicit TNameLoadProcess(Ui &ui, QWidget *parent = nullptr);

    const ProtocolModel &model() const { return fModel; }

    void clearLines();
    void setTitle(const QString &text, const QColor &color = QColor());
    void setSaveButton(const QString &text, const QString &hint);
    // Appends a line and repaints at once: the operation runs without returning to the event loop.
    void addLine(const QString &line);
    // Appends many lines at once and repaints once: for operations that report thousands of lines.
    void addLines(const QStringList &lines);
    void setButtonsEnabled(bool enabled);
    void setWarningsButtonVisible(bool visible);

    // The colour a line is drawn in (invalid: the normal colour).
    static QColor lineColor(const QString &line);
    // The selected lines, top to bottom, one per line of the text.
    QString selectedText() const;

    QLabel *lTitle;
    QListWidget *listTxt;
    QPushButton *bClose;
    QPushButton *bSave;
    QPushButton *bSaveXlsx; // the lines shown, to a workbook
    QPushButton *Button1;

public slots:
    void bCloseClick();
    void bSaveClick();
    void bSaveXlsxClick();
    void Button1Click();
    // Escape leaves the window only while "Закрыть" may be pressed: not in the middle of a run.
    void reject() override;

protected:
    void hideEvent(QHideEvent *e) override;

private:
    void copySelected();
    void showLines();
    void appendItem(const QString &line);
    // Scrolls to the last line and repaints: at most ten times a second while lines arrive one by
    // one, and once more when the caller gives control back to the event loop.
    void refreshSoon();
    void refreshNow();
    Ui &fUi;
    ProtocolModel fModel;
    QElapsedTimer fRefreshed;
    bool fRefreshQueued = false;
};

// Disables "Закрыть" and saving while an operation fills the window and enables them again however
// the operation ends, so the window can always be closed.
class ProtocolRun {
public:
    explicit ProtocolRun(TNameLoadProcess &window) : fWindow(window) { fWindow.setButtonsEnabled(false); }
    ~ProtocolRun() { fWindow.setButtonsEnabled(true); }
    ProtocolRun(const ProtocolRun &) = delete;
    ProtocolRun &operator=(const ProtocolRun &) = delete;

private:
    TNameLoadProcess &fWindow;
};
