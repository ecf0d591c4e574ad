/*
 * Keeps exceptions from leaving the event loop. notify wraps every event delivery, and
 * ShowException turns any exception into a message for the error box. ShowingErrors applies the
 * same treatment to a single handler.
 */
#include "shell/Application.h"

#include "base/Exception.h"
#include "shell/ProgramStyle.h"
#include "shell/ShellDialogs.h"

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setStyle(new TProgramStyle);
}

bool TApplication::notify(QObject *AReceiver, QEvent *AnEvent)
{
    try {
        return QApplication::notify(AReceiver, AnEvent);
    } catch (...) {
        ShowException(std::current_exception());
        // A caught exception counts as an unhandled event.
        return false;
    }
}

void TApplication::ShowException(std::exception_ptr AnError)
{
    QString Message;
    try {
        // The exception is rethrown to choose its message by type: an Exception's own message, a
        // std::exception's what() read as UTF-8, otherwise a fixed text.
        std::rethrow_exception(AnError);
    } catch (const Exception &Error) {
        Message = Error.Message();
    } catch (const std::exception &Error) {
        Message = QString::fromUtf8(Error.what());
    } catch (...) {
        Message = QStringLiteral("Unknown error");
    }
    try {
        Dialogs().ShowError(Message);
    } catch (...) {
        // Showing the error failed too; there is nobody left to tell.
        qWarning("%s", qPrintable(Message));
    }
}

void ShowingErrors(const std::function<void()> &AHandler)
{
    try {
        AHandler();
    } catch (...) {
        // Handlers run this way report through the same path as errors caught in notify.
        TApplication::ShowException(std::current_exception());
    }
}
