// The page: a file's value as a tree beside its bytes. The module and the
// file live in a worker (worker_client.js); the page asks it for the rows
// in view and sends it the edits, which it checks with the module before
// the tree changes.
import { takeWorker, prepareSpare, spareReady } from './worker_client.js';
import { makeTreePane } from './tree_view.js';
import { makeBytesPane, formatOffset } from './bytes_view.js';
import { wireKeys } from './keys.js';
import { wireTools, showDecoded } from './tools.js';
import { makeDiffPane } from './diff_view.js';
import { showFacts } from './file_panel.js';
import { makeSources } from './sources.js';

const $ = (id) => document.getElementById(id);
const ui = {
  status: $('status'), tree: $('tree'), bytes: $('bytes'), openFile: $('open-file'), importJson: $('import-json'),
  download: $('download'), exportJson: $('export-json'), property: $('edit-property'), value: $('edit-value'),
  editor: $('editor'), apply: $('apply'), add: $('add'), remove: $('remove'), problem: $('edit-problem'),
  undo: $('undo'), redo: $('redo'), unsaved: $('unsaved'), progress: $('progress'), progressText: $('progress-text'),
  cancel: $('cancel'), path: $('node-path'), compareFile: $('compare-file'), diffPane: $('diff-pane'),
  diff: $('diff'), diffTitle: $('diff-title'), closeDiff: $('close-diff'), copyPath: $('copy-path'),
  copyValue: $('copy-value'), exportNode: $('export-node'), copyHex: $('copy-hex'), unsavedDialog: $('unsaved-dialog'),
  unsavedQuestion: $('unsaved-question'), openUrl: $('open-url'), urlForm: $('url-form'), urlText: $('url-text'),
  lineMeaning: $('line-meaning'), columns: $('bytes-columns'),
};

// What the page shows: all of it belongs to the file open, and opening
// another replaces every part.
const page = {
  worker: null, info: null, selection: null,
  view: { selectedId: 0, selectedRow: -1, range: null, damageOffset: -1, hexOffsets: false, cursor: -1, anchor: -1 },
  busy: null,
  // The latest choice of a node sent to the worker: a key pressed before
  // its answer waits for it, and then acts on the node chosen.
  selecting: Promise.resolve(),
};

const request = (op, args, transfer) => (page.worker ? page.worker.request(op, args, transfer) : Promise.reject(new Error('no file')));
const treePane = makeTreePane(ui.tree, request, page.view);
const bytesPane = makeBytesPane(ui.bytes, request, page.view);

function setStatus(text, kind) {
  ui.status.textContent = text;
  ui.status.className = kind || '';
}

function errorText(error) {
  const place = error.offset !== undefined && typeof error.code === 'number'
    ? ` (at byte ${error.offset}${error.what !== undefined ? `: ${error.what}` : ''})` : '';
  const where = error.line !== undefined ? ` (line ${error.line}, column ${error.column})` : '';
  return `${typeof error.code === 'number' ? `error ${error.code}: ` : ''}${error.message}${place}${where}${error.limit ? ` (${error.limit})` : ''}`;
}

function fileStatus(info) {
  if (info.failure) setStatus(errorText(info.failure), 'error');
  else setStatus(`ok: ${info.summary}`, 'ok');
}

// Work in the worker that can take long: its progress, and a Cancel.
function beginBusy(what, cancel) {
  const started = performance.now();
  page.busy = { cancel };
  document.body.dataset.busy = 'true';
  ui.progress.hidden = false;
  ui.progressText.textContent = `${what}…`;
  ui.cancel.hidden = !cancel;
  return (step) => {
    ui.progressText.textContent = `${what}: ${step} (${((performance.now() - started) / 1000).toFixed(1)} s)`;
  };
}

function endBusy() {
  page.busy = null;
  document.body.dataset.busy = 'false';
  ui.progress.hidden = true;
}

function updateHistory(info) {
  ui.undo.disabled = !info || !info.canUndo;
  ui.redo.disabled = !info || !info.canRedo;
  const dirty = Boolean(info && info.dirty);
  ui.unsaved.hidden = !dirty;
  document.body.dataset.dirty = String(dirty);
  document.title = `${dirty ? '• ' : ''}stashBox: ${info && info.name ? info.name : 'saved Lingo values'}`;
}

function clearEditor() {
  ui.property.value = '';
  ui.value.value = '';
  ui.value.placeholder = '';
  ui.property.disabled = true;
  ui.value.disabled = true;
  ui.apply.disabled = true;
  ui.add.disabled = true;
  ui.remove.disabled = true;
  ui.problem.textContent = '';
  ui.path.textContent = '';
  ui.copyPath.disabled = true;
  ui.copyValue.disabled = true;
  ui.exportNode.disabled = true;
}

