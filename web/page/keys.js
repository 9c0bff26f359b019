// The keys the page names in its footer, and the keys of undo. A key acts
// on the node chosen last, even when the worker has not yet answered that
// choice: the keys wait, in the order pressed, for the choice before them.
const TREE_KEYS = ['ArrowDown', 'ArrowUp', 'Home', 'End', 'PageDown', 'PageUp', 'ArrowRight', 'ArrowLeft', 'Enter', 'Delete'];
const BYTES_KEYS = ['ArrowDown', 'ArrowUp', 'Home', 'End', 'PageDown', 'PageUp', 'ArrowRight', 'ArrowLeft'];

export function wireKeys(actions) {
  const { ui, page, treePane, bytesPane, request, select, selectLine, edit } = actions;
  let keys = Promise.resolve();
  const queued = (names, handle) => (event) => {
    if (!names.includes(event.key) || event.ctrlKey || event.metaKey || event.altKey) return;
    event.preventDefault();
    const { key, shiftKey } = event;
    keys = keys.then(() => page.selecting).then(() => handle({ key, shiftKey, preventDefault() {} }))
      // A failed key stays an error of the page, and the keys after it go on.
      .catch((error) => { if (!error || !error.cancelled) reportError(error); });
  };

  async function onTreeKey(event) {
    // Before any row is chosen (a damaged file's records), the moves start
    // above the first row.
    const selection = page.selection;
    if (!selection && !['ArrowDown', 'ArrowUp', 'Home', 'End', 'PageDown', 'PageUp'].includes(event.key)) return;
    if (!treePane.count) return;
    const i = selection ? selection.index : -1;
    const page_ = treePane.visibleRows();
    const move = async (to) => {
      event.preventDefault();
      to = Math.max(0, Math.min(treePane.count - 1, to));
      const { id } = await request('nodeAt', { index: to });
      if (id) await select(id);
    };
    const row = selection && ui.tree.querySelector(`.row[data-id="${selection.id}"]`);
    const container = row && row.hasAttribute('aria-expanded');
    const expanded = row && row.getAttribute('aria-expanded') === 'true';
    switch (event.key) {
      case 'ArrowDown': return move(i + 1);
      case 'ArrowUp': return move(i - 1);
      case 'Home': return move(0);
      case 'End': return move(treePane.count - 1);
      case 'PageDown': return move(i + page_);
      case 'PageUp': return move(i - page_);
      case 'ArrowRight':
        event.preventDefault();
        if (container && !expanded) return actions.toggle(selection.id, true);
        if (container) return move(i + 1);
        return undefined;
      case 'ArrowLeft': {
        event.preventDefault();
        if (container && expanded) return actions.toggle(selection.id, false);
        // Up to the container: the nearest row before of a lesser depth.
        const depth = row ? Number(row.getAttribute('aria-level')) : 1;
        const { rows } = await request('tree', { first: Math.max(0, i - 2000), count: Math.min(i, 2000) });
        for (let k = rows.length - 1; k >= 0; --k) if (rows[k].depth < depth) return select(rows[k].id);
        return undefined;
      }
      case 'Enter':
        event.preventDefault();
        if (!ui.value.disabled) { ui.value.focus(); ui.value.select(); }
        return undefined;
      case 'Delete':
        event.preventDefault();
        if (!ui.remove.disabled) return edit('remove', { id: selection.id });
        return undefined;
      default:
        return undefined;
    }
  }

  async function onBytesKey(event) {
    if (!bytesPane.count) return;
    // A byte left or right, over the lines' ends; with Shift, the bytes
    // from where the cursor was are chosen.
    if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
      if (!page.info || !page.info.size) return;
      const from = page.view.cursor < 0 ? 0 : page.view.cursor;
      const at = Math.max(0, Math.min(page.info.size - 1, from + (event.key === 'ArrowRight' ? 1 : -1)));
      const { line } = await request('offsetLine', { offset: at });
      await selectLine(line, true, at, event.shiftKey);
      return;
    }
    const rowsInView = bytesPane.visibleRows();
    const steps = { ArrowDown: 1, ArrowUp: -1, PageDown: rowsInView, PageUp: -rowsInView };
    const line = page.selectedLine === undefined ? 0 : page.selectedLine;
    let to;
    if (event.key === 'Home') to = 0;
    else if (event.key === 'End') to = bytesPane.count - 1;
    else if (steps[event.key] !== undefined) to = line + steps[event.key];
    else return;
    to = Math.max(0, Math.min(bytesPane.count - 1, to));
    await selectLine(to, true, undefined, event.shiftKey);
  }

  // Escape in the editor puts back what the file holds and returns to
  // the tree.
  function onEditorKey(event) {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    if (page.selection) select(page.selection.id);
    ui.tree.focus();
  }

  ui.tree.addEventListener('keydown', queued(TREE_KEYS, onTreeKey));
  ui.bytes.addEventListener('keydown', queued(BYTES_KEYS, onBytesKey));
  ui.value.addEventListener('keydown', onEditorKey);
  ui.property.addEventListener('keydown', onEditorKey);
  // Undo and redo of edits, except where a text field undoes its typing.
  document.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
    if (event.target instanceof HTMLInputElement) return;
    const key = event.key.toLowerCase();
    if (key === 'z' && !event.shiftKey) { event.preventDefault(); if (!ui.undo.disabled) edit('undo', {}); }
    if ((key === 'z' && event.shiftKey) || key === 'y') { event.preventDefault(); if (!ui.redo.disabled) edit('redo', {}); }
  });
}
