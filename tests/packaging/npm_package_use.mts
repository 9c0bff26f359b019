// A use of the installed package that tsc --strict type-checks against
// its declarations: every function, the error object and the rows.
import createStashbox, { type Difference, type ExplainRow, type StashboxError } from 'stashbox';

const sb = await createStashbox();
const bytes: Uint8Array = sb.save('{"proplist":[]}');
const json: string = sb.load(bytes);
const rows: ExplainRow[] = sb.explain(bytes);
const summary: string = sb.explain(bytes).summary;
const changes: Difference[] = sb.diff(bytes, sb.save(json));
const message: string = sb.message(5002);
const text: string = sb.jsonToValueText(sb.valueTextToJson('[#a: 1]'));
try {
  sb.load(bytes.subarray(1));
} catch (caught) {
  const error = caught as StashboxError;
  const where: number | undefined = error.offset;
  const code: number | string = error.code;
  console.log(where, code, error.message);
}
console.log(rows.length, summary, changes.length, message, text);
