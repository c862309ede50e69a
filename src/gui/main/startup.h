#pragma once

#include <memory>

class SomratApplication;
class TBusyWaitView;
class TMainForm;
class TErrorWithStackTraceForm;
class TListDBModule;
class Ui;

// Everything the start-up creates and the run keeps until the main window closes.
struct ProgramWindows {
    // Before the database, so that every wait for another program is shown until the end.
    std::unique_ptr<TBusyWaitView> busyWait;
    // So the database closes after every window.
    std::unique_ptr<TListDBModule> dbModule;
    std::unique_ptr<TMainForm> mainForm;
    std::unique_ptr<TErrorWithStackTraceForm> errorForm;
    ~ProgramWindows();
};

// Runs the start-up sequence: log, start-up window, database, windows. Returns the windows, or
// nothing after the failure path (message, log saved where the user says).
std::unique_ptr<ProgramWindows> startProgram(SomratApplication &app, Ui &ui);

// The main window's first showing: a schema without a classifier or a cancelled choice among
// several lists ends the program (false). An error while the chosen list loads goes to the error
// dialog, as at any other time, and the window opens all the same.
bool showMainWindow(SomratApplication &app, ProgramWindows &windows);
