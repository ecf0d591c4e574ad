#pragma once

class TChildForm;

// Creates the help window. The window and its embedded browser live in a
// module of their own, loaded on the first call: until the help is opened
// the program neither maps the browser's libraries nor starts its processes.
// Raises Exception when the module cannot be loaded.
TChildForm *LoadHelpForm();