// The file as the worker has it now, all of it anew.
function showFile(info) {
  page.info = info;
  Object.assign(page.view, { selectedId: 0, selectedRow: -1, range: null, cursor: -1, anchor: -1,
    damageOffset: info.damage ? info.damage.offset : (info.failure && info.failure.offset !== undefined && info.size === 0 ? 0 : -1) });
  page.selection = null;
  ui.tree.removeAttribute('aria-activedescendant');
  clearEditor();
  fileStatus(info);
  ui.tree.dataset.empty = info.hasValue ? '' : (info.failure && typeof info.failure.code !== 'number'
    ? 'The file is no value.' : 'The file holds no value that loads.');
  treePane.top = 0;
  bytesPane.top = 0;
  treePane.setCount(info.visibleCount);
  bytesPane.setCount(info.lineCount);
  ui.download.disabled = !info.editable;
  ui.exportJson.disabled = !info.editable;
  ui.compareFile.disabled = !info.editable;
  diffPane.close();
  document.getElementById('tools').toggleAttribute('data-open', info.lineCount > 0);
  ui.copyHex.disabled = info.size === 0;
  ui.lineMeaning.textContent = '';
  page.selectedLine = undefined;
  updateHistory(info);
  showDecoded(null);
  showFacts(null);
}

// Every opening ends here, whatever happened, with the status line saying
// how; the file before stays open unless the new one opened.
function openingEnded(busy) {
  if (page.busy === busy) endBusy();  // not another opening's, begun meanwhile
  document.body.dataset.opened = String(Number(document.body.dataset.opened || 0) + 1);
  prepareSpare();
}

async function openBytes(bytes, name) {
  if (page.busy) page.busy.cancel?.();
  const worker = takeWorker();
  let cancelled = false;
  const progress = beginBusy(`Opening ${name}`, () => { cancelled = true; worker.close(); });
  const busy = page.busy;
  worker.onProgress = progress;
  let info;
  try {
    await worker.started;
    info = await worker.request('open', { bytes, name }, [bytes.buffer]);
  } catch (error) {
    worker.close();
    const before = page.info ? ' The file before stays open.' : '';
    if (cancelled) setStatus(`Opening ${name} was cancelled.${before}`, '');
    else setStatus(`cannot open ${name}: ${error.message}.${before}`, 'error');
    openingEnded(busy);
    return;
  }
  if (page.worker) page.worker.close();
  page.worker = worker;
  worker.onProgress = () => {};
  // Open now: a Cancel from here on would end the worker of the file the
  // page shows.
  busy.cancel = null;
  if (page.busy === busy) ui.cancel.hidden = true;
  showFile(info);
  try {
    if (info.hasValue && info.editable) await select(info.rootId);
    else if (info.damage) await selectLine((await request('offsetLine', { offset: info.damage.offset })).line, false);
    showFacts(await request('facts'));
  } catch (error) {
    // The file is open; what failed is showing its first node.
    if (!error.cancelled) setStatus(`cannot show ${name}: ${error.message}`, 'error');
  }
  fileStatus(info);
  if (info.json && info.failure) setStatus(`cannot import ${name}: ${errorText(info.failure)}`, 'error');
  openingEnded(busy);
}

function select(id, fromBytes = false) {
  const chosen = choose(id, fromBytes);
  page.selecting = chosen.catch(() => {});
  return chosen;
}

async function choose(id, fromBytes) {
  const { selection, visibleCount } = await request('select', { id });
  if (!selection) return;
  page.selection = selection;
  page.view.selectedId = selection.id;
  page.view.range = selection.range || null;
  if (!fromBytes) page.view.selectedRow = selection.row;
  treePane.setCount(visibleCount);
  treePane.show(selection.index);
  if (!fromBytes && selection.line !== undefined) bytesPane.show(selection.line);
  treePane.schedule();
  bytesPane.schedule();
  fillEditor(selection);
  if (selection.offset !== undefined && !fromBytes) {
    ui.lineMeaning.textContent = selection.meaning || '';
    page.view.cursor = selection.offset;
    page.view.anchor = -1;
    await showCursor();
  }
}

// The bytes at the cursor, read in the byte order chosen.
async function showCursor() {
  if (page.view.cursor < 0) { showDecoded(null); return; }
  const littleEndian = document.getElementById('byte-order').value === 'little';
  showDecoded(await request('decode', { offset: page.view.cursor, littleEndian }), page.view);
}

