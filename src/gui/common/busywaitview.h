#pragma once

#include "db/busywait.h"

#include <QObject>

#include <memory>

class QTimer;
class TProcessForm;

// While a statement waits for another program that writes to the database file, a progress window
// says so and fills up to the end of the wait; it goes once the statement goes on. One for the run,
// from before the database opens (the start-up waits too) until the main window closes.
class TBusyWaitView : public QObject, public BusyWait::Watcher {
    Q_OBJECT
public:
    TBusyWaitView();
    ~TBusyWaitView() override;

    void waiting(int waitedMs, int waitMs) override;

    // The window, for tests.
    TProcessForm *form() const { return fForm.get(); }

private:
    std::unique_ptr<TProcessForm> fForm;
    QTimer *fHide;
};
