// The walk over the documents of the shown page and of its frames. Runs in the program's own
// script world of the main frame; called with whether the documents' links and pictures are
// wanted, it answers with the main document's tree as JSON text (see DocumentQueries.cpp).
(function (withContent) {
    function listOf(collection, map) {
        var out = [];
        for (var i = 0; i < collection.length; ++i)
            out.push(map(collection[i]));
        return out;
    }
    function readFrame(element) {
        var doc = null;
        try { doc = element.contentDocument; } catch (e) { doc = null; }
        var name = element.getAttribute('name') || '';
        if (!doc)
            return { name: name, url: element.src || '', readable: false, frames: [] };
        var node = readDocument(doc);
        try { name = element.contentWindow.name; } catch (e) {}
        node.name = name;
        return node;
    }
    function readDocument(doc) {
        var node = { url: doc.URL, title: doc.title, readable: true, frameCount: 0, frames: [] };
        if (withContent) {
            node.links = listOf(doc.links, function (a) {
                return { href: a.href || '', text: a.innerText || '' };
            });
            node.images = listOf(doc.images, function (img) { return { src: img.src || '' }; });
        }
        try {
            var elements = doc.querySelectorAll('iframe, frame');
            node.frameCount = elements.length;
            for (var i = 0; i < elements.length; ++i)
                node.frames.push(readFrame(elements[i]));
        } catch (e) {
            node.error = String(e);
        }
        return node;
    }
    try {
        return JSON.stringify(readDocument(document));
    } catch (e) {
        return JSON.stringify({ failed: String(e) });
    }
})