// A line of the Bytes pane chosen: its field, and the node of its record.
// The cursor (where a search goes on from, and the bytes decoded) is at
// `at` (a byte clicked, gone to or found), or else where the line begins.
// `extend` keeps the other end of a range of bytes where it was.
async function selectLine(line, follow = true, at = undefined, extend = false) {
  if (line < 0) return;
  const { id, row, offset, meaning } = await request('lineNode', { line });
  page.view.selectedRow = row;
  const cursor = at !== undefined ? at : (offset !== undefined ? offset : -1);
  if (extend && page.view.anchor < 0) page.view.anchor = page.view.cursor;
  if (!extend) page.view.anchor = -1;
  page.view.cursor = cursor;
  bytesPane.show(line);
  bytesPane.schedule();
  page.selectedLine = line;
  ui.lineMeaning.textContent = meaning || '';
  await showCursor();
  if (follow && id) await select(id, true);
}

function fillEditor(selection) {
  ui.problem.textContent = '';
  const editable = selection.editable;
  ui.property.disabled = !editable || selection.property === null;
  ui.property.value = editable && selection.property !== null ? selection.property : '';
  ui.value.disabled = !editable || selection.value === null;
  ui.value.value = editable && selection.value !== null ? selection.value : '';
  ui.value.placeholder = editable && selection.value === null
    ? `too long to edit here (${selection.size} characters of JSON): edit its entries, or export JSON` : '';
  ui.apply.disabled = ui.value.disabled;
  ui.add.disabled = !selection.canAdd;
  ui.remove.disabled = !selection.canRemove;
  ui.path.textContent = selection.path === '' ? '(the value)' : selection.path;
  // A damaged file's records have no path the command takes, and no value.
  ui.copyPath.disabled = !editable;
  ui.copyValue.disabled = !editable;
  ui.exportNode.disabled = !editable;
}

