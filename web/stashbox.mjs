// stashBox in JavaScript: the module, built for WebAssembly, saving and
// loading Lingo values in files of its format, in Node (18 and later) and in
// a page. The module runs on the reference host as it does under the
// stashbox command, so every answer is the command's.
//
//   import createStashbox from './stashbox.mjs';
//   const sb = await createStashbox();
//   const json = sb.load(bytes);          // the value as lossless JSON text
//   const bytes = sb.save(json);          // the file's bytes
//   const rows = sb.explain(bytes);       // each field: offset, length, meaning, depth
//   const changes = sb.diff(bytesA, bytesB);  // what changed, as `stashbox diff` says it
//   sb.message(5002);                     // a result code's message
//
// Values travel as the lossless JSON text that `stashbox load --json`
// prints: JavaScript's own numbers cannot tell the float 1.0 from the
// integer 1, so parse it with care (or keep the text) before saving it back.

/**
 * An error of the module or of its input, as data: `code` is the module's
 * result code (a number) or, for input that makes no value, a word: "json"
 * (the JSON makes no Lingo value), "value-text" (the value text has a
 * fault). Where the problem has a place: `offset`, the byte from 0 (in the
 * file for a damaged file, in the text's UTF-8 for JSON and value text),
 * and for texts `line` and `column` (characters), from 1; `pointer`, the
 * JSON pointer of a part of the JSON that makes no Lingo value. `what`
 * says what the damage of a file is, `limit` which of the format's limits
 * a value breaks; `side`, for diff, which file ("first" or "second").
 * `kind` names the kind of failure, the same in every front end:
 * "refused" (the module answered `code`), "damaged" (and `offset` says
 * where), "limit" (a 5002 with the `limit` broken), "input" (JSON or value
 * text that makes no value), "system" or "fault" (the module could not be
 * used: `code` "io" or "module").
 * @typedef {Error & {code: number|string, kind: string, offset?: number, line?: number,
 *   column?: number, pointer?: string, what?: string, limit?: string,
 *   side?: string}} StashboxError
 */

/**
 * One field of a file, as `stashbox explain` shows it: `depth` 1 for the
 * file's value, one more per enclosing list, 0 outside the value; `record`
 * for the value's records (a list's record before its entries, a property
 * before its value), which stand in the order of the value's parts;
 * `kind`, a record's kind as the explainer names it ("integer", "property
 * list", "short12", "opaque" for a code the format stores no value of),
 * empty for other fields.
 * @typedef {{offset: number, length: number, meaning: string, depth: number,
 *   record: boolean, kind: string}} ExplainRow
 */

/**
 * The fields of a file in the order of their offsets; for a damaged file,
 * `damage` says where the damage lies and which code loading it gives.
 * `byteText[b]` is the character the module reads the byte b of a text
 * as (the file's Mac Roman turned into the host's Windows-1252), a dot for
 * a control character.
 * @typedef {ExplainRow[] & {summary: string, byteText: string[],
 *   damage?: {offset: number, code: number, what: string}}} Explanation
 */

/**
 * One difference between two values, as `stashbox diff` finds it: `line`
 * is the line the command prints for it (without its line end); `change`
 * is "changed", "added", "removed" or "compared by position" (two lists
 * too unlike to align: their entries follow, compared by position);
 * `path` names the part (empty for the whole value) as the command's get
 * and set take it, in the first value for what was removed or changed and
 * in the second for what was added. `before` and `after` are the values
 * as value text, `beforeJson` and `afterJson` as lossless JSON text; for
 * two long strings they are excerpts from a little before `at`, the first
 * character (from 1) that differs, and `lengths` gives the strings'
 * lengths; for lists compared by position, `entries` their lengths.
 * @typedef {{line: string, change: string, path: string, before?: string,
 *   after?: string, beforeJson?: string, afterJson?: string, at?: number,
 *   lengths?: number[], entries?: number[]}} Difference
 */

/**
 * @typedef {object} Stashbox
 * @property {(bytes: Uint8Array) => string} load
 *   The value the file holds, as lossless JSON text (with a line end, as the
 *   command prints it). Throws a StashboxError with the module's `code`, its
 *   `message` and, where the file is damaged, the `offset` of the damage.
 * @property {(jsonText: string) => Uint8Array} save
 *   The file the module writes for the value. Throws a StashboxError with the
 *   `code` and, for 5002, the `limit` of the format that the value breaks.
 * @property {(bytes: Uint8Array) => Explanation} explain
 * @property {(first: Uint8Array, second: Uint8Array) => Difference[]} diff
 *   What changed from the first file's value to the second's, in the order
 *   the command prints it (none for equal values). Throws a StashboxError
 *   as load does, with `side` naming the file that does not load.
 * @property {(code: number) => string} message
 *   The module's message for a result code (stashBoxGetError): a TypeError
 *   for what is no integer, a RangeError past 32 bits.
 * @property {(text: string) => string} valueTextToJson
 *   Lingo value text as the lossless JSON; throws with `code` "value-text".
 * @property {(jsonText: string) => string} jsonToValueText
 *   The lossless JSON as Lingo value text; throws with `code` "json".
 */

