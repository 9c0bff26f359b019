// The inspector's tools: go to an offset, offsets in hex, search by key,
// text or bytes, the bytes at the cursor read as numbers of every width in
// either byte order, the node's path, copying (a path, a value, bytes as
// hex), a node's JSON, expanding and collapsing all.
const $ = (id) => document.getElementById(id);

// The inspector's table: a column per width, a row per reading.
const WIDTHS = [['8-bit', 'int8', 'uint8', null], ['16-bit', 'int16', 'uint16', null],
  ['32-bit', 'int32', 'uint32', 'float32'], ['64-bit', 'int64', 'uint64', 'float']];
const READINGS = [['signed', 1], ['unsigned', 2], ['float', 3]];

// The cursor's bytes as numbers; view gives the bytes chosen, if any.
export function showDecoded(decoded, view = null) {
  const out = $('decoded');
  const table = $('inspector');
  table.replaceChildren();
  if (!decoded) { out.textContent = ''; return; }
  const chosen = view && view.anchor >= 0 ? Math.abs(view.anchor - view.cursor) + 1 : 0;
  out.textContent = `at ${decoded.offset} (0x${decoded.offset.toString(16).toUpperCase()})`
    + `${decoded.symbol !== undefined ? ` · symbol ${decoded.symbol}` : ''}${chosen > 1 ? ` · ${chosen} bytes chosen` : ''}`;
  const head = table.createTHead().insertRow();
  head.append(document.createElement('td'));
  for (const [label] of WIDTHS) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = label;
    head.append(th);
  }
  const body = table.createTBody();
  for (const [reading, column] of READINGS) {
    const row = body.insertRow();
    row.dataset.reading = reading;
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = reading;
    row.append(th);
    for (const width of WIDTHS) {
      const value = width[column] ? decoded[width[column]] : undefined;
      const cell = row.insertCell();
      cell.textContent = value === undefined ? '' : String(value);
      if (width[column]) cell.dataset.width = width[column];
    }
  }
}

// Onto the clipboard; a long text comes from the worker as a Blob and
// goes on as one, so that no part of it passes through this thread.
async function copyBlob(blob) {
  const clipboard = navigator.clipboard;
  if (clipboard && clipboard.write && typeof ClipboardItem !== 'undefined') {
    try {
      await clipboard.write([new ClipboardItem({ 'text/plain': blob })]);
      document.body.dataset.copied = `${blob.size} bytes`;
      return;
    } catch {
      // Refused (a page from file:// may not reach the clipboard): as text.
    }
  }
  await copyText(await blob.text());
}

async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const area = document.createElement('textarea');
    area.value = text;
    document.body.appendChild(area);
    area.select();
    document.execCommand('copy');
    area.remove();
  }
  document.body.dataset.copied = text.length > 200 ? `${text.slice(0, 200)}…` : text;
}

// An offset as the offsets are shown: hex digits (0x before them or not)
// when they are in hex, else decimal digits; 0x… is hex either way. Null
// for anything else (1e2, -1, 12.0).
export function parseOffset(text, hex) {
  const t = text.trim();
  if (/^0x[0-9a-f]+$/i.test(t)) return parseInt(t.slice(2), 16);
  if (hex) return /^[0-9a-f]+$/i.test(t) ? parseInt(t, 16) : null;
  return /^[0-9]+$/.test(t) ? Number(t) : null;
}

