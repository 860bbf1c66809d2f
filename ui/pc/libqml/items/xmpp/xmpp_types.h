#pragma once

namespace QML {

// Registers `QXmppLogger` in "Kavrel" 1.0 from a library of its own
// ("tavoxmpptypes", with QXmpp and the libraries behind it), so that none of
// them is loaded while the program starts: the start-up sequence calls it
// once the login window has drawn its first frame, before any later window's
// documents are loaded. No document of the login window uses the type.
//
// The library is looked for in the folders of
// QCoreApplication::libraryPaths(), the program's own folder among them.
// True once the type is registered; later calls do nothing and answer true.
// False (and an error in the log) when the library cannot be loaded; a later
// call tries again.
bool ensureXmppTypes();

} // namespace QML
