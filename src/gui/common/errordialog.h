#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Shows an unexpected error with the call stack where it was thrown. Created once and reused:
// the stack box keeps the lines of every error shown, oldest first.
class TErrorWithStackTraceForm : public QDialog {
    Q_OBJECT
public:
    explicit TErrorWithStackTraceForm(QWidget *parent = nullptr);

    void SetError(const QString &Message_, const QStringList &StackTrace);
    // The message, an empty line and the stack lines, one per line.
    QString copyText() const;

    QLabel *ErrorMessageLabel_UI;
    QPlainTextEdit *ErrorStackTraceMemo_UI;
    QPushButton *CopyButtonUI;
    QPushButton *CloseButtonUI;

public slots:
    void CopyButtonUIClick();
    void CloseButtonUIClick();
};
