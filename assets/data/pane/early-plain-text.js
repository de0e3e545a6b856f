// The start of a long plain-text document (the engine's view of a text file, or the viewer of
// ours for long texts), read from the page without selecting it, so that a read of the whole
// document can speak it while the page selects and copies the whole (which takes the engine a
// while for megabytes of text). Called with how long the text must be at least and how much of
// it to give; answers {text, lang} as selection.js does, with '' for any other document or a
// shorter one. The text is the text nodes' own, as the whole document's copy of a plain text
// holds it.
(function (least, most) {
    var ours = location.protocol === 'varedida-doc:' && document.body &&
               document.body.dataset.viewer === 'text';
    var root = document.contentType === 'text/plain' ? document.body
               : ours ? document.querySelector('.text-document') : null;
    if (!root)
        return {text: '', lang: ''};
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    var text = '';
    while (text.length < least && walker.nextNode())
        text += walker.currentNode.data;
    if (text.length < least)
        return {text: '', lang: ''};
    return {text: text.slice(0, most).replace(/\u00a0/g, ' '),
            lang: String(document.documentElement.lang || '').trim()};
})
