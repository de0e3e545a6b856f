// Long plain texts: the text as the engine shows a text file, but in blocks of lines that the
// engine lays out only when they come near the view, so that a text of megabytes costs about
// what its visible part costs. Every word stays in the page: find, a screen reader and a
// selection of a part reach the whole text. A select-all is the viewer's own (see selectWhole);
// copy is served from the text itself, exactly as the file's text reads, wherever the selection
// starts and ends.
'use strict';

(async function () {
  const cannotOpen = 'This text cannot be opened';
  const LINES = 200;        // the lines of a block
  const LONGEST = 65536;    // the characters of a block at most (a text of few, long lines)

  // The file's bytes as text: a byte-order mark decides, then UTF-8; bytes that are not UTF-8
  // are taken as Windows-1252, as most such texts are. Line ends as a page's text has them.
  function decode(bytes) {
    let encoding = 'utf-8';
    if (bytes[0] === 0xff && bytes[1] === 0xfe)
      encoding = 'utf-16le';
    else if (bytes[0] === 0xfe && bytes[1] === 0xff)
      encoding = 'utf-16be';
    let text;
    try {
      text = new TextDecoder(encoding, {fatal: encoding === 'utf-8'}).decode(bytes);
    } catch (e) {
      text = new TextDecoder('windows-1252').decode(bytes);
    }
    return text.replace(/\r\n?/g, '\n');
  }

  const data = await Viewer.readDocument(cannotOpen);
  if (!data)
    return;
  document.documentElement.classList.add('text-viewer');
  const page = Viewer.element('div', {className: 'text-document'});
  Viewer.content.append(page);

  // How wide a row is and how tall a line, for the height a block will take before it is laid
  // out (the engine keeps the real one once it has been).
  const probe = Viewer.element('pre', {className: 'text-block', textContent: 'x'.repeat(100)});
  probe.style.contentVisibility = 'visible';
  probe.style.whiteSpace = 'pre';
  probe.style.display = 'inline-block';
  page.append(probe);
  const box = probe.getBoundingClientRect();
  const lineHeight = box.height || 16;
  const perRow = Math.max(20, Math.floor(page.clientWidth / ((box.width || 700) / 100)));
  probe.remove();

  // The text in blocks, each with where its text starts in the whole. The blocks' text nodes
  // are the one copy of the text the page keeps.
  function makeBlocks(text) {
    const blocks = [], starts = [];
    for (let at = 0; at < text.length;) {
      let end = at, rows = 0;
      for (let line = 0; line < LINES && end < text.length && end - at < LONGEST; ++line) {
        const next = text.indexOf('\n', end);
        const stop = next < 0 ? text.length : next + 1;
        rows += Math.max(1, Math.ceil((stop - end - 1) / perRow));
        end = stop;
      }
      if (end - at > LONGEST) {
        end = at + LONGEST;
        // Not between the two halves of a character written as a pair.
        const code = text.charCodeAt(end - 1);
        if (code >= 0xd800 && code <= 0xdbff)
          --end;
      }
      const block =
          Viewer.element('pre', {className: 'text-block', textContent: text.slice(at, end)});
      block.style.containIntrinsicSize = `auto ${Math.ceil(rows * lineHeight)}px`;
      blocks.push(block);
      starts.push(at);
      at = end;
    }
    return {blocks, starts, length: text.length, endsWithLine: text.endsWith('\n')};
  }
  const {blocks, starts, length, endsWithLine} = makeBlocks(decode(new Uint8Array(data)));
  const index = new Map(blocks.map((block, n) => [block, n]));
  page.append(...blocks);

  // The block that holds the character at `offset` (the last one for the text's end).
  function blockAt(offset) {
    let lo = 0, hi = blocks.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (starts[mid] <= offset)
        lo = mid;
      else
        hi = mid - 1;
    }
    return lo;
  }

  // The text's characters [from, to).
  function textBetween(from, to) {
    const parts = [];
    for (let n = blockAt(from); n < blocks.length && starts[n] < to; ++n) {
      const data = blocks[n].firstChild.data;
      parts.push(data.slice(Math.max(0, from - starts[n]), Math.min(data.length, to - starts[n])));
    }
    return parts.join('');
  }

  // A select-all (the user's or a read's) selects the whole text as the viewer's own state, not
  // as the page's selection: the engine lays out every block a selection takes, and makes the
  // text of the page's selection at each change of it, which for megabytes of text takes
  // hundreds of megabytes. The text shows as selected and copy takes it whole; a click, or a
  // selection of a part, ends it.
  const root = document.documentElement;
  function selectWhole(on) {
    if (on === (root.dataset.viewerSelection === 'whole'))
      return;
    if (on)
      root.dataset.viewerSelection = 'whole';
    else
      delete root.dataset.viewerSelection;
    console.info('varedida-viewer selection ' + (on ? 'whole' : 'none'));
  }
  // A selection that the mouse starts (anywhere, the margins too) or that starts inside the text
  // is the user's own; one that starts at the page itself with no left button pressed is a
  // select-all.
  let pressed = false;
  document.addEventListener('mousedown', event => {
    pressed = event.button === 0;
    if (pressed)
      selectWhole(false);
  }, true);
  document.addEventListener('mouseup', () => {
    pressed = false;
  }, true);
  window.addEventListener('blur', () => {
    pressed = false;
  });
  document.addEventListener('selectstart', event => {
    const target = event.target.nodeType === Node.ELEMENT_NODE ? event.target
                                                               : event.target.parentElement;
    if (pressed || (target && target.closest('.text-block'))) {
      selectWhole(false);
      return;
    }
    event.preventDefault();
    getSelection().removeAllRanges();
    selectWhole(true);
  }, true);
  document.addEventListener('selectionchange', () => {
    if (!getSelection().isCollapsed)
      selectWhole(false);
  });

  // Where a point of the page lies in the text.
  function offsetOf(node, offset) {
    const element = node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement;
    const block = element && element.closest('.text-block');
    if (block && index.has(block)) {
      const n = index.get(block);
      if (node.nodeType === Node.TEXT_NODE)
        return starts[n] + offset;
      return offset === 0 ? starts[n] : n + 1 < blocks.length ? starts[n + 1] : length;
    }
    // Between blocks, or around them all: where the first block after the point starts.
    const point = document.createRange();
    point.setStart(node, offset);
    let lo = 0, hi = blocks.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (point.comparePoint(blocks[mid], 0) >= 0)
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo < blocks.length ? starts[lo] : length;
  }

  // Copy is open to the whole text selected, with no selection in the page.
  document.addEventListener('beforecopy', event => {
    if (root.dataset.viewerSelection === 'whole')
      event.preventDefault();
  });
  // The selected part of the text; at the text's end, without its last line's end, as the
  // engine's copy of a text file has it.
  document.addEventListener('copy', event => {
    const selection = document.getSelection();
    const whole = root.dataset.viewerSelection === 'whole';
    if (!event.clipboardData || (!whole && (!selection.rangeCount || selection.isCollapsed)))
      return;
    let from = 0, to = length;
    if (!whole) {
      const range = selection.getRangeAt(0);
      from = offsetOf(range.startContainer, range.startOffset);
      to = offsetOf(range.endContainer, range.endOffset);
    }
    if (to === length && to > from && endsWithLine)
      --to;
    event.clipboardData.setData('text/plain', textBetween(from, to).replace(/\u00a0/g, ' '));
    event.preventDefault();
  });

  Viewer.setState('ready');
  Viewer.textComplete();
})();
