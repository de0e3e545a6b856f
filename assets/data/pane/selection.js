// The text selected in the page: called with whether to select all first and whether the page is
// a viewer of the program's own, it answers {text, lang}: the text of the selection in the page
// or in a frame of it that the page can reach (a no-break space as a space; list items with
// their numbers, see readable-text.js), or '' when nothing
// is selected, and the language the document declares where the selection starts ('' if none).
// The frame that holds the selection gets the focus. A viewer of ours is asked for its text with
// a copy event given a clipboard of its own, which its copy handler fills.
(function (selectAll, ours) {
    // A selection of the whole made earlier ends where the document ended then: a select-all
    // over it keeps it, so it is dropped first.
    if (selectAll) {
        getSelection().removeAllRanges();
        document.execCommand('selectAll');
    }
    function holder(w) {
        try {
            var s = w.getSelection();
            if (s && !s.isCollapsed) return w;
            for (var i = 0; i < w.frames.length; ++i) {
                var h = holder(w.frames[i]);
                if (h) return h;
            }
        } catch (e) {}
        return null;
    }
    var h = holder(window);
    // A viewer of ours that selected its whole document its own way, with no selection in the
    // page (see viewers/text-viewer.js).
    if (!h && ours && document.documentElement.dataset.viewerSelection === 'whole') h = window;
    if (!h) return {text: '', lang: ''};
    h.focus();
    var text = null;
    if (ours && h === window) {
        var data = new DataTransfer();
        var e = new ClipboardEvent('copy', {clipboardData: data,
            bubbles: true, cancelable: true});
        document.dispatchEvent(e);
        if (e.defaultPrevented) text = data.getData('text/plain');
    }
    var selection = h.getSelection();
    if (text === null)
        text = h.__varedidaSelectionText ? h.__varedidaSelectionText(selection)
                                         : selection.toString();
    var node = selection.rangeCount ? selection.getRangeAt(0).startContainer : null;
    var element = node && (node.nodeType === 1 ? node : node.parentElement);
    var declaring = element && element.closest('[lang]');
    var lang = declaring ? declaring.getAttribute('lang') : h.document.documentElement.lang;
    // Kept for the spoken word's highlight, which takes it at its capture (see follow.js).
    window.__varedidaCopied = text.replace(/\u00a0/g, ' ');
    return {text: window.__varedidaCopied, lang: String(lang || '').trim()};
})
