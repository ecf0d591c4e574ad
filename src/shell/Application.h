#pragma once

#include <QApplication>
#include <exception>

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
