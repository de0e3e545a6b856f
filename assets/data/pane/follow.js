// The word being spoken, highlighted in the document. Runs in the program's own script world of
// the page (the page's scripts cannot see it) and is driven by the program:
//   capture(id, article)   right after the program copied the document's text or its selection:
//                          keeps the range that the copy took (with `article`, the text nodes
//                          of the page's article, see article.js);
//   build(id, text)        the copied text is being spoken: maps each of its characters onto the
//                          document's text nodes, in pieces (true when the map is complete);
//   build(id, null, check) the same with the copy's own text, kept at the capture, when it is
//                          the text `check` describes; 'text?' when it is not;
//   proceed(id)            the next piece (true when the map is complete);
//   show(id, start, length) highlights the characters [start, start + length) of the text;
//   clear()                removes the highlight and forgets the reading.
// The copied text and the document's text differ in white space and line breaks (and in case,
// under text-transform); letters, digits and signs do not. The map is built by walking both and
// matching what is not white space; where they part (hidden text, list numbers, text the copy
// added), it finds the next place where a few characters agree again. A word is highlighted only
// when the document's text at its place is the word itself, so that nothing is ever highlighted
// in the wrong place: where the map fails or the page has changed, the highlight stops quietly.
// The highlight is drawn over the page; it changes neither the document's text nor the user's
// selection.
(function () {
  'use strict';
  if (window.__varedidaFollow)
    return;

  const SKIPPED = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'TEXTAREA', 'TITLE',
                           'HEAD', 'IFRAME', 'OBJECT']);
  const CHUNK_MS = 30;     // the longest piece of the map built at once
  const AHEAD = 400;       // how far a lost alignment looks ahead for a new start
  const AGREE = 6;         // how many characters must agree for it to start again

  let reading = null;      // the current reading (see capture)
  // Set by the program before each reading (setColours comes with every capture).
  let colours = {fill: 'transparent', edge: 'transparent'};

  function isSpace(c) {
    return c <= 32 || c === 0xa0 || c === 0xad || (c >= 0x2000 && c <= 0x200f) ||
           c === 0x2028 || c === 0x2029 || c === 0x202f || c === 0x205f || c === 0x3000 ||
           c === 0xfeff || c === 0x85;
  }

  function same(a, b) {
    if (a === b)
      return true;
    const x = String.fromCharCode(a), y = String.fromCharCode(b);
    return x.toLowerCase() === y.toLowerCase();
  }

  // The node that follows `node`'s subtree in document order, or null.
  function after(node) {
    while (node && !node.nextSibling)
      node = node.parentNode;
    return node ? node.nextSibling : null;
  }

  // The text nodes the range covers, in document order, each with the part of it in the range.
  // One walk from the range's start to its end (comparing every node with the range would cost
  // the number of its siblings for each, which a page of many paragraphs makes quadratic).
  function textNodesIn(range, overlay) {
    const nodes = [], starts = [], ends = [];
    const {startContainer, startOffset, endContainer, endOffset} = range;
    const add = (node, from, to) => {
      if (to > from) {
        nodes.push(node);
        starts.push(from);
        ends.push(to);
      }
    };
    if (startContainer === endContainer && startContainer.nodeType === Node.TEXT_NODE) {
      add(startContainer, startOffset, endOffset);
      return {nodes, starts, ends};
    }
    const first = startContainer.nodeType === Node.TEXT_NODE ? startContainer
        : startContainer.childNodes[startOffset] || after(startContainer);
    const stop = endContainer.nodeType === Node.TEXT_NODE ? after(endContainer)
        : endContainer.childNodes[endOffset] || after(endContainer);
    const skipped = node => node.nodeType === Node.ELEMENT_NODE &&
        (SKIPPED.has(node.nodeName.toUpperCase()) || node === overlay);
    let node = first;
    while (node && node !== stop) {
      if (skipped(node)) {
        node = after(node);
        continue;
      }
      if (node.nodeType === Node.TEXT_NODE) {
        add(node, node === startContainer ? startOffset : 0,
            node === endContainer ? endOffset : node.data.length);
      }
      node = node.firstChild || after(node);
    }
    return {nodes, starts, ends};
  }

  // --- the reading and its map ---------------------------------------------------------------

  function capture(id, article) {
    clear();
    const selection = document.getSelection();
    let range = selection.rangeCount ? selection.getRangeAt(0).cloneRange() : null;
    // A viewer of ours that selected its whole document its own way, with no selection in the
    // page: the whole page.
    const ownWhole = document.documentElement.dataset.viewerSelection === 'whole';
    if ((!range || range.collapsed) && ownWhole) {
      range = document.createRange();
      range.selectNodeContents(document.body);
    }
    reading = {
      id,
      range,
      // The text the copy just gave (see selection.js), which is most often the one spoken.
      copied: window.__varedidaCopied || null,
      // The article's text nodes, in its order (see article.js), in place of a range.
      given: article ? window.__varedidaArticleNodes || [] : null,
      text: null,
      // Segments of the map: text[t .. t + l) lies at nodes[n] from offset o on.
      segT: [], segN: [], segO: [], segL: [],
      built: 0,
      done: false,
      pending: null,
      following: true,
      shown: null,
    };
    window.__varedidaCopied = null;
  }

  // Whether `text` is the text that `check` describes (see SpokenWordHighlight.cpp).
  function agrees(text, check) {
    return !!text && !!check && text.length === check.length &&
           check.samples.every(([at, piece]) => text.substr(at, piece.length) === piece);
  }

  function build(id, text, check) {
    if (!reading || reading.id !== id || !(reading.given || reading.range))
      return false;
    const r = reading;
    // The copy kept at the capture, when it is the text spoken; the program sends the text
    // itself when it is not.
    if (text === null && agrees(r.copied, check))
      text = r.copied;
    r.copied = null;
    if (text === null)
      return 'text?';
    r.text = text;
    const {nodes, starts, ends} = r.given
        ? {nodes: r.given, starts: r.given.map(() => 0), ends: r.given.map(n => n.data.length)}
        : textNodesIn(r.range, overlay.host);
    r.nodes = nodes;
    let i = 0, k = 0, o = nodes.length ? starts[0] : 0;
    const rendered = new Map();
    const isRendered = node => {
      const parent = node.parentElement;
      if (!parent)
        return false;
      if (!rendered.has(parent)) {
        const style = getComputedStyle(parent);
        rendered.set(parent, parent.getClientRects().length > 0 &&
                                 style.visibility !== 'hidden' && style.display !== 'none');
      }
      return rendered.get(parent);
    };
    const record = () => {
      const last = r.segT.length - 1;
      if (last >= 0 && r.segT[last] + r.segL[last] === i && r.segN[last] === k &&
          r.segO[last] + r.segL[last] === o) {
        r.segL[last]++;
      } else {
        r.segT.push(i);
        r.segN.push(k);
        r.segO.push(o);
        r.segL.push(1);
      }
    };
    // The next `count` characters of the document that are not white space, from (k, o).
    const documentAhead = count => {
      const found = [];
      let kk = k, oo = o;
      while (kk < nodes.length && found.length < count) {
        const data = nodes[kk].data;
        if (oo >= ends[kk]) {
          kk++;
          oo = kk < nodes.length ? starts[kk] : 0;
          continue;
        }
        const c = data.charCodeAt(oo);
        if (!isSpace(c))
          found.push({c, k: kk, o: oo});
        oo++;
      }
      return found;
    };
    const textAhead = count => {
      const found = [];
      for (let ii = i; ii < text.length && found.length < count; ii++) {
        const c = text.charCodeAt(ii);
        if (!isSpace(c))
          found.push({c, i: ii});
      }
      return found;
    };
    const agreeAt = (a, from, b) => {
      for (let n = 0; n < b.length; n++)
        if (from + n >= a.length || !same(a[from + n].c, b[n].c))
          return false;
      return true;
    };

    // One piece of the map; true when the map is complete (or another reading began).
    const step = () => {
      if (reading !== r)
        return true;
      const deadline = performance.now() + CHUNK_MS;
      while (performance.now() < deadline) {
        for (let n = 0; n < 2000; n++) {
          // White space in both: matched, so that a line's map stays one segment.
          if (i < text.length && k < nodes.length && o < ends[k] &&
              isSpace(text.charCodeAt(i)) && isSpace(nodes[k].data.charCodeAt(o))) {
            record();
            i++;
            o++;
            continue;
          }
          while (i < text.length && isSpace(text.charCodeAt(i)))
            i++;
          while (k < nodes.length) {
            const data = nodes[k].data;
            while (o < ends[k] && isSpace(data.charCodeAt(o)))
              o++;
            if (o < ends[k])
              break;
            k++;
            o = k < nodes.length ? starts[k] : 0;
          }
          if (i >= text.length || k >= nodes.length) {
            r.built = text.length;
            r.done = true;
            showPending();
            return true;
          }
          if (same(text.charCodeAt(i), nodes[k].data.charCodeAt(o))) {
            record();
            i++;
            o++;
            continue;
          }
          // Text the page does not render is not in the copy.
          if (!isRendered(nodes[k])) {
            k++;
            o = k < nodes.length ? starts[k] : 0;
            continue;
          }
          // Parted: where do a few characters agree again?
          const want = textAhead(AGREE);
          const docs = documentAhead(AHEAD);
          let moved = false;
          for (let s = 1; s + want.length <= docs.length; s++) {
            if (agreeAt(docs, s, want)) {
              k = docs[s].k;
              o = docs[s].o;
              moved = true;
              break;
            }
          }
          if (!moved) {
            const have = documentAhead(AGREE);
            const texts = textAhead(AHEAD);
            for (let s = 1; s + have.length <= texts.length; s++) {
              if (agreeAt(texts, s, have)) {
                i = texts[s].i;
                moved = true;
                break;
              }
            }
          }
          if (!moved)
            i++; // a character of the copy with no place in the document
        }
      }
      r.built = i;
      showPending();
      return false;
    };
    r.step = step;
    return step();
  }

  // The next piece of the map (the program calls it again until it answers true: timers do not
  // run in this script world while the page's own scripts are off).
  function proceed(id) {
    return !reading || reading.id !== id || !reading.step || reading.step();
  }

  // --- drawing ---------------------------------------------------------------------------------

  const overlay = {host: null, layer: null, boxes: [], button: null};

  function ensureOverlay() {
    if (overlay.host && overlay.host.isConnected)
      return;
    const host = document.createElement('div');
    // Contained: what changes inside never makes the page lay itself out again.
    Object.assign(host.style, {position: 'absolute', left: '0', top: '0', width: '0',
                               height: '0', zIndex: '2147483647', pointerEvents: 'none',
                               userSelect: 'none', overflow: 'visible',
                               contain: 'layout style size'});
    const shadow = host.attachShadow({mode: 'closed'});
    const layer = document.createElement('div');
    layer.setAttribute('aria-hidden', 'true');
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Follow the voice';
    button.title = 'Scroll to the word being spoken and keep it in view';
    Object.assign(button.style, {position: 'fixed', right: '1em', bottom: '1em',
                                 pointerEvents: 'auto', userSelect: 'none', display: 'none',
                                 font: '14px sans-serif', padding: '0.4em 0.8em',
                                 borderRadius: '4px', border: '1px solid ' + colours.edge,
                                 background: '#fff', color: '#1a1457', cursor: 'pointer'});
    button.addEventListener('click', () => {
      if (!reading)
        return;
      reading.following = true;
      button.style.display = 'none';
      if (reading.shown)
        keepInView(reading.shown.range, true);
    });
    shadow.append(layer, button);
    document.documentElement.append(host);
    overlay.host = host;
    overlay.layer = layer;
    overlay.boxes = [];
    overlay.button = button;
  }

  function hideBoxes() {
    for (const box of overlay.boxes)
      box.style.display = 'none';
  }

  // Draws a box over each line of the range; returns the range's rectangles (in the view).
  function draw(range) {
    ensureOverlay();
    const rects = Array.from(range.getClientRects()).filter(r => r.width > 0 && r.height > 0);
    while (overlay.boxes.length < rects.length) {
      const box = document.createElement('div');
      Object.assign(box.style, {position: 'absolute', borderRadius: '3px',
                                boxSizing: 'border-box', pointerEvents: 'none'});
      overlay.layer.append(box);
      overlay.boxes.push(box);
    }
    overlay.boxes.forEach((box, n) => {
      const r = rects[n];
      if (!r) {
        box.style.display = 'none';
        return;
      }
      Object.assign(box.style, {display: 'block', left: '0', top: '0',
                                transform: `translate(${r.left + scrollX - 2}px, ${r.top + scrollY - 1}px)`,
                                width: (r.width + 4) + 'px', height: (r.height + 2) + 'px',
                                background: colours.fill, outline: '2px solid ' + colours.edge});
    });
    return rects;
  }

  // Scrolls the word into view when it has left the visible area (smoothly, and only while the
  // user has not scrolled away).
  function keepInView(range, always, rects) {
    if (!reading || (!reading.following && !always))
      return;
    const r = rects && rects.length ? rects[0] : range.getBoundingClientRect();
    const margin = 40;
    if (!always && r.top >= margin && r.bottom <= innerHeight - margin && r.left >= 0 &&
        r.right <= innerWidth)
      return;
    const element = range.startContainer.parentElement;
    if (!element)
      return;
    // A block taller than the view (a plain-text file is a single one) would be centred as a
    // whole, far from the word: the view is moved to the word itself instead.
    if (element.getBoundingClientRect().height > innerHeight - 2 * margin) {
      scrollBy({top: r.top + r.height / 2 - innerHeight / 2, behavior: 'smooth'});
      return;
    }
    element.scrollIntoView({block: 'center', inline: 'nearest', behavior: 'smooth'});
  }

  // The user scrolls: following pauses until the next reading or a click on the button.
  function userScrolls(event) {
    if (!reading || !reading.following || !reading.shown)
      return;
    if (event.type === 'keydown' &&
        !['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End', ' ', 'Spacebar']
             .includes(event.key))
      return;
    if (event.type === 'mousedown' && event.clientX < document.documentElement.clientWidth &&
        event.clientY < document.documentElement.clientHeight)
      return; // a click in the page, not on its scroll bars
    reading.following = false;
    if (overlay.button)
      overlay.button.style.display = 'block';
  }
  for (const type of ['wheel', 'keydown', 'mousedown', 'touchmove'])
    window.addEventListener(type, userScrolls, {capture: true, passive: true});

  // --- the highlight of one word -------------------------------------------------------------

  // The index of the last segment that starts at or before `at`, or -1.
  function segmentAt(r, at) {
    let lo = 0, hi = r.segT.length - 1, found = -1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (r.segT[mid] <= at) {
        found = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return found;
  }

  function strip(s) {
    return s.replace(/[\s\u00a0\u00ad\u2000-\u200f\u2028\u2029\u202f\u205f\u3000\ufeff]+/g, '')
        .toLowerCase();
  }

  // The document range of the text's characters [start, end), or null when the map has no
  // place for them or the document's text there is not theirs.
  function rangeOf(r, start, end) {
    let s = segmentAt(r, start);
    if (s < 0 || r.segT[s] + r.segL[s] <= start)
      s++;
    if (s >= r.segT.length || r.segT[s] >= end)
      return null;
    const e = segmentAt(r, end - 1);
    if (e < s)
      return null;
    const a = Math.max(start, r.segT[s]);
    const b = Math.min(end - 1, r.segT[e] + r.segL[e] - 1);
    if (b < a)
      return null;
    const range = document.createRange();
    try {
      range.setStart(r.nodes[r.segN[s]], r.segO[s] + (a - r.segT[s]));
      range.setEnd(r.nodes[r.segN[e]], r.segO[e] + (b - r.segT[e]) + 1);
    } catch (e) {
      return null; // the page has changed
    }
    if (!range.startContainer.isConnected)
      return null;
    const word = strip(r.text.substring(start, end));
    if (!word || strip(range.toString()) !== word)
      return null;
    return range;
  }

  function show(id, start, length) {
    const r = reading;
    if (!r || r.id !== id)
      return false;
    const end = start + length;
    // The first words often come before the text does: they are shown once the map reaches
    // them.
    if (!r.text || (end > r.built && !r.done)) {
      r.pending = {start, end};
      return false;
    }
    r.pending = null;
    const range = rangeOf(r, start, end);
    if (!range) {
      r.shown = null;
      hideBoxes();
      return false;
    }
    r.shown = {start, end, range};
    keepInView(range, false, draw(range));
    return true;
  }

  function showPending() {
    const r = reading;
    if (r && r.pending && (r.done || r.pending.end <= r.built))
      show(r.id, r.pending.start, r.pending.end - r.pending.start);
  }

  function clear() {
    reading = null;
    if (overlay.host)
      overlay.host.remove();
    overlay.host = null;
    overlay.layer = null;
    overlay.boxes = [];
    overlay.button = null;
  }

  // What a test or a benchmark reads: the highlighted text, how much of the map is built.
  function state() {
    const r = reading;
    return {
      id: r ? r.id : 0,
      built: r ? r.built : 0,
      done: r ? r.done : false,
      pending: !!(r && r.pending),
      segments: r ? r.segT.length : 0,
      highlighted: r && r.shown ? r.shown.range.toString() : '',
      top: r && r.shown ? r.shown.range.getBoundingClientRect().top : null,
      following: r ? r.following : false,
      boxes: overlay.boxes.filter(b => b.style.display !== 'none').length,
    };
  }

  function setColours(fill, edge) {
    colours = {fill, edge};
  }

  window.__varedidaFollow = {capture, build, proceed, show, clear, state, setColours};
})();
