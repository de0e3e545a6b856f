#pragma once

// The reading commands' copy of the document shown in the pane: its whole text or its
// selection, onto the clipboard, whatever has the keyboard focus and however soon after the
// document was asked for.

#include <QString>
#include <functional>

namespace vd::pane {

class WebBrowserEx;

// What the reading commands copy from the pane: the article is a web page's main text (a
// document shown by a viewer of ours, or the engine's PDF viewer, is read whole).
enum class PaneCopy { WholeDocument, Selection, Article };

// How reading the pane's text ended.
enum class PaneRead {
    Copied,      // the clipboard holds the copied text
    NoSelection, // nothing to copy: nothing selected, or a document without text to select
    NotCopied,   // the copy did not reach the clipboard
    NotReady,    // the document was still loading (or its viewer making its text) at the bound
    NoAnswer,    // the page does not answer (its scripts run in an endless loop)
    Stopped,     // the process that showed the page has ended: nothing is shown until a reload
    Cancelled,   // `cancelled` said so during a wait, or the pane went away
};

// How long the keystrokes of a copy from the engine's own PDF viewer are repeated by default.
constexpr int kCopyTimeoutMs = 8000;

// Puts the document's text (WholeDocument: select all, then copy) or its selection on the
// clipboard. A document still loading, or a viewer of the pane's own still putting its
// document's text into the page, is waited for first (bounded; `cancelled` ends the wait).
// The selected text is taken by a script of the pane's own in the page itself, as the engine
// copies it, and put on the clipboard: neither where the keyboard focus is (the address box,
// the file list, nowhere) nor a page's own copy handler changes what is read. The pane is
// still given the focus, so that the selection and the spoken word show as the document's.
// A PDF in the engine's own viewer (one from the web) takes input only through a click and
// keystrokes, some time after it loaded: for it the pane clicks in the page and repeats the
// keystrokes within `timeoutMs` until the clipboard holds text.
// The waits let events run; `cancelled` is asked after each of them, so that a stop or an
// exit given meanwhile ends the read.
// With `early`, a whole-document read that waits for a viewer of ours to make a long document's
// text hands it the first part of that text as soon as the viewer has one (once at most, and
// not on the clipboard), then goes on waiting for the whole: the whole text most likely starts
// with that part (see PanePage::earlyViewerText()).
PaneRead readPaneText(WebBrowserEx& pane, PaneCopy what, const std::function<bool()>& cancelled,
                      int timeoutMs = kCopyTimeoutMs,
                      const std::function<void(const QString& part)>& early = {});

// The same without cancelling; true when the text was copied.
bool copyPaneText(WebBrowserEx& pane, PaneCopy what, int timeoutMs = kCopyTimeoutMs);

} // namespace vd::pane