// An edit sent to the worker: a refusal stays in the editor, with the
// module's message, and nothing changes.
async function edit(op, args) {
  if (!page.worker || page.busy) return;
  const what = { apply: 'Checking the edit', add: 'Adding', remove: 'Removing', undo: 'Undoing', redo: 'Redoing' }[op];
  let cancelled = false;
  const worker = page.worker;
  const progress = beginBusy(what, () => { cancelled = true; });
  worker.onProgress = progress;
  let answer;
  try {
    answer = await request(op, args);
  } catch (error) {
    answer = { error: { code: 'edit', message: error.message } };
  }
  // A cancelled edit is turned back once the module has answered.
  if (cancelled && !answer.error && op !== 'undo') {
    answer = await request('undo');
    setStatus('The edit was cancelled.', '');
  }
  endBusy();
  if (answer.error) {
    if (op === 'undo' || op === 'redo') setStatus(errorText(answer.error), 'error');
    else ui.problem.textContent = errorText(answer.error);
    document.body.dataset.edits = String(Number(document.body.dataset.edits || 0) + 1);
    return;
  }
  page.info = { ...page.info, ...answer };
  if (!cancelled) fileStatus(answer);
  updateHistory(answer);
  bytesPane.setCount(answer.lineCount);
  treePane.setCount(answer.visibleCount);
  if (answer.id) await select(answer.id);
  if (op === 'add' && !ui.value.disabled) { ui.value.focus(); ui.value.select(); }
  await diffPane.refresh();
  document.body.dataset.edits = String(Number(document.body.dataset.edits || 0) + 1);
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

async function downloadFile() {
  const answer = await request('download');
  download(new Blob([answer.bytes], { type: 'application/octet-stream' }), page.info.name || 'value.sbx');
  updateHistory({ ...page.info, ...answer });
  page.info = { ...page.info, ...answer };
}

const actions = {
  request, select, selectLine, edit, treePane, bytesPane, page, ui, beginBusy, endBusy, errorText, setStatus,
  showCursor, download,
  toggle: async (id, expanded) => {
    const { visibleCount } = await request('toggle', { id, expanded });
    treePane.setCount(visibleCount);
    await select(id);
  },
  editing: () => ({ id: page.view.selectedId, property: ui.property.disabled ? null : ui.property.value, value: ui.value.value }),
};

const diffPane = makeDiffPane(ui, actions);
const { readFile, openUrl, openPasted } = makeSources({ page, ui, openBytes, setStatus, beginBusy, endBusy, downloadFile });

function wire() {
  ui.openFile.addEventListener('change', () => { if (ui.openFile.files[0]) readFile(ui.openFile.files[0]); ui.openFile.value = ''; });
  ui.importJson.addEventListener('change', () => { if (ui.importJson.files[0]) readFile(ui.importJson.files[0]); ui.importJson.value = ''; });
  ui.cancel.addEventListener('click', () => { if (page.busy && page.busy.cancel) page.busy.cancel(); });
  ui.download.addEventListener('click', downloadFile);
  ui.exportJson.addEventListener('click', async () => {
    const { blob } = await request('exportJson');
    download(blob, (page.info.name || 'value').replace(/\.[^.]*$/, '') + '.json');
  });
  ui.openUrl.addEventListener('click', () => {
    ui.urlForm.hidden = !ui.urlForm.hidden;
    ui.openUrl.setAttribute('aria-expanded', String(!ui.urlForm.hidden));
    if (!ui.urlForm.hidden) ui.urlText.focus();
  });
  ui.urlForm.addEventListener('submit', (event) => {
    event.preventDefault();
    ui.urlForm.hidden = true;
    ui.openUrl.setAttribute('aria-expanded', 'false');
    openUrl(ui.urlText.value.trim());
  });
  $('url-cancel').addEventListener('click', () => { ui.urlForm.hidden = true; ui.openUrl.setAttribute('aria-expanded', 'false'); });
  document.addEventListener('paste', (event) => {
    const target = event.target;
    if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) return;
    const data = event.clipboardData;
    if (!data) return;
    event.preventDefault();
    if (data.files && data.files[0]) readFile(data.files[0]);
    else if (data.getData('text/plain')) openPasted(data.getData('text/plain'));
  });
  ui.editor.addEventListener('submit', (event) => {
    event.preventDefault();
    const { id, property, value } = actions.editing();
    if (id && !ui.apply.disabled) edit('apply', { id, property, value });
  });
  ui.add.addEventListener('click', () => edit('add', { id: page.view.selectedId }));
  ui.remove.addEventListener('click', () => edit('remove', { id: page.view.selectedId }));
  ui.undo.addEventListener('click', () => edit('undo', {}));
  ui.redo.addEventListener('click', () => edit('redo', {}));
  ui.tree.addEventListener('click', async (event) => {
    const row = event.target.closest('.row');
    if (!row) return;
    const id = Number(row.dataset.id);
    if (event.target.classList.contains('twisty') && row.hasAttribute('aria-expanded')) {
      await actions.toggle(id, row.getAttribute('aria-expanded') !== 'true');
    } else {
      await select(id);
    }
    ui.tree.focus();
  });
  // The cursor goes on the byte clicked (with Shift, the bytes from the
  // cursor to it are chosen), or where the line begins.
  ui.bytes.addEventListener('click', (event) => {
    const row = event.target.closest('.row');
    if (!row || row.classList.contains('damage')) return;
    const byte = event.target.closest('.b');
    const at = byte ? Number(row.dataset.offset) + Number(byte.dataset.i) : Number(row.dataset.offset);
    selectLine(Number(row.dataset.line), true, at, event.shiftKey);
    ui.bytes.focus();
  });
  ui.bytes.addEventListener('scroll', () => { ui.columns.scrollLeft = ui.bytes.scrollLeft; });
  document.addEventListener('dragover', (event) => { event.preventDefault(); document.body.classList.add('dropping'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    if (event.dataTransfer.files[0]) readFile(event.dataTransfer.files[0]);
  });
  // A key other than the dialog's own answers: Escape keeps the edits.
  ui.unsavedDialog.addEventListener('cancel', () => { ui.unsavedDialog.returnValue = 'keep'; });
  // Leaving with changes not downloaded asks first.
  window.addEventListener('beforeunload', (event) => {
    if (document.body.dataset.dirty === 'true') { event.preventDefault(); event.returnValue = ''; }
  });
  // A closed file's worker rejects what was still asked of it (rows being
  // fetched as the next file opens): those answers belong to no file now.
  window.addEventListener('unhandledrejection', (event) => {
    if (event.reason && event.reason.cancelled) event.preventDefault();
  });
  window.addEventListener('resize', () => { treePane.setCount(treePane.count); bytesPane.setCount(bytesPane.count); });
  wireKeys(actions);
  wireTools(actions);
}

// For the browser test and for scripts: open bytes as if from a file.
window.stashboxPage = { openBytes: (bytes, name) => openBytes(bytes, name), openPasted, openUrl, ready: null };
clearEditor();
updateHistory(null);
wire();
prepareSpare();
window.stashboxPage.ready = spareReady().then(() => { document.body.dataset.ready = 'true'; },
  (error) => setStatus(`stashBox cannot start: ${error.message}`, 'error'));
