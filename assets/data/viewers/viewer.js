// What the document pane's viewers share: the document's bytes, the bar of controls, messages
// to the user, the password question, and the state the program reads from the page:
//   <html data-viewer-state="loading|password|ready|failed" data-viewer-text="complete">
// "complete" means that all the document's text is in the page, so that select-all takes it all.
'use strict';

window.Viewer = (function () {
  const root = document.documentElement;
  const body = document.body;
  const base = body.dataset.base;
  const fileUrl = body.dataset.file;
  const fileName = document.title;

  function element(tag, props, children) {
    const e = document.createElement(tag);
    Object.assign(e, props || {});
    for (const child of children || [])
      e.append(child);
    return e;
  }

  const bar = element('div', {className: 'viewer-bar', hidden: true});
  bar.setAttribute('role', 'toolbar');
  bar.setAttribute('aria-label', 'Viewer');
  const message = element('div', {className: 'viewer-message', hidden: true});
  message.setAttribute('aria-live', 'polite');
  const content = element('div', {className: 'viewer-content'});
  body.append(bar, message, content);

  // The program reads these reports (from this script only) and the attributes (tests).
  // The first and the last text of the document (not mere white space).
  function edgeText(last) {
    const walker = document.createTreeWalker(content, NodeFilter.SHOW_TEXT, {
      acceptNode: node => /\S/.test(node.data) ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP,
    });
    if (!last)
      return walker.nextNode();
    let node = content;
    while (node.lastChild)
      node = node.lastChild;
    walker.currentNode = node;
    return node.nodeType === Node.TEXT_NODE && /\S/.test(node.data) ? node : walker.previousNode();
  }

  // Whether the selection takes the whole document (select-all) or not.
  function selectsWhole(range) {
    const first = edgeText(false), last = edgeText(true);
    return !!(range && first && last && range.comparePoint(first, 0) === 0 &&
              range.comparePoint(last, last.length) === 0);
  }
  // Reports whether the selection takes the whole document, a part of it, or nothing. A viewer
  // may select the whole document its own way, with no selection in the page
  // (data-viewer-selection="whole").
  document.addEventListener('selectionchange', () => {
    const selection = document.getSelection();
    const range = selection.rangeCount ? selection.getRangeAt(0) : null;
    const what = root.dataset.viewerSelection === 'whole' ? 'whole'
        : !range || range.collapsed ? 'none' : selectsWhole(range) ? 'whole' : 'part';
    console.info('varedida-viewer selection ' + what);
  });

  function setState(state) {
    root.dataset.viewerState = state;
    console.info('varedida-viewer state ' + state);
  }
  setState('loading');

  function showMessage(title, text, isError) {
    message.replaceChildren(element('h1', {textContent: title}));
    if (text)
      message.append(element('p', {textContent: text}));
    message.classList.toggle('error', !!isError);
    message.setAttribute('role', isError ? 'alert' : 'status');
    message.hidden = false;
  }

  function hideMessage() {
    message.hidden = true;
    message.replaceChildren();
  }

  // Opening the document failed: say what and why; nothing of it is shown.
  function fail(title, why) {
    content.replaceChildren();
    bar.hidden = true;
    showMessage(title, why, true);
    setState('failed');
  }

  // All the document's text is in the page; a document of pictures alone has none.
  function textComplete() {
    const none = !edgeText(false);
    root.dataset.viewerText = none ? 'none' : 'complete';
    console.info('varedida-viewer text ' + (none ? 'none' : 'complete'));
  }

  // The document's bytes (or a file of the viewers' as text), from the pane's scheme.
  function readFile(url, asText) {
    return new Promise((resolve, reject) => {
      const request = new XMLHttpRequest();
      request.open('GET', url || fileUrl);
      request.responseType = asText ? 'text' : 'arraybuffer';
      request.onload = () => {
        if (request.response && (request.status === 200 || request.status === 0))
          resolve(request.response);
        else
          reject(new Error('The file could not be read (it may have been moved, deleted or locked).'));
      };
      request.onerror = () => reject(new Error('The file could not be read.'));
      request.send();
    });
  }

  // The document's bytes (from `reading`, a readFile() begun earlier, if given); when they
  // cannot be read the viewer says so, under `title`, and gets null.
  async function readDocument(title, reading) {
    try {
      return await (reading || readFile());
    } catch (e) {
      fail(title, describe(e));
      return null;
    }
  }

  // Asks for a document's password in the page; resolves with it, or with null when the user
  // gives up.
  function askPassword(wasWrong) {
    setState('password');
    return new Promise(resolve => {
      showMessage('This document is protected by a password',
                  'Enter the password to open ' + fileName + '.', false);
      const input = element('input', {type: 'password', autocomplete: 'off'});
      input.setAttribute('aria-label', 'Password');
      const open = element('button', {type: 'submit', textContent: 'Open'});
      const cancel = element('button', {type: 'button', textContent: 'Cancel'});
      const form = element('form', {}, [input, open, cancel]);
      if (wasWrong) {
        const wrong = element('p', {className: 'wrong', textContent: 'The password is wrong. Try again.'});
        wrong.setAttribute('role', 'alert');
        form.prepend(wrong);
      }
      form.addEventListener('submit', event => {
        event.preventDefault();
        hideMessage();
        setState('loading');
        resolve(input.value);
      });
      cancel.addEventListener('click', () => resolve(null));
      message.append(form);
      input.focus();
    });
  }

  // The bar's controls: buttons with a label for screen readers, and a text of where the
  // reader is.
  function addButton(text, label, action) {
    const b = element('button', {type: 'button', textContent: text, title: label});
    b.setAttribute('aria-label', label);
    b.addEventListener('click', action);
    bar.append(b);
    bar.hidden = false;
    return b;
  }

  const where = element('span', {className: 'viewer-where'});
  where.setAttribute('aria-live', 'off');
  function setWhere(text) {
    if (!where.isConnected)
      bar.append(where);
    where.textContent = text;
  }

  // Converted HTML (from a Word, EPUB or RTF document) without anything that could run, submit
  // or fetch: scripts, handlers, forms, frames, objects, remote sources. Pictures stay when they
  // are inside the document (data: and blob: addresses).
  function cleanHtml(html) {
    return DOMPurify.sanitize(html, {
      RETURN_DOM_FRAGMENT: true,
      FORBID_TAGS: ['form', 'input', 'button', 'textarea', 'select', 'iframe', 'frame', 'object',
                    'embed', 'link', 'meta', 'base', 'audio', 'video', 'source', 'track'],
      ALLOWED_URI_REGEXP: /^(?:(?:https?|mailto|data|blob):|#|[^a-z]|[a-z+.-]+(?:[^a-z+.\-:]|$))/i,
    });
  }

  // A first part of a long document's text is in the page, while the rest is still being made:
  // a read of the whole document can start with it. `earlyText()` makes that part, as the whole
  // text will most likely start; it is handed over when asked (see pane/early-text.js).
  let early = null;
  function textEarly(earlyText) {
    if (early)
      return;
    early = earlyText;
    document.addEventListener('varedida-early-text', event => {
      event.clipboardData.setData('text/plain', early() || '');
      event.preventDefault();
    });
    console.info('varedida-viewer text early');
  }

  // Errors of the libraries have a name and a message; a user needs a sentence.
  function describe(error) {
    return (error && error.message) ? error.message : String(error);
  }

  return {base, fileName, content, bar, setState, textComplete, textEarly, showMessage,
          hideMessage, fail, readFile, readDocument, askPassword, addButton, setWhere, cleanHtml,
          describe, element, selectsWhole};
})();
