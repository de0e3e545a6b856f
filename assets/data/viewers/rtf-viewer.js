// RTF documents through rtf.js: the document's text with its fonts, colours, paragraphs and
// pictures as a page.
'use strict';

(async function () {
  const cannotOpen = 'This RTF document cannot be opened';
  RTFJS.loggingEnabled(false);
  WMFJS.loggingEnabled(false);
  EMFJS.loggingEnabled(false);
  const data = await Viewer.readDocument(cannotOpen);
  if (!data)
    return;
  let elements;
  try {
    elements = await new RTFJS.Document(data, {}).render();
  } catch (e) {
    Viewer.fail(cannotOpen, 'The file is damaged, or it is not an RTF document.');
    return;
  }
  // The elements rtf.js made, through the same cleaning as any converted document.
  const holder = Viewer.element('div', {}, elements);
  const page = Viewer.element('article', {className: 'viewer-document'});
  page.append(Viewer.cleanHtml(holder.innerHTML));
  Viewer.content.append(page);
  Viewer.setState('ready');
  Viewer.textComplete();
})();
