#pragma once

#include <QApplication>
#include <exception>
#include <functional>

// The program's application object. An error that escapes an event handler
// ends here: its message is shown in an error box and the program goes on,
// as with every error the program has no fallback for.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *AReceiver, QEvent *AnEvent) override;

    // Shows the error in flight in an error box.
    static void ShowException(std::exception_ptr AnError);
};

// Runs the handler of something the technician did; an error it raises is
// shown in an error box, and the event that caused it ends normally (no error
// travels back through the toolkit's signal machinery).
void ShowingErrors(const std::function<void()> &AHandler);
