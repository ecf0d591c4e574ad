// The help window opened and closed again and again inside the main window
// (offscreen): the heap in use after each block of cycles, and its growth
// per cycle once the browser has warmed up. A window that releases what it
// creates keeps the growth near zero.
//
// bench_help_window [cycles]; as root set QTWEBENGINE_DISABLE_SANDBOX=1.

#include "model/Configuration.h"
#include "help/HelpForm.h"
#include "help/HelpResource.h"
#include "help/HelpServer.h"
#include "shell/MainForm.h"
#include "l10n/Resources.h"

#include <QApplication>
#include <QTest>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

double HeapKiB()
{
    malloc_trim(0);
    return double(mallinfo2().uordblks) / 1024.0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    const int cycles = argc > 1 ? std::max(20, std::atoi(argv[1])) : 100;

    TConfigurationModule module;
    SelectLanguage(QStringLiteral("english"));
    THelpServer server;
    server.ActivateHTTPServer();
    TMainForm mainForm;
    mainForm.SetHelpWebsiteAddressHeader(server.HelpWebsiteAddressHeader());
    mainForm.SetChildFormFactory(cfHelp, [](TShellContext &AContext) { return new THelpForm(AContext); });
    mainForm.resize(1000, 700);
    mainForm.show();

    const int warmUp = 10;
    double start = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        mainForm.ShowHelp(QStringLiteral("help://options.html"));
        auto *form = static_cast<THelpForm *>(mainForm.HelpForm());
        bool loaded = false;
        QObject::connect(form->WebBrowser, &QWebEngineView::loadFinished, form, [&] { loaded = true; });
        const bool opened = QTest::qWaitFor([&] { return loaded; }, 20000);
        form->close();
        if (!opened || !QTest::qWaitFor([&] { return !mainForm.HelpForm(); }, 20000)) {
            std::fprintf(stderr, "cycle %d: the help window did not load or close within 20 s\n", cycle);
            return 1;
        }
        QTest::qWait(50); // deferred deletions
        if (cycle == warmUp)
            start = HeapKiB();
        if (cycle > warmUp && (cycle - warmUp) % 20 == 0)
            std::printf("after %4d cycles: heap %9.0f KiB, %6.1f KiB per cycle since cycle %d\n", cycle, HeapKiB(),
                        (HeapKiB() - start) / (cycle - warmUp), warmUp);
    }
    return 0;
}
