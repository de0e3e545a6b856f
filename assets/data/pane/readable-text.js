// The text of a selection as it reads, which the engine's own text of it is not in two ways: the
// numbers of an ordered list's items (drawn by the engine, never part of the text) are left out,
// and a footnote's raised marker runs into the word before it ("powers1"). Runs in the
// program's own script world of every frame as its document is created:
//   window.__varedidaSelectionText(selection)  the selection's text with each numbered item's
//                                               number ("3. ") and a space before a marker;
//   window.__varedidaNumbered(list)             the items of an ordered list with their numbers;
// and a copy of such a selection puts that text on the clipboard (with the engine's markup of
// the selection beside it).
// The numbers and spaces are text nodes put in the document for the moment the engine takes
// the text and taken out again at once, before anything can be drawn; the page's own scripts
// see neither (they run in another world, and the changes are undone in the same task).
(function () {
  'use strict';
  if (window.__varedidaSelectionText)
    return;

  function roman(n) {
    const table = [[1000, 'm'], [900, 'cm'], [500, 'd'], [400, 'cd'], [100, 'c'], [90, 'xc'],
                   [50, 'l'], [40, 'xl'], [10, 'x'], [9, 'ix'], [5, 'v'], [4, 'iv'], [1, 'i']];
    let out = '';
    for (const [value, letters] of table)
      for (; n >= value; n -= value)
        out += letters;
    return out;
  }
  function alphabetic(n) {
    let out = '';
    for (; n > 0; n = Math.floor((n - 1) / 26))
      out = String.fromCharCode(97 + (n - 1) % 26) + out;
    return out;
  }
  // An item's marker as the list draws it, or '' when it draws none or no number.
  function markerOf(number, style) {
    switch (style) {
    case 'decimal': return number + '. ';
    case 'decimal-leading-zero': return (number < 10 ? '0' : '') + number + '. ';
    case 'lower-roman': return number > 0 && number < 4000 ? roman(number) + '. ' : '';
    case 'upper-roman':
      return number > 0 && number < 4000 ? roman(number).toUpperCase() + '. ' : '';
    case 'lower-alpha': case 'lower-latin': return number > 0 ? alphabetic(number) + '. ' : '';
    case 'upper-alpha': case 'upper-latin':
      return number > 0 ? alphabetic(number).toUpperCase() + '. ' : '';
    default: return '';
    }
  }

  // The numbered items of an ordered list, each with its number (start, reversed and value
  // as the list declares them).
  function numbered(list) {
    const items = Array.from(list.children).filter(c => c.localName === 'li');
    const reversed = list.hasAttribute('reversed');
    let n = list.hasAttribute('start') ? (parseInt(list.getAttribute('start'), 10) || 1)
                                       : reversed ? items.length : 1;
    return items.map(item => {
      if (item.hasAttribute('value'))
        n = parseInt(item.getAttribute('value'), 10) || n;
      const entry = {item, number: n};
      n += reversed ? -1 : 1;
      return entry;
    });
  }

  // The text nodes to put in for the selection's range: [node, parent, before] each, and the
  // text to put before the selection's (`prefix`).
  function additions(range) {
    const root = range.commonAncestorContainer;
    const scope = root.nodeType === Node.ELEMENT_NODE ? root : root.parentElement;
    if (!scope)
      return Object.assign([], {prefix: ''});
    const out = [];
    // The numbers of the items the selection starts in, which come before its text.
    out.prefix = '';
    const lists = new Set(scope.querySelectorAll('ol'));
    for (let e = scope; e; e = e.parentElement)
      if (e.localName === 'ol')
        lists.add(e);
    for (const list of lists) {
      if (!range.intersectsNode(list))
        continue;
      for (const {item, number} of numbered(list)) {
        if (!range.intersectsNode(item))
          continue;
        const style = getComputedStyle(item);
        if (style.display !== 'list-item')
          continue;
        const marker = markerOf(number, style.listStyleType);
        if (!marker)
          continue;
        if (range.comparePoint(item, 0) >= 0) {
          out.push([document.createTextNode(marker), item, item.firstChild]);
        } else {
          // The selection starts inside the item: numbered when nothing of its text comes
          // before the start (as a select-all starts at the first letter).
          const before = document.createRange();
          before.setStart(item, 0);
          before.setEnd(range.startContainer, range.startOffset);
          if (!/\S/.test(before.toString()))
            out.prefix = marker + out.prefix;
        }
      }
    }
    const MARKER = /^\s*\[?[\p{N}*\u2020\u2021]{1,3}\]?\s*$/u;
    for (const sup of scope.querySelectorAll('sup')) {
      if (!range.intersectsNode(sup) || !MARKER.test(sup.textContent))
        continue;
      const before = sup.previousSibling;
      if (before && before.nodeType === Node.TEXT_NODE && /\p{L}$/u.test(before.data))
        out.push([document.createTextNode(' '), sup.parentNode, sup]);
    }
    return out;
  }

  // The selection's text with the additions in the document; they are taken out again at once.
  function textWith(added, selection) {
    for (const [node, parent, before] of added)
      parent.insertBefore(node, before);
    try {
      return added.prefix + selection.toString();
    } finally {
      for (const [node] of added)
        node.remove();
    }
  }

  // The article's reading numbers its items the same way (article.js).
  window.__varedidaNumbered = numbered;

  window.__varedidaSelectionText = selection => selection.rangeCount
      ? textWith(additions(selection.getRangeAt(0)), selection)
      : selection.toString();

  document.addEventListener('copy', event => {
    const selection = document.getSelection();
    if (!event.clipboardData || !selection || !selection.rangeCount || selection.isCollapsed)
      return;
    const range = selection.getRangeAt(0);
    const added = additions(range);
    if (!added.length && !added.prefix)
      return;
    // The markup as the engine would give it (the list draws its own numbers there).
    const holder = document.createElement('div');
    holder.append(range.cloneContents());
    const text = textWith(added, selection);
    event.clipboardData.setData('text/plain', text.replace(/\u00a0/g, ' '));
    event.clipboardData.setData('text/html', holder.innerHTML);
    event.preventDefault();
  }, true);
})();
