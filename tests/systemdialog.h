#pragma once

// A dialog that a window opens with exec() and that the test cannot reach through Qt: on Windows
// the print dialog is the system's own. The test presses its Cancel as a user would.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Cancels the first dialog shown from now on (looking every 200 ms for up to 20 s); *seen tells
// whether there was one. The system's dialogs of this thread count, and Qt's modal ones.
inline void cancelDialogWhenShown(bool *seen)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, tries] {
        bool found = false;
#ifdef Q_OS_WIN
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND h, LPARAM found) -> BOOL {
                wchar_t cls[16] = {};
                GetClassNameW(h, cls, 16);
                if (IsWindowVisible(h) && lstrcmpW(cls, L"#32770") == 0) {
                    *reinterpret_cast<bool *>(found) = true;
                    PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
#endif
        if (QWidget *w = QApplication::activeModalWidget()) {
            found = true;
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
        }
        if (found)
            *seen = true;
        if (found || ++*tries > 100)
            timer->deleteLater();
    });
    timer->start(200);
}
