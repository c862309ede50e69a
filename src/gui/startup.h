#pragma once

#include <memory>

class SomratApplication;
class TMainForm;
class TErrorWithStackTraceForm;
class Ui;

// Everything the start-up creates and the run keeps until the main window closes.
struct ProgramWindows {
    std::unique_ptr<TMainForm> mainForm;
    std::unique_ptr<TErrorWithStackTraceForm> errorForm;
    ~ProgramWindows();
};

// Runs the start-up sequence: log, start-up window, database, windows. Returns the windows, or
// nothing after the failure path (message, log saved where the user says).
std::unique_ptr<ProgramWindows> startProgram(SomratApplication &app, Ui &ui);
