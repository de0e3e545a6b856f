// The first part of a long document's text that a viewer of ours has made so far (see
// Viewer.textEarly in viewer.js), asked for with an event given a clipboard of its own, which
// the viewer fills. Answers {text, lang} as selection.js does; '' when the viewer has none.
// The document is selected whole first, as for a whole document's copy, so that the spoken
// word can be followed in it.
(function () {
    getSelection().removeAllRanges();
    document.execCommand('selectAll');
    var data = new DataTransfer();
    var e = new ClipboardEvent('varedida-early-text', {clipboardData: data, cancelable: true});
    document.dispatchEvent(e);
    return {text: e.defaultPrevented ? data.getData('text/plain').replace(/\u00a0/g, ' ') : '',
            lang: String(document.documentElement.lang || '').trim()};
})()
