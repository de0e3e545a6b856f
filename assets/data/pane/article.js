// The article of the shown page: its main text as Readability finds it (the page's navigation,
// search, sidebars and footer left out). Runs in the program's own script world of the main
// frame, after Readability's script (and beside readable-text.js, which every frame has);
// answers {text, lang}: the article's title and text (paragraphs, list items and headings on
// lines of their own, a numbered item with its number), or '' when the page holds none, and
// the language the page declares.
// Readability takes apart a copy of the document, never the page: the page, its selection and
// its scripts see nothing. The page's text nodes that hold the article's text, in its order, are
// kept for the spoken word's highlight (window.__varedidaArticleNodes).
(function () {
  'use strict';
  const lang = String(document.documentElement.lang || '').trim();
  window.__varedidaArticleNodes = [];
  if (!document.body)
    return {text: '', lang};

  // The copy, with each of its text nodes' original in the page.
  const copy = document.cloneNode(true);
  const original = new Map();
  const walkPage = document.createTreeWalker(document, NodeFilter.SHOW_TEXT);
  const walkCopy = copy.createTreeWalker(copy, NodeFilter.SHOW_TEXT);
  for (let a = walkPage.nextNode(), b = walkCopy.nextNode(); a && b;
       a = walkPage.nextNode(), b = walkCopy.nextNode())
    original.set(b, a);

  let article = null;
  try {
    article = new Readability(copy, {serializer: element => element}).parse();
  } catch (e) {
    console.warn('the article could not be found: ' + e);
  }
  if (!article || !article.content)
    return {text: '', lang};

  // The article's text, laid out as a page shows it: blocks on lines of their own.
  const BLOCKS = new Set(['address', 'article', 'aside', 'blockquote', 'dd', 'div', 'dl', 'dt',
                          'figcaption', 'figure', 'footer', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6',
                          'header', 'hr', 'li', 'main', 'ol', 'p', 'pre', 'section', 'table',
                          'tr', 'ul']);
  // The numbers of the article's numbered items, as their lists declare them (the same
  // numbering as a selection's, see readable-text.js).
  const numbers = new Map();
  const numberOf = item => {
    const list = item.parentElement;
    if (!numbers.has(list))
      numbers.set(list, new Map(window.__varedidaNumbered(list).map(e => [e.item, e.number])));
    return numbers.get(list).get(item);
  };
  let text = '';
  const nodes = [];
  const lineEnd = () => {
    if (text && !text.endsWith('\n'))
      text += '\n';
  };
  (function walk(node, pre) {
    for (let child = node.firstChild; child; child = child.nextSibling) {
      if (child.nodeType === Node.TEXT_NODE) {
        let data = pre ? child.data : child.data.replace(/\s+/g, ' ');
        if (!pre && (text === '' || /\s$/.test(text)))
          data = data.replace(/^ /, '');
        text += data;
        const live = original.get(child);
        if (live && /\S/.test(data))
          nodes.push(live);
      } else if (child.nodeType === Node.ELEMENT_NODE) {
        const name = child.localName;
        if (name === 'br') {
          text = text.replace(/ $/, '') + '\n';
          continue;
        }
        const block = BLOCKS.has(name);
        if (block)
          lineEnd();
        if (name === 'li' && child.parentElement && child.parentElement.localName === 'ol')
          text += numberOf(child) + '. ';
        walk(child, pre || name === 'pre');
        if (block)
          lineEnd();
        else if (name === 'td' || name === 'th')
          text += ' ';
      }
    }
  })(article.content, false);
  text = text.replace(/[ \t]+\n/g, '\n').replace(/\n{2,}/g, '\n').trim();
  if (!text || !nodes.length)
    return {text: '', lang};

  // Readability gives the title apart from the text: it is read first, and followed in the
  // page's heading that shows it, if one comes before the text.
  const title = String(article.title || '').replace(/\s+/g, ' ').trim();
  if (title && !text.startsWith(title)) {
    text = title + '\n' + text;
    const heading = Array.from(document.querySelectorAll('h1, h2, h3')).find(
        h => h.textContent.replace(/\s+/g, ' ').trim() === title &&
             (h.compareDocumentPosition(nodes[0]) & Node.DOCUMENT_POSITION_FOLLOWING));
    if (heading) {
      const inHeading = [];
      const walk = document.createTreeWalker(heading, NodeFilter.SHOW_TEXT);
      for (let n = walk.nextNode(); n; n = walk.nextNode())
        inHeading.push(n);
      nodes.unshift(...inHeading);
    }
  }
  window.__varedidaArticleNodes = nodes;
  return {text: text.replace(/\u00a0/g, ' '), lang};
})()
