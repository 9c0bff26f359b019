// The inspector's tools: go to an offset, offsets in hex, search by key,
// text or bytes, the bytes at the cursor read as numbers, the node's path,
// copying, expanding and collapsing all.
const $ = (id) => document.getElementById(id);

export function showDecoded(decoded) {
  const out = $('decoded');
  if (!decoded) { out.textContent = ''; return; }
  const parts = [`at ${decoded.offset} (0x${decoded.offset.toString(16).toUpperCase()})`];
  if (decoded.int16 !== undefined) parts.push(`int16 ${decoded.int16}`, `uint16 ${decoded.uint16}`);
  if (decoded.int32 !== undefined) parts.push(`int32 ${decoded.int32}`, `uint32 ${decoded.uint32}`);
  if (decoded.float !== undefined) parts.push(`float ${decoded.float}`);
  if (decoded.symbol !== undefined) parts.push(`symbol ${decoded.symbol}`);
  out.textContent = parts.join(' · ');
}

async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Pages from file:// may not reach the clipboard's API.
    const area = document.createElement('textarea');
    area.value = text;
    document.body.appendChild(area);
    area.select();
    document.execCommand('copy');
    area.remove();
  }
  document.body.dataset.copied = text.length > 200 ? `${text.slice(0, 200)}…` : text;
}

export function wireTools(actions) {
  const { request, select, selectLine, page, bytesPane, treePane, ui } = actions;
  const note = $('tool-note');

  $('hex-offsets').addEventListener('change', (event) => {
    page.view.hexOffsets = event.target.checked;
    bytesPane.schedule();
  });

  async function goTo(text) {
    const offset = /^0x/i.test(text.trim()) ? parseInt(text.trim().slice(2), 16) : Number(text.trim());
    if (!Number.isInteger(offset) || offset < 0 || !page.info || offset >= Math.max(1, page.info.size)) {
      note.textContent = page.info ? `no byte ${text} in this file of ${page.info.size} bytes` : 'no file open';
      return;
    }
    note.textContent = '';
    const { line } = await request('offsetLine', { offset });
    await selectLine(line, true, offset);
    actions.ui.bytes.focus();
  }
  $('goto').addEventListener('submit', (event) => { event.preventDefault(); goTo($('goto-offset').value); });

  async function find(back) {
    if (!page.worker || !page.info) return;
    const query = $('search-text').value;
    const by = $('search-by').value;
    note.textContent = '';
    if (by === 'bytes') {
      const hit = await request('findBytes', { query, from: page.view.cursor, back });
      if (hit.error) { note.textContent = hit.error; return; }
      if (hit.offset < 0) { note.textContent = `no bytes ${query}`; return; }
      await selectLine(hit.line, true, hit.offset);
      note.textContent = `found at byte ${hit.offset}`;
      return;
    }
    const { id } = await request('find', { query, by, fromId: page.view.selectedId, back });
    if (!id) { note.textContent = `no ${by === 'key' ? 'property' : 'value'} holds “${query}”`; return; }
    await select(id);
  }
  $('search').addEventListener('submit', (event) => { event.preventDefault(); find(false); });
  $('find-next').addEventListener('click', () => find(false));
  $('find-previous').addEventListener('click', () => find(true));

  $('copy-path').addEventListener('click', () => { if (page.selection) copyText(page.selection.path); });
  $('copy-value').addEventListener('click', async () => {
    if (!page.selection || !page.info || !page.info.editable) return;
    const { text } = await request('valueText', { id: page.selection.id });
    copyText(text);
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
  void ui;
}
