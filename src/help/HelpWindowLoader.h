#pragma once

class QProcessEnvironment;
class TChildForm;
class TShellContext;

// Creates the help window on AContext. The window and its embedded browser live in a
// module of their own, loaded on the first call: until the help is opened
// the program neither maps the browser's libraries nor starts its processes.
// Raises Exception when the module cannot be loaded or the browser would
// refuse to start.
TChildForm *LoadHelpForm(TShellContext &AContext);

// Whether the browser would refuse to start for this user and environment:
// its sandbox does not run for the administrator (effective user 0) unless
// QTWEBENGINE_DISABLE_SANDBOX is set or QTWEBENGINE_CHROMIUM_FLAGS holds
// --no-sandbox, and that refusal would end the whole program.
bool HelpBrowserRefusesToStart(unsigned AEffectiveUserId, const QProcessEnvironment &AEnvironment);