export function wireTools(actions) {
  const { request, select, selectLine, page, bytesPane, treePane, ui } = actions;
  const note = $('tool-note');

  $('hex-offsets').addEventListener('change', (event) => {
    page.view.hexOffsets = event.target.checked;
    $('goto-offset').placeholder = event.target.checked ? 'hex offset' : 'offset';
    bytesPane.schedule();
  });
  $('byte-order').addEventListener('change', () => { if (page.worker) actions.showCursor(); });

  async function goTo(text) {
    const offset = parseOffset(text, page.view.hexOffsets);
    if (offset === null || !page.info || offset >= Math.max(1, page.info.size)) {
      note.textContent = page.info ? `no byte ${text} in this file of ${page.info.size} bytes` : 'no file open';
      return;
    }
    note.textContent = '';
    const { line } = await request('offsetLine', { offset });
    await selectLine(line, true, offset);
    ui.bytes.focus();
  }
  $('goto').addEventListener('submit', (event) => { event.preventDefault(); goTo($('goto-offset').value); });

  // One request per search; a search sent while another runs stops it,
  // and only the latest one's answer is shown. One that takes longer than
  // 200 ms shows its progress and a Stop.
  let latest = 0;
  async function find(back) {
    if (!page.worker || !page.info) return;
    const serial = ++latest;
    if (page.search) page.search.stop();
    const query = $('search-text').value;
    const by = $('search-by').value;
    note.textContent = '';
    const worker = page.worker;
    const asked = by === 'bytes' ? worker.request('findBytes', { query, from: page.view.cursor, back })
      : worker.request('find', { query, by, fromId: page.view.selectedId, back });
    let stopped = false;
    const search = { stop: () => { stopped = true; worker.stop(asked.seq); } };
    page.search = search;
    const slow = setTimeout(() => {
      if (page.search !== search || page.busy) return;
      worker.onProgress = actions.beginBusy(`Finding ${by} “${query}”`, () => search.stop());
      search.busy = page.busy;
    }, 200);
    let hit;
    try {
      hit = await asked;
    } catch (error) {
      if (!error.cancelled && serial === latest) note.textContent = `cannot search: ${error.message}`;
      return;
    } finally {
      clearTimeout(slow);
      if (page.search === search) page.search = null;
      // Its progress ends, unless an opening begun meanwhile shows its own.
      if (search.busy && page.busy === search.busy) { actions.endBusy(); worker.onProgress = () => {}; }
      document.body.dataset.searches = String(Number(document.body.dataset.searches || 0) + 1);
    }
    if (serial !== latest || worker !== page.worker) return;  // a later search, or another file
    if (hit.stopped || stopped) { note.textContent = `the search for “${query}” was stopped`; return; }
    if (by === 'bytes') {
      if (hit.error) { note.textContent = hit.error; return; }
      if (hit.offset < 0) { note.textContent = `no bytes ${query}`; return; }
      await selectLine(hit.line, true, hit.offset);
      note.textContent = `found at byte ${hit.offset}`;
      return;
    }
    if (!hit.id) { note.textContent = `no ${by === 'key' ? 'property' : 'value'} holds “${query}”`; return; }
    await select(hit.id);
  }
  // The Next button submits the form: Enter and a click both come here.
  $('search').addEventListener('submit', (event) => { event.preventDefault(); find(false); });
  $('find-previous').addEventListener('click', () => find(true));

  $('copy-path').addEventListener('click', () => {
    if (page.selection && page.info && page.info.editable) copyText(page.selection.path);
  });
  $('copy-value').addEventListener('click', async () => {
    if (!page.selection || !page.info || !page.info.editable) return;
    const { blob } = await request('valueText', { id: page.selection.id });
    await copyBlob(blob);
  });
  $('export-node').addEventListener('click', async () => {
    if (!page.selection || !page.info || !page.info.editable) return;
    const { blob } = await request('nodeJson', { id: page.selection.id });
    const last = page.selection.path.split('.').pop().replace(/[^\w-]+/g, '_');
    actions.download(blob, `${(page.info.name || 'value').replace(/\.[^.]*$/, '')}${last ? `-${last}` : ''}.json`);
  });
  // The bytes chosen, else the chosen node's, else the byte at the cursor.
  $('copy-hex').addEventListener('click', async () => {
    if (!page.worker || !page.info || !page.info.size) return;
    const { cursor, anchor, range } = page.view;
    let start;
    let end;
    if (anchor >= 0) { start = Math.min(anchor, cursor); end = Math.max(anchor, cursor) + 1; }
    else if (range) ({ start, end } = range);
    else if (cursor >= 0) { start = cursor; end = cursor + 1; }
    else return;
    const { text } = await request('hex', { start, end });
    await copyText(text);
  });
  const all = async (expanded) => {
    if (!page.worker) return;
    // Collapsing hides the chosen node: its nearest row left is chosen,
    // rather than its containers opened again.
    const { visibleCount, id } = await request('expandAll', { expanded, id: page.view.selectedId });
    treePane.setCount(visibleCount);
    if (id) await select(id);
    else treePane.schedule();
  };
  $('expand-all').addEventListener('click', () => all(true));
  $('collapse-all').addEventListener('click', () => all(false));
}
