#include "help/HelpWindowLoader.h"

#include "base/Exception.h"
#include "base/ProgramModule.h"
#include "l10n/Resources.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QProcessEnvironment>
#include <unistd.h>

// QtGui's global share context (exported, declared only in a private header).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {

using TCreateHelpForm = TChildForm *(*)(TShellContext &AContext);

TCreateHelpForm ModuleFactory()
{
    static TCreateHelpForm factory = nullptr;
    if (factory)
        return factory;
    QString errors;
    factory = reinterpret_cast<TCreateHelpForm>(
        ResolveProgramModule(QStringLiteral(VELMOR_HELP_WINDOW_MODULE), "CreateHelpForm", errors));
    if (!factory)
        throw Exception(QStringLiteral("The help window cannot be opened: its module %1 is missing or damaged.%2")
                            .arg(QStringLiteral(VELMOR_HELP_WINDOW_MODULE), errors));
    return factory;
}

// The browser draws in OpenGL contexts that share with a context global to
// the program. Qt creates that context at start when asked before the
// application object exists, but that loads the graphics driver (tens of
// megabytes) into every start. So it is created here, once, just before the
// browser's module is loaded: the browser finds it when it initialises.
void ShareGraphicsContexts()
{
    if (qt_gl_global_share_context())
        return;
    static QOpenGLContext *Context = nullptr;
    Context = new QOpenGLContext;
    Context->create();
    qt_gl_set_global_share_context(Context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Released while the application still has its display connection (a
    // child of the application would go after it), and after the browser,
    // whose own clean-up is registered later and so runs earlier.
    qAddPostRoutine([] {
        qt_gl_set_global_share_context(nullptr);
        delete Context;
    });
}

} // namespace

bool HelpBrowserRefusesToStart(unsigned AEffectiveUserId, const QProcessEnvironment &AEnvironment)
{
    if (AEffectiveUserId != 0 || AEnvironment.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX")))
        return false;
    const QStringList Flags =
        AEnvironment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")).simplified().split(QLatin1Char(' '));
    return !Flags.contains(QStringLiteral("--no-sandbox"));
}

TChildForm *LoadHelpForm(TShellContext &AContext)
{
    if (HelpBrowserRefusesToStart(geteuid(), QProcessEnvironment::systemEnvironment()))
        throw Exception(HelpForm_AdministratorStr);
    ShareGraphicsContexts();
    return ModuleFactory()(AContext);
}