/** @returns {StashboxError} */
function stashboxError(answer) {
  const error = /** @type {StashboxError} */ (new Error(answer.message));
  error.code = answer.code;
  for (const key of ['kind', 'offset', 'line', 'column', 'pointer', 'what', 'limit', 'side']) {
    if (answer[key] !== undefined) error[key] = answer[key];
  }
  return error;
}

function answered(answer) {
  if (!answer.ok) throw stashboxError(answer);
  return answer;
}

function bytesOf(bytes) {
  if (!(bytes instanceof Uint8Array)) throw new TypeError('bytes must be a Uint8Array');
  return bytes;
}

function textOf(text, what) {
  if (typeof text !== 'string') throw new TypeError(`${what} must be a string`);
  return text;
}

function codeOf(code) {
  if (typeof code !== 'number' || !Number.isInteger(code)) throw new TypeError('a result code must be an integer');
  if (code < -0x80000000 || code > 0x7fffffff) throw new RangeError('a result code is a 32-bit integer');
  return code;
}

// node-only:begin
// Node: the module's loader from beside this file, and its WebAssembly
// read from the file here (emscripten's own loading would fetch() a file
// name, which Node's fetch cannot).
async function nodeModuleOptions() {
  const { createRequire } = await import('node:module');
  const { readFile } = await import('node:fs/promises');
  const require = createRequire(import.meta.url);
  const factory = require('./stashbox_wasm.js');
  const wasmBinary = await readFile(new URL('./stashbox_wasm.wasm', import.meta.url));
  return { factory, options: { wasmBinary } };
}
// node-only:end

async function moduleFactory() {
  // A page that loaded stashbox_page.js or stashbox_wasm.js as a script.
  if (typeof globalThis.createStashboxModule === 'function') {
    return { factory: globalThis.createStashboxModule, options: {} };
  }
  // node-only:begin
  if (typeof process === 'object' && process.versions && process.versions.node) {
    return nodeModuleOptions();
  }
  // node-only:end
  throw new Error('stashBox: load stashbox_page.js (or stashbox_wasm.js) before calling createStashbox');
}

/**
 * Makes an instance: the module set up on a host of its own.
 * @returns {Promise<Stashbox>}
 */
export default async function createStashbox() {
  const { factory, options } = await moduleFactory();
  const wasm = await factory(options);
  const native = new wasm.Stashbox();
  const problem = native.problem();
  if (problem !== '') throw new Error(`stashBox: the module cannot be set up: ${problem}`);
  return {
    load(bytes) {
      return answered(native.load(bytesOf(bytes))).json;
    },
    save(jsonText) {
      return answered(native.save(textOf(jsonText, 'the JSON'))).bytes;
    },
    diff(first, second) {
      return JSON.parse(answered(native.diff(bytesOf(first), bytesOf(second))).differences);
    },
    explain(bytes) {
      const answer = answered(native.explain(bytesOf(bytes)));
      const meanings = answer.meanings.split('\n');
      const kinds = answer.kinds.split('\n');
      const numbers = answer.numbers;
      const rows = /** @type {Explanation} */ ([]);
      for (let i = 0; i * 4 < numbers.length; ++i) {
        rows.push({
          offset: numbers[4 * i],
          length: numbers[4 * i + 1],
          meaning: meanings[i],
          depth: numbers[4 * i + 2],
          record: numbers[4 * i + 3] === 1,
          kind: kinds[i],
        });
      }
      rows.summary = answer.summary;
      rows.byteText = Array.from(answer.byteText);
      if (answer.damage) rows.damage = answer.damage;
      return rows;
    },
    message(code) {
      return answered(native.message(codeOf(code))).message;
    },
    valueTextToJson(text) {
      return answered(native.valueTextToJson(textOf(text, 'the value text'))).json;
    },
    jsonToValueText(jsonText) {
      return answered(native.jsonToValueText(textOf(jsonText, 'the JSON'))).text;
    },
  };
}
