// Selects from the start of the word at a point of the page (CSS pixels from the view's top-left
// corner) to the end of the document: called with the point's x and y, it answers true when the
// selection holds text, false when there is no text there.
(function (x, y) {
    var r = document.caretRangeFromPoint && document.caretRangeFromPoint(x, y);
    if (!r) return false;
    var node = r.startContainer, off = r.startOffset;
    if (node.nodeType === Node.TEXT_NODE) {
        var letter = /[\p{L}\p{N}_'\u2019-]/u;
        while (off > 0 && letter.test(node.data.charAt(off - 1))) off--;
    }
    var end = document.body || document.documentElement;
    var range = document.createRange();
    range.setStart(node, off);
    range.setEnd(end, end.childNodes.length);
    var sel = window.getSelection();
    sel.removeAllRanges();
    sel.addRange(range);
    return !sel.isCollapsed && sel.toString().trim().length > 0;
})
