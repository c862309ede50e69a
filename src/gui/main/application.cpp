/*
 * Wraps every event delivery in a try block, so an exception that escapes a handler is reported
 * instead of ending the program. reportCurrentException rethrows to tell the kinds apart, then
 * hands the text and the throw stack to FormCallStack, which logs them and shows the dialog if one
 * is set.
 */
#include "gui/main/application.h"

#include "app/error.h"
#include "app/logger.h"
#include "gui/common/errordialog.h"
#include "gui/common/throwtrace.h"

SomratApplication::SomratApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool SomratApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
    }
    // An event whose handler threw counts as not handled.
    return false;
}

void SomratApplication::reportCurrentException()
{
    // A rethrow keeps the stack recorded at the original throw.
    try {
        throw;
    } catch (const SomratError &e) {
        FormCallStack(e.message(), lastThrowStack());
    } catch (const std::exception &e) {
        FormCallStack(QString::fromUtf8(e.what()), lastThrowStack());
    } catch (...) {
        FormCallStack(QStringLiteral("Неизвестная ошибка"), lastThrowStack());
    }
}

void SomratApplication::FormCallStack(const QString &message, const QStringList &stack)
{
    TLogger::instance().AddEntry(message);
    if (!fErrorDialog)
        return;
    fErrorDialog->SetError(message, stack);
    fErrorDialog->exec();
}
