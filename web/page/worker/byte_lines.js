// The Bytes pane's lines: each field of the explainer from a new line, 16
// bytes a line, its meaning on its first; a damaged file's last line says
// what the damage is.
import { file, BYTES_PER_LINE } from './file_state.js';

export function rowOfLine(line) {
  const starts = file.lineStarts;
  let low = 0;
  let high = file.rows.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (starts[mid] <= line) low = mid; else high = mid - 1;
  }
  return low;
}

// The row whose bytes hold an offset (the last field that begins at or
// before it).
export function rowOfOffset(offset) {
  const rows = file.rows;
  let low = 0;
  let high = rows.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (rows[mid].offset <= offset) low = mid; else high = mid - 1;
  }
  return low;
}

export function lineOfOffset(offset) {
  if (!file.rows.length) return 0;
  const r = rowOfOffset(offset);
  const row = file.rows[r];
  const within = Math.max(0, Math.min(offset - row.offset, Math.max(0, row.length - 1)));
  return file.lineStarts[r] + Math.floor(within / BYTES_PER_LINE);
}

export function bytesWindow(first, count) {
  const out = [];
  const damageLine = file.damage ? file.lineStarts[file.rows.length] : -1;
  for (let line = Math.max(0, first); line < Math.min(file.lineCount, first + count); ++line) {
    if (line === damageLine) {
      out.push({ line, damage: `damaged at byte ${file.damage.offset}: ${file.damage.what}` });
      continue;
    }
    const r = rowOfLine(line);
    const row = file.rows[r];
    const chunk = line - file.lineStarts[r];
    const offset = row.offset + chunk * BYTES_PER_LINE;
    const length = Math.max(0, Math.min(BYTES_PER_LINE, row.length - chunk * BYTES_PER_LINE));
    const bytes = file.bytes.slice(offset, offset + length);
    let text = '';
    for (const byte of bytes) text += file.byteText[byte];
    out.push({
      line, row: r, offset, bytes, text,
      meaning: chunk === 0 ? row.meaning : '', depth: row.depth,
    });
  }
  return out;
}
