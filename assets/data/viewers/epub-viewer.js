// EPUB books through epub.js: the whole book as one page, its chapters one after another in
// reading order (so select-all takes the whole book), each chapter's pictures from the book.
// A chapter the book lists but does not hold is named as missing; the others still show.
'use strict';

(async function () {
  const cannotOpen = 'This e-book cannot be opened';
  const {element} = Viewer;
  const data = await Viewer.readDocument(cannotOpen);
  if (!data)
    return;
  let book;
  try {
    // Opened explicitly: the promise of open() fails with the book, book.opened would not.
    book = ePub();
    await book.open(data, 'binary');
  } catch (e) {
    Viewer.fail(cannotOpen, 'The file is damaged, or it is not an EPUB book.');
    return;
  }

  // A path inside the book, from a reference relative to the file `from` ("/OEBPS/ch1.xhtml").
  function resolve(reference, from) {
    try {
      const url = new URL(reference, 'http://book' + from);
      return url.host === 'book' ? decodeURIComponent(url.pathname) : null;
    } catch (e) {
      return null;
    }
  }

  const sections = book.spine.spineItems;
  const chapterOf = new Map(); // a chapter's path in the book -> its element's id
  sections.forEach((section, i) => chapterOf.set(section.url, 'chapter-' + (i + 1)));

  const page = element('article', {className: 'viewer-document'});
  Viewer.content.append(page);
  let shown = 0;
  for (const [i, section] of sections.entries()) {
    const chapter = element('section', {className: 'viewer-chapter', id: 'chapter-' + (i + 1)});
    page.append(chapter);
    let contents;
    try {
      contents = await section.load(book.load.bind(book));
    } catch (e) {
      chapter.append(element('p', {className: 'viewer-missing',
                                   textContent: 'A chapter of this book is missing (' +
                                       section.href + ').'}));
      continue;
    }
    const body = contents.querySelector('body') || contents;
    chapter.append(Viewer.cleanHtml(new XMLSerializer().serializeToString(body)));
    // Pictures from the book; links between chapters within the page.
    for (const img of chapter.querySelectorAll('img[src], image')) {
      const attribute = img.hasAttribute('src') ? 'src' : 'href';
      const path = resolve(img.getAttribute(attribute) || img.getAttribute('xlink:href') || '',
                           section.url);
      img.removeAttribute(attribute);
      if (path)
        book.archive.createUrl(path, {base64: false})
            .then(url => img.setAttribute(attribute, url), () => {});
    }
    for (const link of chapter.querySelectorAll('a[href]')) {
      const href = link.getAttribute('href');
      if (/^[a-z][a-z0-9+.-]*:/i.test(href))
        continue;
      const path = resolve(href, section.url);
      const target = path && chapterOf.get(path);
      if (target)
        link.setAttribute('href', '#' + target);
      else if (!href.startsWith('#'))
        link.removeAttribute('href');
    }
    section.unload();
    shown++;
  }
  if (!shown) {
    Viewer.fail(cannotOpen, 'None of its chapters could be read.');
    return;
  }
  Viewer.setState('ready');
  Viewer.textComplete();
})();
