#pragma once

#include <QApplication>
#include <QPointer>

#include "gui/common/errordialog.h"

// Catches every exception that escapes an event handler and shows it with the stack of the
// throw; the program then goes on with the next event.
class SomratApplication : public QApplication {
    Q_OBJECT
public:
    SomratApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    void setErrorDialog(TErrorWithStackTraceForm *dialog) { fErrorDialog = dialog; }
    // Shows the error in the error dialog (or logs it while there is none yet).
    void FormCallStack(const QString &message, const QStringList &stack);

    // Runs work that is not an event handler (the main window's first showing runs before the
    // message loop) with the same handling: an exception goes to the error dialog. False then.
    template <class Work> bool guarded(Work &&work)
    {
        try {
            work();
            return true;
        } catch (...) {
            reportCurrentException();
            return false;
        }
    }

private:
    // Called inside a catch block: shows the exception being handled.
    void reportCurrentException();

    QPointer<TErrorWithStackTraceForm> fErrorDialog;
};
