// What a PDF's text reads as, for copying and reading aloud: the text layer's items, less what a
// listener does not want to hear. The picture and the text layer keep everything; only the
// text taken from them changes:
//  - lines that repeat at the same place at the top or foot of many pages (running heads and
//    feet, page numbers) are left out;
//  - a word broken by a hyphen at the end of a line is joined again, keeping the hyphen only
//    where the document writes the word with it elsewhere and never without;
//  - a footnote marker raised after a word is read apart from the word;
//  - runs of leader dots (in contents pages) become one space.
// A page is given as {items}: its text items that hold a string, in the order of the
// text layer's spans ({str, x, y, height, eol}; y is the baseline, from the page's foot).
'use strict';

window.PdfText = (function () {
  const HYPHEN = /[\p{L}][-\u00ad\u2010]$/u;
  const WORD = /[\p{L}\p{N}]+(?:[-\u2010][\p{L}\p{N}]+)*/gu;

  // A line's text with what changes from page to page made alike: numbers (Arabic, and Roman
  // written alone) become '#'.
  function pattern(text) {
    return text.replace(/\s+/g, ' ').trim()
        .replace(/\p{N}+/gu, '#')
        .replace(/(^|[^\p{L}])[ivxlcdm]+(?![\p{L}])/giu, '$1#');
  }
  // Whether a line holds only a page number ("12", "- 12 -", "Page 12", "12 / 244", "xii").
  function isPageNumber(p) {
    return /^(?:page\s*)?[-\u2013\u2014\s]*#(?:\s*(?:\/|of)\s*#)?[-\u2013\u2014\s]*$/i.test(p);
  }

  // The page's items grouped into the lines they sit on, from the top of the page down: items
  // whose baselines lie within half a line of each other.
  function rowsOf(page) {
    const rows = [];
    page.items.forEach((item, index) => {
      if (!/\S/.test(item.str))
        return;
      const tolerance = Math.max(1, item.height / 2);
      let row = rows.find(r => Math.abs(r.y - item.y) <= tolerance);
      if (!row) {
        row = {y: item.y, members: []};
        rows.push(row);
      }
      row.members.push(index);
    });
    rows.sort((a, b) => b.y - a.y);
    for (const row of rows) {
      row.members.sort((a, b) => page.items[a].x - page.items[b].x);
      row.text = row.members.map(i => page.items[i].str).join(' ');
    }
    return rows;
  }

  // The lines at one edge of a page (rows from that edge inwards) set apart from the text by a
  // wider gap than the document's lines usually have between them (`usual`): the edge line, or
  // the two edge lines when the gap after the second is the wider (a running head of two lines).
  function edgeRows(rows, usual) {
    const gap = k => Math.abs(rows[k].y - rows[k + 1].y);
    const apart = k => k + 1 >= rows.length || gap(k) > 1.4 * usual;
    if (!rows.length || !apart(0))
      return [];
    return rows.length > 2 && apart(1) && gap(1) > gap(0) ? rows.slice(0, 2) : rows.slice(0, 1);
  }

  // For each page, the set of its items that are page furniture. Candidates are the lines at the
  // top and at the foot of each page set apart from its text (see edgeRows); a candidate is
  // furniture when its pattern is found at the same height on at least three pages (on every
  // page of a shorter document), or when it holds only a page number and other pages hold one
  // at their top or foot too. Only pages of at least five lines count: on a page of a line or
  // two, the lines repeated from page to page are what the document says.
  function furniture(pages) {
    const needed = pages.length >= 4 ? 3 : pages.length >= 2 ? pages.length : Infinity;
    const rowsOfPages = pages.map(rowsOf);
    const gaps = rowsOfPages.flatMap(rows => rows.slice(1).map((row, k) => rows[k].y - row.y))
                     .sort((a, b) => a - b);
    const usual = gaps.length ? gaps[gaps.length >> 1] : 0;
    const candidates = rowsOfPages.map(rows => {
      const picked =
          new Set([...edgeRows(rows, usual), ...edgeRows([...rows].reverse(), usual)]);
      const list = [...picked].map(row => {
        const p = pattern(row.text);
        const edge = row === rows[0] || row === rows[rows.length - 1];
        return {row, keys: [p + '@' + Math.round(row.y / 3),
                            ...(edge && isPageNumber(p) ? ['page number'] : [])]};
      });
      list.rowCount = rows.length;
      return list;
    });
    const counts = new Map();
    for (const list of candidates) {
      if (list.rowCount < 5)
        continue;
      const keys = new Set(list.flatMap(c => c.keys));
      for (const key of keys)
        counts.set(key, (counts.get(key) || 0) + 1);
    }
    return candidates.map(list => {
      const out = new Set();
      for (const {row, keys} of list)
        if (keys.some(key => counts.get(key) >= needed))
          row.members.forEach(i => out.add(i));
      return out;
    });
  }

  // Every word the document's text holds (lowercase), hyphenated compounds whole.
  function wordsOf(pages, skipped) {
    const words = new Set();
    pages.forEach((page, p) => {
      let line = '';
      page.items.forEach((item, i) => {
        if (skipped[p].has(i))
          return;
        line += item.str;
        if (item.eol) {
          for (const w of line.toLowerCase().match(WORD) || [])
            words.add(w);
          line = '';
        }
      });
      for (const w of line.toLowerCase().match(WORD) || [])
        words.add(w);
    });
    return words;
  }

  // The reading of the whole document: for each page, for each item, {text, eol} as it is read
  // (text '' for furniture).
  function read(pages) {
    const skipped = furniture(pages);
    const parts = pages.map((page, p) => page.items.map(
        (item, i) => skipped[p].has(i) ? {text: '', eol: false} : {text: item.str, eol: item.eol}));
    // A line end that follows only furniture (or nothing) on its page ends no line of text.
    parts.forEach((list, p) => {
      let text = false;
      list.forEach((part, i) => {
        if (/\S/.test(part.text))
          text = true;
        else if (skipped[p].has(i))
          text = false;
        else if (!text)
          part.eol = false;
      });
    });
    // The items in reading order, furniture and empty ones left out.
    const flat = [];
    parts.forEach((list, p) => list.forEach((part, i) => {
      if (part.text !== '')
        flat.push({p, i, part, item: pages[p].items[i]});
    }));

    // Footnote markers: a short run of digits or signs, raised and smaller, right after a letter.
    for (let k = 1; k < flat.length; k++) {
      const {part, item} = flat[k], before = flat[k - 1];
      if (before.p !== flat[k].p || before.part.eol ||
          !/^[\p{N}*\u2020\u2021\u00a7]{1,3}$/u.test(part.text) ||
          !/\p{L}$/u.test(before.part.text) || item.height > 0.85 * before.item.height ||
          item.y < before.item.y + 0.2 * before.item.height)
        continue;
      part.text = ' ' + part.text;
      if (!part.eol && k + 1 < flat.length && /^\p{L}/u.test(flat[k + 1].part.text))
        part.text += ' ';
    }

    // Words broken at a line's end: the line's last text ends in a letter and a hyphen, and the
    // next text (on this page or the next) begins with a small letter.
    const seq = [];
    parts.forEach((list, p) => list.forEach((part, i) => seq.push({p, part})));
    const blank = k => !/\S/.test(seq[k].part.text);
    let words = null;
    for (let k = 0; k < seq.length; k++) {
      const pageEnd = k + 1 === seq.length || seq[k + 1].p !== seq[k].p;
      if (!seq[k].part.eol && !pageEnd)
        continue;
      let j = k;
      while (j >= 0 && seq[j].p === seq[k].p && blank(j))
        j--;
      if (j < 0 || seq[j].p !== seq[k].p)
        continue;
      const line = seq[j].part.text.trimEnd();
      if (!HYPHEN.test(line))
        continue;
      let n = k + 1;
      while (n < seq.length && blank(n))
        n++;
      if (n === seq.length || !/^\p{Ll}/u.test(seq[n].part.text.trimStart()))
        continue;
      const head =
          (line.slice(0, -1).match(/[\p{L}\p{N}]+(?:[-\u2010][\p{L}\p{N}]+)*$/u) || [''])[0];
      const tail = (seq[n].part.text.trimStart().match(/^[\p{L}\p{N}]+/u) || [''])[0];
      words = words || wordsOf(pages, skipped);
      const keep = line.slice(-1) !== '\u00ad' && !words.has((head + tail).toLowerCase()) &&
                   words.has((head + '-' + tail).toLowerCase());
      seq[j].part.text = keep ? line : line.slice(0, -1);
      seq[j].part.eol = false;
      // Nothing between the two halves: no line break, no space, no page break.
      for (let m = j + 1; m < n; m++) {
        seq[m].part.text = '';
        seq[m].part.eol = false;
      }
      for (let p = seq[j].p; p < seq[n].p; p++)
        parts[p].joinsNext = true;
      seq[n].part.text = seq[n].part.text.trimStart();
      k = n - 1;
    }
    return parts;
  }

  // Runs of four or more dots (leaders), spaced or not, read as one space.
  function withoutLeaders(text) {
    return text.replace(/[ \t]*(?:\.[ \t]*){4,}/g, ' ').replace(/[ \t]*(?:\u2026[ \t]*){2,}/g, ' ');
  }

  // The text of the parts of pages [first, last], from item `from` of the first page to item
  // `to` of the last (inclusive), with `slice(p, i, text)` giving the part of an item's text
  // that is taken.
  function textOf(parts, first, last, from, to, slice) {
    let out = '';
    for (let p = first; p <= last; p++) {
      const list = parts[p];
      const start = p === first ? from : 0, end = p === last ? to : list.length - 1;
      for (let i = start; i <= end; i++) {
        out += slice ? slice(p, i, list[i].text) : list[i].text;
        if (list[i].eol)
          out += '\n';
      }
      if (p < last && !list.joinsNext)
        out = out.replace(/\n$/, '') + '\n';
    }
    return withoutLeaders(out).replace(/\n$/, '');
  }

  return {read, textOf};
})();
