// Word documents (DOCX) through mammoth: the document's text, headings, lists, tables, links
// and pictures as a page, without its page layout.
'use strict';

(async function () {
  const cannotOpen = 'This Word document cannot be opened';
  const data = await Viewer.readDocument(cannotOpen);
  if (!data)
    return;
  let result;
  try {
    result = await mammoth.convertToHtml({arrayBuffer: data});
  } catch (e) {
    // Not a ZIP archive at all, or one without a Word document inside (a renamed archive).
    Viewer.fail(cannotOpen, 'The file is damaged, or it is not a Word document (DOCX). ' +
                'Older Word documents (.doc) cannot be shown; save them as DOCX first.');
    return;
  }
  const page = Viewer.element('article', {className: 'viewer-document'});
  page.append(Viewer.cleanHtml(result.value));
  Viewer.content.append(page);
  Viewer.setState('ready');
  Viewer.textComplete();
})();
