#pragma once

#include <QString>

// The user's own port assignments: symbolic links named comN (any letter
// case) in this folder, each pointing at a device node. A user pins an
// adapter to a number this way, and the transmitter simulator registers its
// pseudo-terminal here.
QString PortLinkFolder();
