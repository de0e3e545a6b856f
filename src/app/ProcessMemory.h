#pragma once

// How the process hands large freed buffers back to the system.

namespace vd::app {

// Large buffers (a document's text, its copies for the clipboard, the voice and the page) go
// back to the system when freed, instead of staying in the process's heap: a reader of a book
// holds several copies of its text for a moment and must not keep their memory after. Call once,
// at the start of main, before any thread starts.
void returnLargeBuffersWhenFreed();

} // namespace vd::app
