// Starts what a PDF takes longest to get ready before pdf.js's own script is even parsed: the
// read of the document and pdf.js's worker, a thread of its own that loads its 2 MB script while
// the page loads pdf.js. pdf-viewer.js takes both from here.
'use strict';

window.PdfStart = (function () {
  const workerScript = Viewer.base + 'lib/pdfjs-dist/pdf.worker.js';

  const data = Viewer.readFile();
  data.catch(() => {}); // the viewer reports it when it takes the document

  // The worker must come from the page's own origin: a blob that loads pdf-font-text.js (the
  // reading of fonts that carry no map of their characters, which the worker's script, as built
  // here, calls) and then pdf.js's worker script.
  const scripts = [Viewer.base + 'pdf-font-text.js', workerScript];
  const boot = `importScripts(${scripts.map(s => JSON.stringify(s)).join(', ')});`;
  let worker;
  try {
    worker = new Worker(URL.createObjectURL(new Blob([boot], {type: 'text/javascript'})));
  } catch (e) {
    console.warn('pdf.js starts its own worker: ' + Viewer.describe(e));
  }
  // Why the worker's scripts did not run (one that did not load, say): it would never answer.
  const workerError = new Promise(resolve => worker?.addEventListener(
      'error', e => resolve(e.message || 'no reason given'), {once: true}));

  return {workerScript, data, worker, workerError};
})();
