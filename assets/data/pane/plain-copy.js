// A plain-text document's copy puts its text alone on the clipboard, a no-break space as a
// space, without the engine's markup of the same text. Runs in the program's own script world of
// every frame as its document is created.
document.addEventListener('copy', function (e) {
    if (document.contentType !== 'text/plain' || !e.clipboardData) return;
    var s = window.getSelection();
    if (!s || s.isCollapsed) return;
    e.clipboardData.setData('text/plain', s.toString().replace(/\u00a0/g, ' '));
    e.preventDefault();
}, true);
