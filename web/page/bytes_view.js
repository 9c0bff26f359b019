// The Bytes pane: offset (decimal, or hex), 16 bytes in hex, the same
// bytes as the characters the module reads a text's bytes as (the file's
// Mac Roman turned into the host's text; the worker has them from the
// module's explain), and the field's meaning on its first line. Every
// text is set as text, never as HTML.
import { VirtualList } from './virtual_list.js';

export const BYTES_PER_LINE = 16;
export const formatOffset = (offset, hex) => (hex ? offset.toString(16).toUpperCase().padStart(8, '0') : String(offset).padStart(8));

const span = (className, text) => {
  const element = document.createElement('span');
  element.className = className;
  element.textContent = text;
  return element;
};

// view: {hexOffsets, selectedRow, range (the chosen node's bytes),
// damageOffset, cursor, anchor (the other end of the bytes chosen, or -1)}
export function makeBytesPane(scroller, request, view) {
  const make = (line) => {
    const element = document.createElement('div');
    element.className = 'row';
    element.setAttribute('role', 'option');
    element.dataset.line = line.index;
    element.setAttribute('aria-setsize', String(list.count));
    element.setAttribute('aria-posinset', String(line.index + 1));
    if (line.damage !== undefined) {
      element.classList.add('damage');
      element.textContent = line.damage;
      return element;
    }
    const { bytes, offset } = line;
    element.dataset.offset = offset;
    const range = view.range;
    const low = view.anchor >= 0 ? Math.min(view.anchor, view.cursor) : -1;
    const high = view.anchor >= 0 ? Math.max(view.anchor, view.cursor) : -1;
    element.append(span('offset', formatOffset(offset, view.hexOffsets)), '  ');
    const hex = span('hex', '');
    for (let i = 0; i < BYTES_PER_LINE; ++i) {
      if (i < bytes.length) {
        const b = span('b', bytes[i].toString(16).padStart(2, '0').toUpperCase());
        const at = offset + i;
        b.dataset.i = i;
        if (at === view.damageOffset) b.classList.add('damaged-byte');
        if (at === view.cursor) b.classList.add('cursor');
        if (at >= low && at <= high) b.classList.add('chosen');
        if (range && at >= range.start && at < range.end) b.classList.add('in-node');
        hex.append(b);
      } else {
        hex.append('  ');
      }
      if (i < BYTES_PER_LINE - 1) hex.append(' ');
    }
    element.append(hex, '  ', span('text', line.text.padEnd(BYTES_PER_LINE)), '  ');
    // The meaning whole (the row scrolls sideways), and in its tooltip.
    if (line.meaning) {
      element.append(span('meaning', `${'  '.repeat(Math.max(0, line.depth - 1))}${line.meaning.length > 300 ? `${line.meaning.slice(0, 300)}…` : line.meaning}`));
      element.title = line.meaning.length > 2000 ? `${line.meaning.slice(0, 2000)}…` : line.meaning;
    }
    const selected = line.row === view.selectedRow;
    if (selected) element.classList.add('selected');
    element.setAttribute('aria-selected', String(selected));
    if (range && offset < range.end && offset + Math.max(1, bytes.length) > range.start) element.classList.add('highlight');
    if (view.damageOffset >= offset && view.damageOffset < offset + Math.max(1, bytes.length)) element.classList.add('damaged');
    return element;
  };
  const fetch = async (first, count) => {
    const { lines } = await request('bytes', { first, count });
    return lines.map((line) => ({ ...line, index: line.line }));
  };
  const list = new VirtualList(scroller, fetch, make);
  return list;
}
