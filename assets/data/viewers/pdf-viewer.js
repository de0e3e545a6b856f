// PDF documents through pdf.js: continuous pages, each drawn on a canvas while it is near the
// view, with its text laid over it as a text layer. The text layers of all pages are made in
// the background, one page after another from the first, so that the first page shows at once,
// the window never waits for the whole document, and select-all then takes the whole
// document's text in page order.
'use strict';

(async function () {
  const lib = window.pdfjsLib;
  const {element} = Viewer;
  const cannotOpen = 'This PDF document cannot be opened';
  function why(error) {
    if (error instanceof lib.InvalidPDFException)
      return 'The file is damaged, or it is not a PDF document.';
    if (error instanceof lib.MissingPDFException)
      return 'The file is missing or empty.';
    if (error instanceof lib.PasswordException)
      return 'It is protected by a password.';
    return Viewer.describe(error);
  }

  // The document and pdf.js's worker were started by pdf-start.js. Should the worker fail
  // to start, pdf.js makes its own from the same script.
  lib.GlobalWorkerOptions.workerSrc = PdfStart.workerScript;
  const data = await Viewer.readDocument(cannotOpen, PdfStart.data);
  if (!data)
    return;
  const workerThread = PdfStart.worker;
  let opened = false;
  PdfStart.workerError.then(reason => {
    if (!opened)
      Viewer.fail(cannotOpen, 'Its reader did not start: ' + reason);
  });

  let declined = false;
  const task = lib.getDocument({
    data,
    worker: workerThread && new lib.PDFWorker({port: workerThread}),
    // Fonts are never compiled into functions: a document's font data cannot become code.
    isEvalSupported: false,
    enableXfa: false,
    cMapUrl: Viewer.base + 'lib/pdfjs-dist/cmaps/',
    cMapPacked: true,
    standardFontDataUrl: Viewer.base + 'lib/pdfjs-dist/standard_fonts/',
  });
  task.onPassword = async (update, reason) => {
    const password =
        await Viewer.askPassword(reason === lib.PasswordResponses.INCORRECT_PASSWORD);
    if (password === null) {
      declined = true;
      Viewer.fail('This PDF document was not opened',
                  'It is protected by a password, and none was given.');
      task.destroy();
      return;
    }
    update(password);
  };

  let pdf;
  try {
    pdf = await task.promise;
    opened = true;
  } catch (e) {
    if (!declined)
      Viewer.fail(cannotOpen, why(e));
    return;
  }

  const count = pdf.numPages;
  const firstPage = await pdf.getPage(1);
  const firstSize = firstPage.getViewport({scale: 1});

  // The scale that fits the first page's width in the window, within sensible bounds.
  function fitWidthScale() {
    const available = Math.max(200, document.documentElement.clientWidth - 40);
    return Math.min(4, Math.max(0.25, available / firstSize.width));
  }
  let scale = Math.min(1.5, fitWidthScale());
  const pixelRatio = window.devicePixelRatio || 1;

  const pagesDiv = element('div', {className: 'pdf-pages'});
  pagesDiv.style.setProperty('--scale-factor', scale);
  Viewer.content.append(pagesDiv);

  // One entry per page: its box, and what has been made of it so far.
  const pages = [];
  function setPageSize(entry, width, height) {
    entry.div.style.width = `calc(var(--scale-factor) * ${width}px)`;
    entry.div.style.height = `calc(var(--scale-factor) * ${height}px)`;
    entry.width = width;
    entry.height = height;
  }
  for (let n = 1; n <= count; n++) {
    const div = element('div', {className: 'pdf-page'});
    div.dataset.page = n;
    div.setAttribute('role', 'region');
    div.setAttribute('aria-label', `Page ${n} of ${count}`);
    const entry = {number: n, div, page: null, canvas: null, renderTask: null,
                   textLayer: null, textDivs: null, textProps: null, textScale: 0};
    setPageSize(entry, firstSize.width, firstSize.height);
    pages.push(entry);
    pagesDiv.append(div);
  }
  pages[0].page = firstPage;

  async function pageOf(entry) {
    if (!entry.page) {
      entry.page = await pdf.getPage(entry.number);
      const size = entry.page.getViewport({scale: 1});
      if (size.width !== entry.width || size.height !== entry.height)
        setPageSize(entry, size.width, size.height);
    }
    return entry.page;
  }

  // --- the picture of each page near the view -------------------------------------------------

  // The worker draws the pages in view first, then the pages near them; the text of all pages
  // follows.
  let firstDrawn;
  const drawnOnce = new Promise(resolve => firstDrawn = resolve);
  setTimeout(firstDrawn, 1000); // should no page be in view (a window hidden or too small)

  const near = new Set();
  async function draw(entry) {
    const page = await pageOf(entry);
    if (!near.has(entry))
      return;
    if (entry.renderTask)
      entry.renderTask.cancel();
    const viewport = page.getViewport({scale: scale * pixelRatio});
    const canvas = entry.canvas || element('canvas');
    canvas.width = Math.floor(viewport.width);
    canvas.height = Math.floor(viewport.height);
    canvas.setAttribute('aria-hidden', 'true');
    if (!entry.canvas) {
      entry.canvas = canvas;
      entry.div.prepend(canvas);
    }
    const renderTask = page.render({canvasContext: canvas.getContext('2d', {alpha: false}),
                                    viewport});
    entry.renderTask = renderTask;
    try {
      await renderTask.promise;
    } catch (e) {
      if (!(e instanceof lib.RenderingCancelledException))
        console.warn('page ' + entry.number + ' could not be drawn: ' + Viewer.describe(e));
    }
    if (entry.renderTask === renderTask) {
      entry.renderTask = null;
      entry.div.dataset.drawn = scale;
      firstDrawn();
    }
    rescaleText(entry);
  }

  function forget(entry) {
    // Far from the view: the picture goes (a page's canvas holds megabytes); its text stays.
    if (entry.renderTask)
      entry.renderTask.cancel();
    entry.renderTask = null;
    delete entry.div.dataset.drawn;
    if (entry.canvas) {
      entry.canvas.width = entry.canvas.height = 0;
      entry.canvas.remove();
      entry.canvas = null;
    }
  }

  const observer = new IntersectionObserver(records => {
    for (const record of records) {
      const entry = pages[Number(record.target.dataset.page) - 1];
      if (record.isIntersecting) {
        near.add(entry);
        const box = record.boundingClientRect;
        if (box.bottom > 0 && box.top < window.innerHeight)
          draw(entry);
        else
          drawnOnce.then(() => draw(entry));
      } else {
        near.delete(entry);
        forget(entry);
      }
    }
  }, {rootMargin: '100% 0px'});
  for (const entry of pages)
    observer.observe(entry.div);

  // --- the text of every page, in order ----------------------------------------------------

  function rescaleText(entry) {
    if (!entry.textLayer || entry.textScale === scale)
      return;
    lib.updateTextLayer({container: entry.textLayer, viewport: entry.page.getViewport({scale}),
                         textDivs: entry.textDivs, textDivProperties: entry.textProps,
                         mustRotate: false, mustRescale: true});
    entry.textScale = scale;
  }

  // The worker reads a few pages' text ahead of the page being laid out, so that it never
  // waits for the page.
  const textAhead = new Map();
  // A page's text. Glyphs whose font does not say what they are (U+FFFD, see pdf-font-text.js)
  // are left out of it, so that neither a read nor a screen reader meets them.
  function readText(entry) {
    if (!textAhead.has(entry)) {
      textAhead.set(entry, pageOf(entry).then(page => page.getTextContent()).then(content => {
        for (const item of content.items) {
          if (item.str && item.str.includes('\ufffd'))
            item.str = item.str.replaceAll('\ufffd', '');
        }
        return content;
      }));
    }
    return textAhead.get(entry);
  }
  async function makeText(entry) {
    for (let k = entry.number; k < Math.min(pages.length, entry.number + 2); k++)
      readText(pages[k]);
    const page = await pageOf(entry);
    const textContent = await readText(entry);
    textAhead.delete(entry);
    const layer = element('div', {className: 'textLayer'});
    entry.textDivs = [];
    entry.textProps = new WeakMap();
    const render = lib.renderTextLayer({
      textContentSource: textContent, container: layer, viewport: page.getViewport({scale}),
      textDivs: entry.textDivs, textDivProperties: entry.textProps});
    await render.promise;
    entry.items = itemsOf(textContent);
    reading = null;
    entry.textScale = scale;
    entry.textLayer = layer;
    entry.div.append(layer);
    if (!near.has(entry))
      page.cleanup();
  }

  Viewer.setState('ready');
  (async function () {
    // The first page on screen before the page's thread is busy with the text.
    await drawnOnce;
    await new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve, 0)));
    for (const entry of pages) {
      try {
        await makeText(entry);
      } catch (e) {
        console.warn('the text of page ' + entry.number + ' could not be read: ' +
                     Viewer.describe(e));
      }
      // A read of the whole document need not wait for the pages after the first few.
      if (entry.number === kEarlyPages && count > kEarlyPages + 1)
        Viewer.textEarly(earlyText);
    }
    Viewer.textComplete();
  })();

  // --- copying -------------------------------------------------------------------------------

  // A page's text items as PdfText takes them: those that hold a string, in the order of the
  // text layer's spans.
  function itemsOf(textContent) {
    return textContent.items.filter(item => item.str !== undefined).map(item => ({
      str: item.str, x: item.transform[4], y: item.transform[5],
      height: Math.hypot(item.transform[2], item.transform[3]) || item.height,
      eol: !!item.hasEOL}));
  }

  // The text of the pages made so far but the last (whose last words may go on on the next
  // page), as the whole document's copy reads.
  const kEarlyPages = 3;
  function earlyText() {
    const known = [];
    for (const entry of pages) {
      if (!entry.items)
        break;
      known.push({items: entry.items});
    }
    if (known.length < 2)
      return '';
    const parts = PdfText.read(known), last = parts.length - 2;
    return PdfText.textOf(parts, 0, last, 0, parts[last].length - 1);
  }

  // What the pages whose text is made so far read as (see pdf-text.js), made when first asked.
  let reading = null;
  function readingOf() {
    if (!reading) {
      const known = [];
      for (const entry of pages) {
        if (!entry.items)
          break;
        known.push({items: entry.items});
      }
      reading = PdfText.read(known);
    }
    return reading;
  }

  // The part of an item's text a range takes.
  function slicedBy(range, span, str) {
    const node = span.firstChild;
    const from = node && range.startContainer === node ? range.startOffset : 0;
    const to = node && range.endContainer === node ? range.endOffset : str.length;
    return [from, to];
  }

  // A selection in the pages' text is copied as it reads: select-all takes the whole document
  // at once (the engine's own copy of a long document's text layers, as text and as HTML, takes
  // seconds), any other selection the items it touches. A selection outside the text (the
  // viewer's bar) is copied by the engine.
  document.addEventListener('copy', event => {
    const selection = document.getSelection();
    if (!selection.rangeCount)
      return;
    const range = selection.getRangeAt(0);
    let text;
    if (Viewer.selectsWhole(range)) {
      if (!pages.every(entry => entry.textLayer))
        return;
      const parts = readingOf();
      text = PdfText.textOf(parts, 0, parts.length - 1, 0, parts[parts.length - 1].length - 1);
    } else {
      const parts = readingOf();
      let first = null, last = null;
      for (let p = 0; p < parts.length; p++) {
        const entry = pages[p];
        if (!entry.textLayer || !range.intersectsNode(entry.textLayer))
          continue;
        entry.textDivs.forEach((span, i) => {
          if (span.isConnected && range.intersectsNode(span)) {
            if (!first)
              first = {p, i};
            last = {p, i};
          }
        });
      }
      if (!first)
        return;
      text = PdfText.textOf(parts, first.p, last.p, first.i, last.i, (p, i, read) => {
        const str = pages[p].items[i].str;
        const [from, to] = slicedBy(range, pages[p].textDivs[i], str);
        if (read === '' || (from === 0 && to === str.length))
          return read;
        const taken = str.slice(from, to);
        // A hyphen the reading dropped stays dropped.
        return to === str.length && !read.endsWith(str.slice(-1)) ? taken.slice(0, -1) : taken;
      });
    }
    event.clipboardData.setData('text/plain', text);
    event.preventDefault();
  });

  // --- zoom, and where the reader is -------------------------------------------------------

  function currentPage() {
    const top = window.scrollY + 1;
    let lo = 0, hi = pages.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (pages[mid].div.offsetTop <= top)
        lo = mid;
      else
        hi = mid - 1;
    }
    return pages[lo];
  }

  const zoomText = element('span', {className: 'viewer-zoom'});
  function setScale(next) {
    next = Math.min(4, Math.max(0.25, next));
    if (Math.abs(next - scale) < 1e-3)
      return;
    // The page at the top stays at the top, at the same place within it.
    const entry = currentPage();
    const within = (window.scrollY - entry.div.offsetTop) / entry.div.offsetHeight;
    scale = next;
    pagesDiv.style.setProperty('--scale-factor', scale);
    window.scrollTo(window.scrollX, entry.div.offsetTop + within * entry.div.offsetHeight);
    for (const e of near)
      draw(e);
    zoomText.textContent = Math.round(scale * 100) + '%';
  }
  Viewer.addButton('\u2212', 'Zoom out', () => setScale(scale / 1.2));
  Viewer.bar.append(zoomText);
  zoomText.textContent = Math.round(scale * 100) + '%';
  Viewer.addButton('+', 'Zoom in', () => setScale(scale * 1.2));
  Viewer.addButton('\u2194', 'Fit the width', () => setScale(fitWidthScale()));
  const showWhere = () => Viewer.setWhere(`Page ${currentPage().number} of ${count}`);
  showWhere();
  window.addEventListener('scroll', showWhere, {passive: true});
})();
