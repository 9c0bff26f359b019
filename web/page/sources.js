// Where a file comes from besides the file input: a drop, a URL (for a
// page served over HTTP: a page from file:// may fetch nothing), a paste;
// and the question asked before any of them replaces edits not downloaded.
// `page` gives what the page shows, `openBytes` opens the bytes read.
export function makeSources({ page, ui, openBytes, setStatus, beginBusy, endBusy, downloadFile }) {
  // An opening that ends before the bytes reach the worker counts as ended.
  const ended = () => { document.body.dataset.opened = String(Number(document.body.dataset.opened || 0) + 1); };

  // Unsaved edits are let go only when the user says so: opening another
  // file over them asks first, as leaving the page does. Answers whether to
  // go on.
  async function mayReplace(name) {
    if (!page.info || !page.info.dirty || !page.worker) return true;
    if (ui.unsavedDialog.open) return false;  // already asking about another
    ui.unsavedQuestion.textContent = `The edits to ${page.info.name || 'this file'} are not downloaded. Open ${name} instead?`;
    ui.unsavedDialog.returnValue = '';
    ui.unsavedDialog.showModal();
    document.body.dataset.asking = 'true';
    const choice = await new Promise((resolve) => {
      ui.unsavedDialog.addEventListener('close', () => resolve(ui.unsavedDialog.returnValue), { once: true });
    });
    document.body.dataset.asking = 'false';
    if (choice === 'download') { await downloadFile(); return true; }
    if (choice === 'discard') return true;
    setStatus(`${name} was not opened: the edits to ${page.info.name} are kept.`, '');
    return false;
  }

  // A file chosen or dropped. Its bytes are read only now: a file that
  // changed or went away since it was chosen cannot be read, and says so.
  async function readFile(file) {
    if (!(await mayReplace(file.name))) { ended(); return; }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      const gone = error.name === 'NotFoundError' || error.name === 'NotReadableError';
      setStatus(`cannot read ${file.name}: ${gone ? 'it changed or went away after it was chosen; choose it again'
        : error.message}.${page.info ? ' The file before stays open.' : ''}`, 'error');
      console.warn(`reading ${file.name}: ${error.name}: ${error.message}`);
      document.body.dataset.readFailures = String(Number(document.body.dataset.readFailures || 0) + 1);
      ended();
      return;
    }
    await openBytes(bytes, file.name);
  }

  // A file from a URL (for a page served over HTTP: a page from file:// may
  // fetch nothing), or bytes or JSON pasted.
  async function openUrl(url) {
    let name = 'download';
    try {
      name = decodeURIComponent(new URL(url, location.href).pathname.split('/').pop()) || 'download';
    } catch { /* the fetch below says what is wrong */ }
    if (!(await mayReplace(name))) return;
    let bytes;
    const progress = beginBusy(`Fetching ${name}`, null);
    try {
      const response = await fetch(url);
      if (!response.ok) throw new Error(`the server answered ${response.status} ${response.statusText}`.trim());
      progress('reading');
      bytes = new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      endBusy();
      setStatus(`cannot fetch ${url}: ${error.message}.${page.info ? ' The file before stays open.' : ''}`, 'error');
      ended();
      return;
    }
    endBusy();
    await openBytes(bytes, name);
  }

  // Pasted text of hex pairs is those bytes; other text, JSON.
  function pastedBytes(text) {
    const digits = text.replace(/0x/gi, '').replace(/[\s,]/g, '');
    if (digits.length >= 4 && digits.length % 2 === 0 && /^[0-9a-f]+$/i.test(digits) && !/^\s*-?\d+\s*$/.test(text)) {
      const out = new Uint8Array(digits.length / 2);
      for (let i = 0; i < out.length; ++i) out[i] = parseInt(digits.slice(2 * i, 2 * i + 2), 16);
      return { bytes: out, name: 'pasted.sbx' };
    }
    return { bytes: new TextEncoder().encode(text), name: 'pasted.json' };
  }

  async function openPasted(text) {
    const { bytes, name } = pastedBytes(text);
    if (!(await mayReplace(name))) return;
    await openBytes(bytes, name);
  }

  return { mayReplace, readFile, openUrl, openPasted };
}
