// The declarations of the stashBox JavaScript API, stashbox.mjs (an ES
// module, hence .d.mts): the module, built for WebAssembly, saving and
// loading Lingo values in files of its format.

/**
 * An error of the module or of its input, as data: `code` is the module's
 * result code (a number) or, for input that makes no value, a word: "json"
 * (the JSON makes no Lingo value), "value-text" (the value text has a
 * fault). Where the problem has a place: `offset`, the byte from 0 (in the
 * file for a damaged file, in the text's UTF-8 for JSON and value text),
 * and for texts `line` and `column` (characters), from 1; `pointer`, the
 * JSON pointer of a part of the JSON that makes no Lingo value. `what`
 * says what the damage of a file is, `limit` which of the format's limits
 * a value breaks; `side`, for diff, which file.
 */
export interface StashboxError extends Error {
  code: number | 'json' | 'value-text';
  offset?: number;
  line?: number;
  column?: number;
  pointer?: string;
  what?: string;
  limit?: string;
  side?: 'first' | 'second';
}

/**
 * One field of a file, as `stashbox explain` shows it: `depth` 1 for the
 * file's value, one more per enclosing list, 0 outside the value; `record`
 * for the value's records (a list's record before its entries, a property
 * before its value), which stand in the order of the value's parts.
 */
export interface ExplainRow {
  offset: number;
  length: number;
  meaning: string;
  depth: number;
  record: boolean;
}

/**
 * The fields of a file in the order of their offsets; for a damaged file,
 * `damage` says where the damage lies and which code loading it gives.
 */
export interface Explanation extends Array<ExplainRow> {
  summary: string;
  damage?: { offset: number; code: number; what: string };
}

/**
 * One difference between two values, as `stashbox diff` finds it: `line`
 * is the line the command prints for it (without its line end); `path`
 * names the part (empty for the whole value) as the command's get and set
 * take it, in the first value for what was removed or changed and in the
 * second for what was added. `before` and `after` are the values as value
 * text, `beforeJson` and `afterJson` as lossless JSON text; for two long
 * strings they are excerpts from a little before `at`, the first character
 * (from 1) that differs, and `lengths` gives the strings' lengths; for
 * lists compared by position (too unlike to align: their entries follow,
 * compared by position), `entries` their lengths.
 */
export interface Difference {
  line: string;
  change: 'changed' | 'added' | 'removed' | 'compared by position';
  path: string;
  before?: string;
  after?: string;
  beforeJson?: string;
  afterJson?: string;
  at?: number;
  lengths?: number[];
  entries?: number[];
}

/** An instance: the module set up on a host of its own. */
export interface Stashbox {
  /**
   * The value the file holds, as lossless JSON text (with a line end, as
   * the command prints it). Throws a StashboxError with the module's
   * `code`, its `message` and, where the file is damaged, the `offset` of
   * the damage.
   */
  load(bytes: Uint8Array): string;
  /**
   * The file the module writes for the value. Throws a StashboxError with
   * the `code` and, for 5002, the `limit` of the format that the value
   * breaks.
   */
  save(jsonText: string): Uint8Array;
  /** Every field of the file: offset, length, meaning and depth. */
  explain(bytes: Uint8Array): Explanation;
  /**
   * What changed from the first file's value to the second's, in the order
   * the command prints it (none for equal values). Throws a StashboxError
   * as load does, with `side` naming the file that does not load.
   */
  diff(first: Uint8Array, second: Uint8Array): Difference[];
  /**
   * The module's message for a result code (stashBoxGetError): a TypeError
   * for what is no integer, a RangeError past 32 bits.
   */
  message(code: number): string;
  /** Lingo value text as the lossless JSON; throws with `code` "value-text". */
  valueTextToJson(text: string): string;
  /** The lossless JSON as Lingo value text; throws with `code` "json". */
  jsonToValueText(jsonText: string): string;
}

/** Makes an instance: the module set up on a host of its own. */
export default function createStashbox(): Promise<Stashbox>;
